// The language prompt of the metadata editor.
#include "gallery/pane/dialogs/gallery_language_prompt_dlg.h"

#include "dialogs/translated_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/win/display_facts.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

CGalleryLanguagePromptDlg::CGalleryLanguagePromptDlg(const QString& language, CWnd* page)
    : CDialog(Template(), page), m_language(language), m_page(page) {}

CDialogTemplate CGalleryLanguagePromptDlg::Template() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 160;
  t.cy = 56;
  t.caption = u"Language";
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  t.items = {
      {.id = kLabelId,
       .className = u"STATIC",
       .text = u"Language",
       .style = child | SS_LEFT,
       .x = 7,
       .y = 9,
       .cx = 40,
       .cy = 8},
      {.id = kLanguageId,
       .className = u"EDIT",
       .style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
       .x = 50,
       .y = 7,
       .cx = 103,
       .cy = 14},
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"OK",
       .style = child | WS_TABSTOP | BS_DEFPUSHBUTTON,
       .x = 49,
       .y = 35,
       .cx = 50,
       .cy = 14},
      {.id = IDCANCEL,
       .className = u"BUTTON",
       .text = u"Cancel",
       .style = child | WS_TABSTOP,
       .x = 103,
       .y = 35,
       .cx = 50,
       .cy = 14},
  };
  return t;
}

BOOL CGalleryLanguagePromptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(TranslatedText("Language"));
  SetDlgItemText(kLabelId, TranslatedText("Language"));
  SetDlgItemText(IDOK, TranslatedText("OK"));
  SetDlgItemText(IDCANCEL, TranslatedText("Cancel"));
  HWND edit = ::GetDlgItem(m_hWnd, kLanguageId);
  ::SendMessageW(edit, EM_LIMITTEXT, kLanguageLimit, 0);
  ::SetWindowTextW(edit, reinterpret_cast<LPCWSTR>(m_language.utf16()));
  if (m_page && m_page->m_hWnd) {
    CRect page, own;
    m_page->GetWindowRect(&page);
    GetWindowRect(&own);
    SetWindowPos(nullptr, page.left + (page.Width() - own.Width()) / 2, page.top + GetSystemMetrics(SM_CYCAPTION), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  return FALSE;
}

void CGalleryLanguagePromptDlg::OnOK() {
  m_language = GetDlgItemText(kLanguageId).trimmed();
  CDialog::OnOK();
}
