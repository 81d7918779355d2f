// The edit laid over a list row.
#include "gallery/pane/dialogs/gallery_label_edit.h"

#include "platform/win/window_constants.h"

bool CGalleryLabelEdit::Begin(CWnd* parent, UINT id, const RECT& rect, const QString& text, CEnded ended) {
  End(false);
  if (!m_hWnd && !Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect, parent, id)) return false;
  MoveWindow(&rect);
  SetWindowText(text);
  m_ended = std::move(ended);
  ShowWindow(SW_SHOW);
  SetFocus();
  SetSel(0, -1);
  return true;
}

void CGalleryLabelEdit::End(bool keep) {
  if (!m_ended) return;
  // Taken first: hiding moves the focus, which would end the edit a second time.
  CEnded ended = std::move(m_ended);
  m_ended = nullptr;
  const QString text = GetWindowText();
  ShowWindow(SW_HIDE);
  ended(keep, text);
}

BOOL CGalleryLabelEdit::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->hwnd != m_hWnd || !m_ended) return FALSE;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    End(msg->wParam == VK_RETURN);
    return TRUE;
  }
  // The characters of those keys would reach the dialog.
  return msg->message == WM_CHAR && (msg->wParam == u'\r' || msg->wParam == 0x1B);
}

void CGalleryLabelEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  End(true);
}
