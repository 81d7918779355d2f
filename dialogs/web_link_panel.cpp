// The web page panel of the Insert Link dialog.
#include "dialogs/web_link_panel.h"

#include "core/files/links.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"

namespace {

constexpr UINT kTextLimit = 16000;

}  // namespace

int CHyperlinkCWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CHyperlinkCWndAbstract::OnCreate(cs) == -1) return -1;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  CRect client;
  GetClientRect(&client);
  const QString label = TranslatedText("Address:");
  RECT measure{};
  MeasureControlText(measure, m_hWnd, label, false, 0);
  const std::u16string labelText = label.toStdU16String();
  m_label.Create(reinterpret_cast<LPCWSTR>(labelText.c_str()), WS_CHILD | WS_VISIBLE, measure, this, kLabelId);
  m_label.SetFont(font);
  const int editTop = measure.bottom - 6;
  m_edit.CreateEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                  CRect(0, editTop, client.right, editTop + 20), this, kEditId);
  m_edit.SetFont(font);
  m_edit.SetLimitText(kTextLimit);
  const std::u16string hint =
      TranslatedText("Hint: Type the Web address, or copy and paste the URL from your browser.").toStdU16String();
  const int hintTop = editTop + 20 + 14;
  m_hint.Create(reinterpret_cast<LPCWSTR>(hint.c_str()), WS_CHILD | WS_VISIBLE,
                CRect(measure.left, hintTop, client.right - 4, hintTop + 100), this, kHintId);
  m_hint.SetFont(font);
  return 0;
}

BOOL CHyperlinkCWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
    SetEmpty(m_edit.GetWindowText().isEmpty());
    UpdateOwnerOk();
    return TRUE;
  }
  return CHyperlinkCWndAbstract::OnCommand(wParam, lParam);
}

QString CHyperlinkCWnd::GetLink() {
  QString text = m_edit.m_hWnd ? m_edit.GetWindowText() : QString();
  NormalizeUrl(text);
  m_address = text;
  return m_address;
}

void CHyperlinkCWnd::SetLink(const QString& link) { m_edit.SetWindowText(link); }

bool CHyperlinkCWnd::IsValid() {
  QString address = m_address;
  return NormalizeUrl(address);
}

void CHyperlinkCWnd::ShowInvalidMessage() {
  ShowWarningMessageBox(m_hWnd, u"KAVRA Pagora Interactive Viewer"_qs,
                        TranslatedText("Please enter a valid URL.  URLs should have the format http://address."),
                        TranslatedText("OK"));
}

void CHyperlinkCWnd::Commit() { m_address = m_edit.GetWindowText(); }
