/*
 * Runs a page rename in a child edit box: Begin opens it with the text selected, and a loss of
 * focus or of the application goes through End, which commits and closes.
 */
#include "Source/Main Executable/edit_slide_name.h"

#include "document/page_controller.h"

void CEditSlideName::Begin(INotePageController* target, const RECT& rect, CWnd* parent, const QString& text) {
  End();
  m_startText = text;
  m_target = target;
  if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, rect, parent, kControlId)) return;
  SetWindowText(text);
  SetFocus();
  SetSel(0, -1);
  m_done = 0;
}

void CEditSlideName::Commit() {
  if (m_done) return;
  // Set before the target is called, so a focus loss during those calls cannot commit twice.
  m_done = 1;
  if (!m_target) return;
  m_target->RecordPageName();
  const QString text = GetWindowText();
  if (text != m_startText) m_target->SetPageTitle(text);
}

void CEditSlideName::End() {
  if (::IsWindow(m_hWnd)) {
    Commit();
    DestroyWindow();
  }
  m_hWnd = nullptr;
  m_done = 1;
  m_target = nullptr;
}

void CEditSlideName::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  End();
}

void CEditSlideName::OnActivateApp(BOOL active, DWORD threadId) {
  CEdit::OnActivateApp(active, threadId);
  if (!active) End();
}
