// The folder-name dialog.
#include "gallery/pane/dialogs/gallery_rename_folder_dlg.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "dialogs/translated_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

CGalleryRenameFolderDlg::CGalleryRenameFolderDlg(CWnd* parent) : CDialog(Template(), parent) {}

CDialogTemplate CGalleryRenameFolderDlg::Template() {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER;
  t.cx = 186;
  t.cy = 62;
  t.caption = u"Rename Folder";
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  t.items = {
      {.id = kLabelId,
       .className = u"STATIC",
       .text = u"&Folder Name:",
       .style = child | SS_LEFT,
       .x = 7,
       .y = 7,
       .cx = 172,
       .cy = 8},
      {.id = kNameId,
       .className = u"EDIT",
       .style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
       .x = 7,
       .y = 18,
       .cx = 172,
       .cy = 14},
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"OK",
       .style = child | WS_TABSTOP | BS_DEFPUSHBUTTON,
       .x = 75,
       .y = 41,
       .cx = 50,
       .cy = 14},
      {.id = IDCANCEL,
       .className = u"BUTTON",
       .text = u"Cancel",
       .style = child | WS_TABSTOP,
       .x = 129,
       .y = 41,
       .cx = 50,
       .cy = 14},
  };
  return t;
}

BOOL CGalleryRenameFolderDlg::OnInitDialog() {
  static const int kMirrored[] = {IDOK, IDCANCEL, kLabelId, kNameId, 0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  CDialog::OnInitDialog();
  SetWindowText(TranslatedText("Rename Folder"));
  SetDlgItemText(kNameId, m_name);
  SetDlgItemText(kLabelId, TranslatedText("&Folder Name:"));
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), 0, QString(), 0,
                      QString());
  static const int kMnemonics[] = {IDOK, kLabelId};
  AssignDialogMnemonics(m_hWnd, kMnemonics, 2);
  HWND edit = ::GetDlgItem(m_hWnd, kNameId);
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  return FALSE;
}

void CGalleryRenameFolderDlg::OnOK() {
  m_name = GetDlgItemText(kNameId);
  CDialog::OnOK();
}
