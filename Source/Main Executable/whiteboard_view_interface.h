// IWhiteboardView: the operations of the whiteboard view that the main window calls, named as
// the view names them. The view itself (view/whiteboard_view.h) is reached through its adapter
// (view_adapter.h); CPlaceholderView (placeholder_view.h) stands in until it is built.
//
// Rules: the main window owns its view through this interface; the view's window is a child of
// the frame. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/ui/wnd.h"

struct IPagoraDocument;

struct IWhiteboardView {
  virtual ~IWhiteboardView() = default;

  // The view's window, created as a child of the frame.
  virtual BOOL CreateView(CWnd* parent, const RECT& rect, DWORD style, DWORD exStyle) = 0;
  virtual CWnd* Window() = 0;

  // The document to show (not owned) and its page object.
  virtual HRESULT SetDocument(IPagoraDocument* document) = 0;
  virtual void RebuildWhiteboard() = 0;
  virtual void RelayoutWhiteboard() = 0;
  virtual void InvalidateWholePage() = 0;
  virtual void InvalidatePageArea(const RECT& rect) = 0;
  virtual void OnVisiblePartChanged(const RECT& rect) = 0;
  virtual void SetBoardMouseEvents(int toolKind, int contact) = 0;
  virtual void OnResize(SIZE size) = 0;

  // What the frame's keys and closing ask.
  virtual bool IsEditingText() = 0;
  virtual void EndTextEditing() = 0;
  virtual bool HasTextEditObject() = 0;
  virtual bool HasSelection() = 0;
  virtual bool IsFlashObjectSelected() = 0;
  virtual bool IsBoardConnected() = 0;

  // Commands: the view's own routing first; the Edit commands the frame hands on.
  virtual BOOL RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) = 0;
  // The whiteboard's state of an internal command: 0 enabled, 1 checked, 2 radio, 3 disabled.
  virtual int GetCommandState(int code) = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  virtual HRESULT ActivateContentById(LONG objectId) = 0;
  virtual void OnActivateApp(bool active) = 0;
  virtual void OnBoardNewPage(LPARAM request) = 0;
  // Files opened into the lesson, scanned or captured: a page of their own after the current
  // one unless it is blank, one undo step; the count of objects made.
  virtual int InsertDroppedFiles(const std::vector<QString>& paths) = 0;
  // The files on the current page, for a caller that records its own undo step.
  virtual int InsertFilesOnCurrentPage(const std::vector<QString>& paths) = 0;
  // Gallery items put on the current page as one undo step; the count of objects made.
  virtual int InsertGalleryItems(const std::vector<QString>& paths) = 0;

  // The link marks' animation (timer 8 of the frame).
  virtual void StartLinkAnimation(DWORD tick) = 0;
  virtual void StepLinkAnimation() = 0;
  virtual void StopLinkAnimation() = 0;

  // A new UI language, and the side bar gone to the other side: the view's texts and the side of
  // its scroll bar follow. A view with neither does nothing.
  virtual void OnLanguageChanged(bool /*rightToLeft*/) {}
  virtual void OnSideBarSideChanged() {}
};
