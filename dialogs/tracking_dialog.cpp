// The usage-consent dialog.
#include "dialogs/tracking_dialog.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "dialogs/translated_text.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr char kExplanation[] =
    "KAVRA Technologies Inc. invites you to join our Customer Experience Program to help the ongoing refinement of "
    "our software.\n\nIf you accept, KAVRA will collect anonymous information about the software features you use "
    "most often so we may continue to improve future versions.\n\nThe Customer Experience Program is completely "
    "anonymous. We will not collect personally identifying information, and your information will not be used for "
    "marketing purposes. Participating in the program will not affect the operation of your computer in any way. You "
    "can turn the Customer Experience Program on or off at any time through the Help menu.";

}  // namespace

platform::ui::CDialogTemplate CTrackingDialog::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 300;
  t.cy = 190;
  t.fontFace = u"MS Shell Dlg";
  using Item = platform::ui::CDialogItem;
  t.items = {
      Item{kTextId, u"STATIC", u"", kChild, 0, 7, 7, 286, 120},
      Item{kYesId, u"BUTTON", u"", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 130, 286, 10},
      Item{kNoId, u"BUTTON", u"", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 7, 144, 286, 10},
      Item{IDOK, u"BUTTON", u"", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 187, 169, 50, 14},
      Item{IDCANCEL, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 243, 169, 50, 14},
  };
  return t;
}

CTrackingDialog::CTrackingDialog(CWnd* parent) : CDialog(Template(), parent) {}

BOOL CTrackingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_no.SubclassDlgItem(kNoId, this);
  m_yes.SubclassDlgItem(kYesId, this);
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    const int mirrored[] = {kTextId, kYesId, kNoId, 1451, IDOK, IDCANCEL, 0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  SetWindowText(TranslatedText("KAVRA Technologies Inc."));
  SetDlgItemText(kTextId, TranslatedText(kExplanation));
  SetDlgItemText(kYesId, TranslatedText("Yes, I want to help make KAVRA Board Software even better"));
  SetDlgItemText(kNoId, TranslatedText("No, I do not want to participate"));
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), 0, QString(), 0,
                      QString());
  CheckRadioButton(kNoId, kYesId, kNoId);
  return FALSE;
}

void CTrackingDialog::OnOK() {
  if (IsDlgButtonChecked(kYesId) == BST_CHECKED)
    EndDialog(1);
  else if (IsDlgButtonChecked(kNoId) == BST_CHECKED)
    EndDialog(0);
  else
    EndDialog(-1);
}

void CTrackingDialog::OnCancel() { EndDialog(kCancelled); }
