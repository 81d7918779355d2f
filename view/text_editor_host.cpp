// The view's side of the in-place text editor.
#include "view/text_editor_host.h"

#include "core/lang/resource_manager.h"
#include "core/zd/zd_graphics.h"
#include "dialogs/color_popup.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "page/interfaces/whiteboard_page3.h"
#include "view/whiteboard_view.h"

namespace {

// Without a resource manager the English key itself is shown.
QString Translated(const char* text) {
  IKavraResourceManager* texts = GetResourceManager();
  return texts ? texts->Translate(text) : QString::fromLatin1(text);
}

}  // namespace

IRichEditWrapper* CTextEditorHost::CreateTextEditor(IAnnotation4Base* textObject) {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  if (!m_view->m_hWnd || !page || !textObject) return nullptr;
  auto* editor = new CRichEditWrapper(this);
  // Set before BeginEdit and not cleared by hand on failure: the Release below destroys the
  // editor, whose destructor calls ForgetTextEditor and resets this pointer.
  m_editor = editor;
  if (FAILED(editor->BeginEdit(m_view, CRichEditWrapper::kControlId, textObject, page->GetZoom()))) {
    editor->Release();
    return nullptr;
  }
  return editor;
}

void CTextEditorHost::DrawOverlay(ZDGraphicsContext* context) const {
  if (!m_editor || !context) return;
  // The frame's rectangle is in client coordinates, so any transform left from drawing the page
  // would shift or scale it.
  context->ResetTransform();
  m_editor->DrawOverlay(context);
}

void CTextEditorHost::FollowVisiblePart() {
  if (!m_editor) return;
  const POINT page = m_editor->GetPagePosition();
  // The page position stays fixed during the edit, so mapping it again gives the new corner after
  // a scroll; MoveTo keeps the size.
  const POINT client = m_view->PageToClient(page.x, page.y);
  m_editor->MoveTo(client.x, client.y);
}

POINT CTextEditorHost::PageToClient(LONG x, LONG y) { return m_view->PageToClient(x, y); }
POINT CTextEditorHost::ClientToPage(LONG x, LONG y) { return m_view->ClientToPage(x, y); }
bool CTextEditorHost::IsDualDisplay() { return m_view->IsDualDisplay(); }

void CTextEditorHost::ForgetTextEditor(CRichEditWrapper* editor) {
  // The comparison matters when an earlier editor is released late: it must not clear the pointer
  // to a newer one.
  if (m_editor == editor) m_editor = nullptr;
}

// The document's UI state announces the end (the frame learns of it), then the view ends the
// edit itself: the announcement only asks whether text is being edited.
void CTextEditorHost::EndTextEditingFromToolbar() {
  if (CPagoraDocument* document = m_view->GetDocument())
    if (IDocumentUIState* state = document->GetUIState()) state->FinishTextEditing();
  m_view->FinishTextEditing();
  // The window is checked again because ending the edit runs other code before this point.
  if (m_view->m_hWnd) m_view->SetFocus();
}

bool CTextEditorHost::ChooseTextColor(CWnd* parent, POINT screenPoint, COLORREF current, COLORREF* chosen) {
  // Static, so the custom colours last from one popup to the next and are shared by all views.
  static COLORREF customColors[16] = {};
  const CColorPopupTexts texts{Translated("More..."), Translated("No Fill"), Translated("Outline Color"),
                               Translated("Fill Color")};
  CColorPopup popup(parent, parent, screenPoint.x, screenPoint.y, current, customColors, false, texts, false);
  // On any other result chosen is not written, so the caller's colour stays as it was.
  if (popup.DoModal() != 1) return false;
  *chosen = popup.GetResultColor();
  return true;
}
