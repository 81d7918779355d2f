// The file panel of the Insert Link dialog.
#include "dialogs/browse_to_file_panel.h"

#include "core/files/file_system.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/message_box.h"
#include "core/win/gdi_helpers.h"
#include "dialogs/kavra_file_dialog.h"
#include "dialogs/measure_text.h"
#include "dialogs/translated_text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"

namespace {

const QString kFilePrefix = u"file://"_qs;

}  // namespace

// Creates the controls at fixed heights, with widths measured from the translated captions so that
// longer translations still fit.
int CBrowseToFileCWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CHyperlinkCWndAbstract::OnCreate(cs) == -1) return -1;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  CScreenDC screen;
  const auto width = [&](const QString& text) { return MeasureTextWidth(screen, text, font); };
  CRect client;
  GetClientRect(&client);
  const QString file = TranslatedText("File:"), browse = TranslatedText("Browse...");
  const QString insertAs = TranslatedText("Insert as:"), copy = TranslatedText("Copy of file");
  const QString shortcut = TranslatedText("Shortcut to file");
  const auto make = [&](CWnd& control, LPCWSTR className, const QString& text, DWORD style, const CRect& rect,
                        UINT id) {
    // The UTF-16 copy gets a name so that its buffer outlives the CreateEx call that reads it.
    const std::u16string t = text.toStdU16String();
    control.CreateEx(0, className, reinterpret_cast<LPCWSTR>(t.c_str()), WS_CHILD | WS_VISIBLE | style, rect, this, id);
    control.SetFont(font);
  };
  make(m_label, u"STATIC", file, 0, CRect(0, 0, width(file) + 5, 15), kLabelId);
  // The path box gets what the Browse button leaves. With a client width of 400 and a caption 56
  // wide it ends at 320, and the button runs from 324 to 400, its caption plus 20.
  const int editRight = client.right - (width(browse) + 24);
  make(m_edit, u"EDIT", QString(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 18, editRight, 38), kEditId);
  make(m_browse, u"BUTTON", browse, WS_TABSTOP, CRect(editRight + 4, 18, client.right, 38), kBrowseId);
  make(m_insertAs, u"STATIC", insertAs, 0, CRect(0, 52, width(insertAs) + 20, 67), kInsertAsId);
  const int copyWidth = width(copy) + 20;
  make(m_copyButton, u"BUTTON", copy, WS_TABSTOP | BS_AUTORADIOBUTTON, CRect(0, 67, copyWidth, 87), kCopyId);
  make(m_shortcutButton, u"BUTTON", shortcut, WS_TABSTOP | BS_AUTORADIOBUTTON,
       CRect(copyWidth + 4, 67, copyWidth + 4 + width(shortcut) + 20, 87), kShortcutId);
  // Check mark and m_copy are set together, so that IsCopy agrees with the buttons before the
  // first click.
  m_copyButton.SetCheck(BST_CHECKED);
  m_copy = true;
  PlaceControlAfterText(m_hWnd, kEditId, kBrowseId, browse);
  RECT measure{};
  MeasureControlText(measure, m_hWnd, insertAs, false, kInsertAsId);
  m_insertAs.MoveWindow(0, 52, measure.right - measure.left, measure.bottom - measure.top);
  return 0;
}

BOOL CBrowseToFileCWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // A single-line edit control also sends EN_CHANGE when the program sets its text, so OnBrowse
  // and SetLink update the OK button through here without doing it themselves.
  if (id == kEditId && code == EN_CHANGE) {
    SetEmpty(m_edit.GetWindowText().isEmpty());
    UpdateOwnerOk();
    return TRUE;
  }
  if (code == BN_CLICKED && (id == kCopyId || id == kShortcutId)) {
    m_copy = id == kCopyId;
    return TRUE;
  }
  if (code == BN_CLICKED && id == kBrowseId) {
    OnBrowse();
    return TRUE;
  }
  return CHyperlinkCWndAbstract::OnCommand(wParam, lParam);
}

void CBrowseToFileCWnd::OnBrowse() {
  const std::u16string filter = (TranslatedText("All Files (*.*)|*.*") + u"||"_qs).toStdU16String();
  CKAVRAFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                          reinterpret_cast<LPCWSTR>(filter.c_str()), this, CKAVRAFileDialog::OpenFileNameSize());
  // The dialog's structure holds bare pointers to the title and the folder, so both strings are
  // locals that live until DoModal has returned.
  const std::u16string title = TranslatedText("Insert File").toStdU16String();
  dialog.GetOFN().lpstrTitle = reinterpret_cast<LPCWSTR>(title.c_str());
  const QString key = QString::fromLatin1(kLastFolderKey);
  const std::u16string folder = (m_folders ? m_folders->LastFolder(key) : QString()).toStdU16String();
  if (!folder.empty()) dialog.GetOFN().lpstrInitialDir = reinterpret_cast<LPCWSTR>(folder.c_str());
  // Cancelling leaves both the path box and the remembered folder untouched.
  if (dialog.DoModal() != IDOK) return;
  const QString chosen = dialog.GetPathName();
  if (m_folders) m_folders->StoreFolder(key, CFilePath(chosen).GetFolder().ToString());
  m_edit.SetWindowText(chosen);
}

QString CBrowseToFileCWnd::GetLink() {
  m_pathText = m_edit.m_hWnd ? m_edit.GetWindowText() : QString();
  m_pathCopy = m_pathText;
  return kFilePrefix + m_pathText;
}

QString CBrowseToFileCWnd::GetDisplayName() {
  const QString link = GetLink();
  // Paths here are written with "/"; stored references may still carry "\".
  const qsizetype cut = std::max(link.lastIndexOf(u'\\'), link.lastIndexOf(u'/'));
  return cut < 0 ? link : link.mid(cut + 1);
}

// A link handed in is shown as a shortcut, with its path selected so that typing replaces it.
void CBrowseToFileCWnd::SetLink(const QString& link) {
  m_edit.SetWindowText(link.mid(kFilePrefix.size()));
  m_edit.SetSel(0, -1);
  // Setting a check from code does not clear the other radio button, so both are set here and
  // m_copy follows.
  m_shortcutButton.SetCheck(BST_CHECKED);
  m_copyButton.SetCheck(BST_UNCHECKED);
  m_copy = false;
}

// Tests the path stored by the last GetLink, not the present text of the box.
bool CBrowseToFileCWnd::IsValid() { return !m_pathCopy.isEmpty() && FileExists(CFilePath(m_pathCopy)); }

void CBrowseToFileCWnd::ShowInvalidMessage() {
  QString path = m_edit.GetWindowText();
  // A prefix typed into the box is dropped, so the message names only the path.
  if (path.startsWith(kFilePrefix)) path = path.mid(kFilePrefix.size());
  const QString text =
      TranslatedText("Cannot find the file %s. Please verify the file name and try again.").replace(u"%s"_qs, path);
  ShowWarningMessageBox(m_hWnd, u"KAVRA Pagora Interactive Viewer"_qs, text, TranslatedText("OK"));
}

// Reads the controls once more, so the choice and the file match what is on screen at that moment.
// ChosenFile changes only here.
void CBrowseToFileCWnd::Commit() {
  m_copy = m_copyButton.GetCheck() == BST_CHECKED;
  m_file = CFilePath(m_edit.GetWindowText());
}
