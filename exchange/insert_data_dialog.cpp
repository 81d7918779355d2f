/*
 * Runs a modal dialog that fills a combo box with the scanner sources its own CMyTwain reports and
 * scans from the chosen one. The combo index doubles as the source index, so list and scanner
 * object must keep the same order. OnOK copies the scanned file names into m_files before the
 * dialog ends, and callers read them afterwards; OnCancel leaves m_files as it was.
 */
#include "exchange/insert_data_dialog.h"

#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/static.h"

namespace {

QString Translate(const char* english) { return GetResourceManager()->Translate(english); }

QString Caption() { return Translate("KAVRA Pagora Interactive Viewer"); }

}  // namespace

platform::ui::CDialogTemplate CInsertDataDialog::Template() {
  using platform::ui::CDialogItem;
  platform::ui::CDialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialog.cx = 280;
  dialog.cy = 74;
  dialog.caption = u"Insert Scanned Picture";
  dialog.fontFace = u"MS Sans Serif";
  dialog.pointSize = 8;
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  // Positions are in dialog units: Scan spans 167 to 217 and Cancel starts at 224, a gap of 7. The
  // combo box's height of 49 includes its dropped-down list. It has no CBS_SORT, because sorting
  // would break the match between row and source index.
  dialog.items = {
      CDialogItem{kLabel, u"STATIC", u"Picture Source:", kChild | SS_LEFT, 0, 7, 7, 266, 12},
      CDialogItem{kSourceList, u"COMBOBOX", u"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 19, 265,
                  49},
      CDialogItem{IDOK, u"BUTTON", u"Scan", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 167, 55, 50, 14},
      CDialogItem{IDCANCEL, u"BUTTON", u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 224, 55, 50, 14},
  };
  return dialog;
}

CInsertDataDialog::CInsertDataDialog(CWnd* parent) : CDialog(Template(), parent), m_twain(new CMyTwain) {}

CInsertDataDialog::~CInsertDataDialog() = default;

BOOL CInsertDataDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  static const int kMirrored[] = {kLabel, IDOK, IDCANCEL, kSourceList, 0};
  static const int kNone[] = {0};
  if (IsGUILangRightToLeft()) MirrorDialogLayout(m_hWnd, true, false, kMirrored, kNone);
  SetWindowText(Translate("Insert Scanned Picture"));
  SetDlgItemText(kLabel, Translate("Picture Source:"));
  LayoutDialogButtons(false, m_hWnd, IDOK, Translate("Scan"), IDCANCEL, Translate("Cancel"), 0, QString(), 0,
                      QString());
  // Mnemonics come after the translated texts are set, since the letters have to come from the
  // captions actually shown.
  static const int kLettered[] = {kLabel, IDOK, IDCANCEL};
  AssignDialogMnemonics(m_hWnd, kLettered, 3);
  for (int i = 0; i < m_twain->GetSourceCount(); ++i) {
    const std::u16string name = m_twain->GetSourceName(i).toStdU16String();
    // The message is synchronous and the combo box keeps its own copy, so the local string need
    // only live for this call.
    SendDlgItemMessageW(m_hWnd, kSourceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendDlgItemMessageW(m_hWnd, kSourceList, CB_SETCURSEL, static_cast<WPARAM>(m_twain->GetDefaultSourceIndex()), 0);
  return TRUE;
}

void CInsertDataDialog::OnOK() {
  const auto selected = static_cast<int>(SendDlgItemMessageW(m_hWnd, kSourceList, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives CB_ERR (-1) when no row is selected, for example with no sources; the scan
  // is then skipped and the dialog still ends with IDOK.
  if (selected >= 0) {
    if (m_twain->IsBusy()) {
      ShowWarningMessageBox(nullptr, Caption(), Translate("Another scanning session is already in progress."),
                            Translate("OK"));
      return;
    }
    m_twain->SelectSourceByIndex(selected);
    // Clears any earlier error so that HasError below speaks for this attempt alone, which matters
    // when the user retries in the same dialog.
    m_twain->ClearError();
    m_twain->Acquire();
    if (m_twain->HasError()) {
      ShowErrorMessageBox(nullptr, Caption(), Translate("There was an internal error in the TWAIN drivers."),
                          Translate("OK"));
      return;
    }
  }
  m_files = m_twain->GetAcquiredFiles();
  EndDialog(IDOK);
}

void CInsertDataDialog::OnCancel() {
  if (m_twain->IsBusy()) {
    const std::u16string caption = Caption().toStdU16String();
    const std::u16string question =
        Translate("A scanning session is in progress. Do you want to close this session?").toStdU16String();
    if (ShowCustomMessageBox(nullptr, reinterpret_cast<LPCWSTR>(caption.c_str()),
                             reinterpret_cast<LPCWSTR>(question.c_str()), kMessageBoxWarningIcon, Translate("Yes"),
                             Translate("No"), QString(), QString()) != IDYES)
      return;
  }
  // In TWAIN, state 3 means the source manager is open but no source is. This also runs when no
  // scan is in progress.
  m_twain->DropToState(3);
  EndDialog(IDCANCEL);
}
