// The Export Image Files dialog.
#include "dialogs/save_as_image_files.h"

#include "core/files/file_system.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/menu_text.h"
#include "core/ui/message_box.h"
#include "dialogs/translated_text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order here is the order of the entries in the type list, and the first one is the fallback.
constexpr const char16_t* kTypes[] = {u".png", u".jpeg", u".gif", u".bmp"};
// Pairs the text to translate with the number the dialog returns, which is the width named in that
// text: 400 for "Small (400x300)".
struct Preset {
  const char* text;
  int size;
};
// An index into this table is also the entry number in the size list, so SizeOfEntry and
// EntryOfSize rely on the list being filled in this order.
constexpr Preset kPresets[] = {
    {"Tiny (200x150)", 200}, {"Small (400x300)", 400}, {"Regular (800x600)", 800}, {"Large (1024x768)", 1024}};
// The index of the 800 preset above; it must move with that row if the table changes.
constexpr int kRegular = 2;
const QString kCaption = u"KAVRA Pagora Interactive Viewer"_qs;
constexpr WORD kExclamationIcon = 32515;

}  // namespace

platform::ui::CDialogTemplate CSaveAsImageFiles::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 270;
  t.cy = 143;
  t.fontFace = u"MS Shell Dlg";
  using Item = platform::ui::CDialogItem;
  // The texts are empty because OnInitDialog puts in the translated ones. Positions are in dialog
  // units, the order of the items is the Tab order, and the 120 height of the two combo boxes
  // includes their opened lists.
  t.items = {
      Item{kFolderLabelId, u"STATIC", u"", kChild, 0, 8, 10, 187, 8},
      Item{kFolderId, u"EDIT", u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 22, 194, 14},
      Item{kBrowseId, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 210, 22, 50, 14},
      Item{kTypeLabelId, u"STATIC", u"", kChild, 0, 8, 46, 252, 8},
      Item{kTypeListId, u"COMBOBOX", u"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 8, 58, 113, 120},
      Item{kSizeLabelId, u"STATIC", u"", kChild, 0, 8, 82, 252, 8},
      Item{kSizeListId, u"COMBOBOX", u"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 8, 94, 113, 120},
      Item{IDOK, u"BUTTON", u"", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 97, 123, 50, 14},
      Item{IDCANCEL, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 153, 123, 50, 14},
      Item{kHelpId, u"BUTTON", u"", kChild | WS_TABSTOP, 0, 210, 123, 50, 14},
  };
  return t;
}

// Any entry outside the table, such as the -1 of a list without a selection, gives the 800 preset.
int CSaveAsImageFiles::SizeOfEntry(int entry) {
  return entry >= 0 && entry < static_cast<int>(std::size(kPresets)) ? kPresets[entry].size : kPresets[kRegular].size;
}

// Needs an exact match: 400 gives entry 1, while 500 is not rounded to a neighbour but gives entry
// 2, the 800 preset.
int CSaveAsImageFiles::EntryOfSize(int size) {
  for (int i = 0; i < static_cast<int>(std::size(kPresets)); ++i)
    if (kPresets[i].size == size) return i;
  return kRegular;
}

// The members hold the initial choices first and the results later. Only OnOK changes them, so
// after Cancel the getters still return what was passed in.
CSaveAsImageFiles::CSaveAsImageFiles(const QString& imageType, int imageSize, const CFilePath& folder, CWnd* parent)
    : CDialog(Template(), parent), m_type(imageType), m_size(imageSize), m_folder(folder) {}

BOOL CSaveAsImageFiles::OnInitDialog() {
  CDialog::OnInitDialog();
  if (IGUILang* language = GetGUILang(); language && language->IsRightToLeft()) {
    const int mirrored[] = {kFolderLabelId, kTypeLabelId, kSizeLabelId, IDOK,        IDCANCEL, kHelpId,
                            kFolderId,      kBrowseId,    kSizeListId,  kTypeListId, 0};
    const int none[] = {0};
    MirrorDialogLayout(m_hWnd, true, false, mirrored, none);
  }
  SetWindowText(TranslatedText("Export Image Files"));
  SetDlgItemText(kFolderLabelId, TranslatedText("Destination Folder:"));
  SetDlgItemText(kTypeLabelId, TranslatedText("Image Type:"));
  SetDlgItemText(kSizeLabelId, TranslatedText("Size:"));
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), kHelpId,
                      TranslatedText("Help"), 0, QString());
  PlaceControlAfterText(m_hWnd, kFolderId, kBrowseId, TranslatedText("Browse..."));
  // The count in the call below must match the length of this array.
  const int mnemonics[] = {kBrowseId, kFolderLabelId, kTypeLabelId, kSizeLabelId};
  AssignDialogMnemonics(m_hWnd, mnemonics, 4);

  // The list objects must be attached to their windows before AddString and SetCurSel can reach
  // them.
  m_types.SubclassDlgItem(kTypeListId, this);
  m_sizes.SubclassDlgItem(kSizeListId, this);
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i) {
    const QString type = QString::fromUtf16(kTypes[i]);
    m_types.AddString(type);
    // The given type may be a beginning of an entry, in any case: ".JPEG" and ".j" both choose
    // ".jpeg". The first match is kept; an empty type matches nothing and ends at entry 0.
    if (chosen < 0 && !m_type.isEmpty() && type.startsWith(m_type, Qt::CaseInsensitive)) chosen = i;
  }
  m_types.SetCurSel(chosen < 0 ? 0 : chosen);
  // Added in table order and read back by index, so only the shown text depends on the language.
  for (const Preset& preset : kPresets) m_sizes.AddString(TranslatedText(preset.text));
  m_sizes.SetCurSel(EntryOfSize(m_size));
  CWnd* edit = GetDlgItem(kFolderId);
  edit->SetWindowText(m_folder.ToString());
  edit->SendMessage(EM_SETSEL, 0, -1);
  edit->SetFocus();
  // FALSE tells Windows that the focus has been set here; TRUE would let it move the focus to the
  // first control with a tab stop.
  return FALSE;
}

