// The picture transparency dialog.
#include "dialogs/convert_background_transparent_dlg.h"

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "core/zd/image_files.h"
#include "dialogs/translated_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static.h"

namespace {

// Lets the user edit a picture's transparency and saves the outcome as a temporary PNG. Template
// describes the window, and OnInitDialog attaches m_picture to the picture control and fills in
// the translated texts. The picture control keeps the working copy, which OnOK fetches and writes;
// the caller then reads the path from GetResultPath.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr WORD kInstructionId = 0xFFFF;  // -1: a static without an id of its own
constexpr DWORD kSunken = 0x1000;        // SS_SUNKEN: the sunken frame around the picture

}  // namespace

platform::ui::CDialogTemplate CConvertBackgroundTransparentDlg::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 225;
  t.cy = 237;
  t.caption = u"Picture Transparency";
  t.fontFace = u"MS Shell Dlg";
  using Item = platform::ui::CDialogItem;
  // The texts are empty because OnInitDialog sets them in the user's language. SS_NOTIFY matters
  // for the picture: a plain static control lets mouse clicks pass through to its parent.
  t.items = {
      Item{kInstructionId, u"STATIC", u"", kChild, 0, 6, 7, 209, 30},
      Item{kPictureId, u"STATIC", u"", kChild | SS_OWNERDRAW | kSunken | SS_NOTIFY | SS_CENTERIMAGE, 0, 6, 38, 212,
           166},
      Item{IDOK, u"BUTTON", u"", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 24, 214, 50, 14},
      Item{IDCANCEL, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 84, 214, 50, 14},
      Item{kHelpId, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 144, 214, 50, 14},
  };
  return t;
}

CConvertBackgroundTransparentDlg::CConvertBackgroundTransparentDlg(CWnd* parent, const CFilePath& picture, COLORREF)
    : CDialog(Template(), parent), m_picture(picture.ToString()), m_source(picture) {}

BOOL CConvertBackgroundTransparentDlg::OnInitDialog() {
  // For right-to-left languages the controls are mirrored before the base class initialises and
  // before the buttons are laid out. The -1 in the list is the instruction text.
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    const int mirrored[] = {IDOK, IDCANCEL, kHelpId, -1, 0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  CDialog::OnInitDialog();
  // The control already exists at this point, created from the template; from here on its messages
  // go to m_picture.
  m_picture.SubclassDlgItem(kPictureId, this);
  SetWindowText(TranslatedText("Picture Transparency"));
  // The id -1 is kInstructionId, 0xFFFF, read as a signed 16-bit number.
  SetDlgItemText(-1, TranslatedText("Click areas of the picture to make them transparent. Undo the selection by "
                                    "clicking the area again."));
  LayoutDialogButtons(true, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), kHelpId,
                      TranslatedText("Help"), 0, QString());
  // Comes after the button texts are set, since a mnemonic is a marked letter within the text.
  const int mnemonics[] = {IDOK, IDCANCEL, kHelpId};
  AssignDialogMnemonics(m_hWnd, mnemonics, 3);
  return TRUE;
}

void CConvertBackgroundTransparentDlg::OnOK() {
  ZDBitmap* working = m_picture.GetWorkingPicture();
  // Without a working picture the path stays empty and the save below is skipped.
  m_result = working ? MakeUniqueTempPath(u".png"_qs, u"PGRTemp"_qs) : CFilePath();
  if (working && FAILED(SaveImageFile(working, m_result, nullptr))) {
    // The unique name was reserved with an empty file: it goes with the failed write.
    DeleteFileForced(m_result);
    // Cleared so that the caller does not receive the path of a deleted file.
    m_result = CFilePath();
  }
  // Reached after a failed write too, so a caller must test the result path and not rely on IDOK.
  EndDialog(IDOK);
}

BOOL CConvertBackgroundTransparentDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The Help button takes the same route as the F1 key. OnHelpInfo ignores its argument, so null
  // will do.
  if (LOWORD(wParam) == kHelpId && HIWORD(wParam) == BN_CLICKED) return OnHelpInfo(nullptr);
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CConvertBackgroundTransparentDlg::OnHelpInfo(HELPINFO*) {
  ShowCustomMessageBox(nullptr, u"Help", u"Comming Soon", 0, u"OK"_qs, QString(), QString(), QString());
  return TRUE;
}
