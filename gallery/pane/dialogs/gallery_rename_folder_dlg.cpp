// The folder-name dialog.
#include "gallery/pane/dialogs/gallery_rename_folder_dlg.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"

namespace {

// Supplies the layout row and adds mirroring and mnemonics around the base dialog's setup. The
// base keeps a reference to the row, not a copy, so the row must live as long as any dialog; at
// namespace scope it does.
const CGalleryOneFieldLayout kLayout{"Rename Folder", "&Folder Name:", CGalleryRenameFolderDlg::kLabelId,
                                     CGalleryRenameFolderDlg::kNameId, 0};

}  // namespace

CGalleryRenameFolderDlg::CGalleryRenameFolderDlg(CWnd* parent) : CGalleryOneFieldDlg(kLayout, parent) {}

BOOL CGalleryRenameFolderDlg::OnInitDialog() {
  // The lists passed to the mirroring end with 0, since no count goes with them.
  static const int kMirrored[] = {IDOK, IDCANCEL, kLabelId, kNameId, 0};
  static const int kNone[] = {0};
  MirrorDialogLayout(m_hWnd, IsGUILangRightToLeft(), false, kMirrored, kNone);
  const BOOL result = CGalleryOneFieldDlg::OnInitDialog();
  static const int kMnemonics[] = {IDOK, kLabelId};
  // The 2 is the length of kMnemonics and must change with it.
  AssignDialogMnemonics(m_hWnd, kMnemonics, 2);
  return result;
}
