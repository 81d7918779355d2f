// The language prompt of the metadata editor.
#include "gallery/pane/dialogs/gallery_language_prompt_dlg.h"

#include "platform/win/display_facts.h"

namespace {

const CGalleryOneFieldLayout kLayout{"Language", "Language", CGalleryLanguagePromptDlg::kLabelId,
                                     CGalleryLanguagePromptDlg::kLanguageId, CGalleryLanguagePromptDlg::kLanguageLimit};

}  // namespace

CGalleryLanguagePromptDlg::CGalleryLanguagePromptDlg(const QString& language, CWnd* page)
    : CGalleryOneFieldDlg(kLayout, page), m_page(page) {
  // The starting text sits in the same member that GetLanguage later returns trimmed.
  m_text = language;
}

BOOL CGalleryLanguagePromptDlg::OnInitDialog() {
  const BOOL result = CGalleryOneFieldDlg::OnInitDialog();
  if (m_page && m_page->m_hWnd) {
    CRect page, own;
    m_page->GetWindowRect(&page);
    GetWindowRect(&own);
    // Both rectangles are in screen coordinates. A page at 100, 400 wide, and a dialog 200 wide
    // give a left edge of 200; a dialog wider than the page sticks out equally on both sides.
    // SWP_NOSIZE makes the zero sizes ignored.
    SetWindowPos(nullptr, page.left + (page.Width() - own.Width()) / 2, page.top + GetSystemMetrics(SM_CYCAPTION), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  return result;
}
