// CTextEditorHost: the whiteboard view's side of the in-place text editor — it makes the editor
// the page asks for, keeps a pointer to it while it lives, and answers its questions about the
// view (coordinates, dual display, the colour popup, the end of editing from the toolbar).
//
// Rules: one per view, living as long as the view. The pointer is not a reference: the page
// holds the editor, and the editor tells the host when it goes. UI thread only.
#pragma once

#include "view/rich_edit_wrapper.h"

class CWhiteboardView;
class ZDGraphicsContext;

class CTextEditorHost final : public IRichEditHost {
 public:
  explicit CTextEditorHost(CWhiteboardView* view) : m_view(view) {}

  // A new editor on the text object at the page's zoom with the one reference for the caller,
  // or null when the view has no window or page, or the control cannot be made.
  IRichEditWrapper* CreateTextEditor(IAnnotation4Base* textObject);
  CRichEditWrapper* Editor() const { return m_editor; }
  // The frame over the page just drawn into the back buffer (client coordinates).
  void DrawOverlay(ZDGraphicsContext* context) const;
  // The visible part of the page moved: the editor follows its text.
  void FollowVisiblePart();

  POINT PageToClient(LONG x, LONG y) override;
  POINT ClientToPage(LONG x, LONG y) override;
  bool IsDualDisplay() override;
  void ForgetTextEditor(CRichEditWrapper* editor) override;
  void EndTextEditingFromToolbar() override;
  bool ChooseTextColor(CWnd* parent, POINT screenPoint, COLORREF current, COLORREF* chosen) override;

 private:
  CWhiteboardView* m_view;
  CRichEditWrapper* m_editor = nullptr;
};