// Takes the clicks on Browse and Help; all other commands, OK and Cancel among them, go on to the
// base class.
BOOL CSaveAsImageFiles::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kBrowseId) {
    OnBrowse();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kHelpId) {
    ShowCustomMessageBox(nullptr, u"Help", u"Comming Soon", 0, u"OK"_qs, QString(), QString(), QString());
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CSaveAsImageFiles::OnBrowse() {
  // BROWSEINFOW stores only a pointer to the title, so this string has to live until the folder
  // dialog returns.
  const std::u16string title = TranslatedText("Please select a directory for the exported images.").toStdU16String();
  BROWSEINFOW info;
  info.hwndOwner = m_hWnd;
  info.lpszTitle = reinterpret_cast<LPCWSTR>(title.c_str());
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  // Null means the user cancelled, and the folder field keeps its text.
  if (!chosen) return;
  WCHAR path[MAX_PATH] = {};
  // A chosen item without a file system path makes this call fail, which also leaves the field as
  // it was.
  if (SHGetPathFromIDListW(chosen, path)) SetDlgItemText(kFolderId, QString::fromUtf16(path));
  // The caller owns the returned item list, so it is freed whether or not a path came out of it.
  ILFree(chosen);
}

// Each early return below leaves the dialog open with its members unchanged, so the user can
// correct the folder and press OK again.
void CSaveAsImageFiles::OnOK() {
  CFilePath folder(GetNormalizedFolder(GetDlgItemText(kFolderId)));
  if (!folder.IsValid()) folder.MakeValidPath();
  if (!folder.IsExistingAbsolutePath()) {
    const QString question = TranslatedText("The target directory does not exist.  Do you want to create it?");
    const std::u16string text = question.toStdU16String();
    // Only the return value 6 goes on to create the folder; any other answer ends here.
    if (ShowCustomMessageBox(m_hWnd, reinterpret_cast<LPCWSTR>(kCaption.utf16()),
                             reinterpret_cast<LPCWSTR>(text.c_str()), kExclamationIcon, TranslatedText("Yes"),
                             TranslatedText("No"), QString(), QString()) != 6)
      return;
    if (!CreateFolderTree(CFolderPath(folder))) {
      const std::u16string failed = TranslatedText("Unable to create the target directory.").toStdU16String();
      ShowCustomMessageBox(m_hWnd, reinterpret_cast<LPCWSTR>(kCaption.utf16()),
                           reinterpret_cast<LPCWSTR>(failed.c_str()), kExclamationIcon, TranslatedText("OK"), QString(),
                           QString(), QString());
      return;
    }
  }
  // Reached only when the folder exists or has just been created, so a caller that sees IDOK can
  // use GetFolder without asking again.
  m_folder = folder;
  // OnInitDialog selected an entry in both lists, and a CBS_DROPDOWNLIST takes no free text, so
  // the type is one of kTypes.
  m_type = m_types.GetLBText(m_types.GetCurSel());
  m_size = SizeOfEntry(m_sizes.GetCurSel());
  EndDialog(IDOK);
}
