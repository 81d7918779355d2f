// CPlaceholderView: the plain child window that stands in for the whiteboard view until it is
// built. It shows an empty white page and declines every command.
//
// Rules: every question a placeholder is asked has the answer of a view without a page (nothing
// selected, nothing edited, no board). UI thread only.
#pragma once

#include "Source/Main Executable/whiteboard_view_interface.h"
#include "platform/ui/wnd.h"

class CPlaceholderView : public CWnd, public IWhiteboardView {
 public:
  BOOL CreateView(CWnd* parent, const RECT& rect, DWORD style, DWORD exStyle) override;
  CWnd* Window() override { return this; }
  HRESULT SetDocument(IPagoraDocument*) override { return S_OK; }
  void RebuildWhiteboard() override {}
  void RelayoutWhiteboard() override {}
  void InvalidateWholePage() override { Invalidate(); }
  void InvalidatePageArea(const RECT&) override { Invalidate(); }
  void OnVisiblePartChanged(const RECT&) override {}
  void SetBoardMouseEvents(int, int) override {}
  void OnResize(SIZE) override {}
  bool IsEditingText() override { return false; }
  void EndTextEditing() override {}
  bool HasTextEditObject() override { return false; }
  bool HasSelection() override { return false; }
  bool IsFlashObjectSelected() override { return false; }
  bool IsBoardConnected() override { return false; }
  BOOL RouteCommand(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return FALSE; }
  int GetCommandState(int) override { return 3; }
  bool Undo() override { return false; }
  bool Redo() override { return false; }
  HRESULT ActivateContentById(LONG) override { return S_FALSE; }
  void OnActivateApp(bool) override {}
  void OnBoardNewPage(LPARAM) override {}
  int InsertDroppedFiles(const std::vector<QString>&) override { return 0; }
  int InsertFilesOnCurrentPage(const std::vector<QString>&) override { return 0; }
  int InsertGalleryItems(const std::vector<QString>&) override { return 0; }
  void StartLinkAnimation(DWORD) override {}
  void StepLinkAnimation() override {}
  void StopLinkAnimation() override {}

 protected:
  void OnPaint() override;
};
