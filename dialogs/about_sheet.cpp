// The About sheet.
#include "dialogs/about_sheet.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "platform/ui/controls/tab_control.h"

namespace {

constexpr int kApplyId = 0x3021;
constexpr int kArabic = 1025;

}  // namespace

// Each page is handed a pointer to m_texts, the sheet's own copy, so the pages do not depend on
// the caller's texts staying alive.
CAboutSheet::CAboutSheet(const QString& caption, CWnd* parent, UINT selectPage, const CAboutTexts& texts,
                         const QString& licenseFile, int languageId, const QString& ipFile)
    : CPropertySheet(caption, parent, selectPage),
      m_texts(texts),
      m_description(&m_texts),
      m_legal(&m_texts),
      m_techSupport(&m_texts),
      m_license(&m_texts),
      m_languageId(languageId) {
  // The licence is read before any page is added, because HasFileText decides whether its page
  // joins the sheet.
  m_license.LoadTextFile(licenseFile);
  if (m_texts.ipText.isEmpty()) m_legal.LoadTextFile(ipFile);
  if (!m_texts.description1.isEmpty()) AddPage(&m_description);
  if (m_license.HasFileText()) AddPage(&m_license);
  AddPage(&m_legal);
  AddPage(&m_techSupport);
}

BOOL CAboutSheet::OnInitDialog() {
  const bool mirrored = m_languageId == kArabic || (GetGUILang() && GetGUILang()->IsRightToLeft());
  if (mirrored) SetWindowRightToLeft(m_hWnd, true, false);
  CPropertySheet::OnInitDialog();
  CWnd* cancel = GetDlgItem(IDCANCEL);
  CWnd* apply = GetDlgItem(kApplyId);
  CWnd* ok = GetDlgItem(IDOK);
  if (cancel) cancel->ShowWindow(SW_HIDE);
  if (apply && ok) {
    CRect place;
    // GetWindowRect answers in screen coordinates while MoveWindow on a child expects the parent's
    // client coordinates, hence the conversion between them.
    apply->GetWindowRect(&place);
    ScreenToClient(&place);
    apply->ShowWindow(SW_HIDE);
    ok->MoveWindow(&place);
  }
  if (CTabCtrl* tab = GetTabControl()) {
    for (int i = 0; i < 4; ++i) {
      // An empty caption leaves the tab's own text, and positions past the last tab are skipped,
      // since the sheet may hold fewer than four pages.
      if (m_texts.tabCaptions[i].isEmpty() || i >= tab->GetItemCount()) continue;
      // The item only points into this string, so it has to stay alive until SetItem has returned.
      std::u16string text = m_texts.tabCaptions[i].toStdU16String();
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = reinterpret_cast<LPWSTR>(text.data());
      tab->SetItem(i, &item);
    }
  }
  return TRUE;
}
