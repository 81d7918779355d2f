// The gallery's small windows.
#include "gallery/pane/gallery_tools.h"

#include <QDir>

#include "gallery/pane/gallery_prompt_dialog.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/win/window_constants.h"

namespace {

// Wraps the system's message box, file, folder and text prompts and the shell's open command
// behind QString calls. Each wrapper turns its texts into the form the system call wants, supplies
// a default title or filter where one is empty, runs the dialog until the user answers, and
// converts the answer back. A cancelled file or folder dialog leaves the caller's output argument
// as it was.
constexpr DWORD kFileBufferCharacters = 32767;
// The folder browser writes the display name without being given a size, and expects room for at
// least this many characters.
constexpr int kFolderPathCharacters = 260;

// Borrows the string's own buffer, so the QString must outlive the use of the pointer and stay
// unchanged. That is why the dialog titles are kept in locals.
LPCWSTR W(const QString& text) { return reinterpret_cast<LPCWSTR>(text.utf16()); }

// The answer numbers of each button set, by the box's answer id (IDOK 1 .. IDNO 7).
struct CButtonAnswers {
  UINT buttons;
  int answers[8];  // index: the id the box answered
};
// Answers mostly follow the button's position, counted from 1: Retry is 2 beside Abort and Ignore
// but 1 beside Cancel. Cancel beside OK gives 0, the same as no answer.
constexpr CButtonAnswers kAnswers[] = {
    //                     -  OK  Can Abo Ret Ign Yes No
    {MB_OK, {0, 1, 0, 0, 0, 0, 0, 0}},
    {MB_OKCANCEL, {0, 1, 0, 0, 0, 0, 0, 0}},
    {MB_YESNO, {0, 0, 0, 0, 0, 0, 1, 2}},
    {MB_YESNOCANCEL, {0, 0, 3, 0, 0, 0, 1, 2}},
    {MB_ABORTRETRYIGNORE, {0, 0, 0, 1, 2, 3, 0, 0}},
    {MB_RETRYCANCEL, {0, 0, 2, 0, 1, 0, 0, 0}},
};
// One row for each button set that MessageBoxButtons can return.
static_assert(std::size(kAnswers) == 6);

}  // namespace

// The first label chooses the family, and a later one is looked at only to tell whether Cancel
// belongs to it. Labels must match exactly, case included; an unknown first label gives a plain OK
// box.
UINT CGalleryTools::MessageBoxButtons(const QString& button1, const QString& button2, const QString& button3) {
  if (button1 == u"OK") return button2 == u"Cancel" ? MB_OKCANCEL : MB_OK;
  if (button1 == u"Yes") return button3 == u"Cancel" ? MB_YESNOCANCEL : MB_YESNO;
  if (button1 == u"Abort") return MB_ABORTRETRYIGNORE;
  if (button1 == u"Retry") return MB_RETRYCANCEL;
  return MB_OK;
}

int CGalleryTools::MessageBoxAnswer(UINT buttons, int id) {
  // Keeps the id inside the eight columns of the table. A failed message box returns 0, which also
  // ends up as answer 0.
  if (id < 0 || id > 7) return 0;
  for (const CButtonAnswers& row : kAnswers)
    if (row.buttons == buttons) return row.answers[id];
  return 0;
}

UINT CGalleryTools::MessageBoxIcon(int kind) {
  // Slot 0 is a filler so that kinds 1 to 4 index directly; kind 3 gives the exclamation icon.
  static constexpr UINT kIcons[] = {0, MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONHAND};
  return kind >= 1 && kind <= 4 ? kIcons[kind] : 0;
}

int CGalleryTools::GalleryMessageBox(const QString& caption, const QString& text, int iconKind, const QString& button1,
                                     const QString& button2, const QString& button3) {
  const UINT buttons = MessageBoxButtons(button1, button2, button3);
  const int id = MessageBoxW(nullptr, W(text), W(caption), buttons | MessageBoxIcon(iconKind));
  return MessageBoxAnswer(buttons, id);
}

// Turns "Text|*.txt" into Text, null, *.txt, null, null. The system reads name and pattern pairs
// up to an empty string, so empty pieces are dropped, as one in the middle would end the list
// early. The result holds embedded nulls and must live as long as the dialog uses it.
std::u16string CGalleryTools::FileDialogFilter(const QString& filter) {
  const QString text = filter.isEmpty() ? QStringLiteral("All Files (*.*)|*.*") : filter;
  std::u16string pairs;
  for (const QString& part : text.split(u'|', Qt::SkipEmptyParts)) {
    pairs += part.toStdU16String();
    pairs += u'\0';
  }
  pairs += u'\0';
  return pairs;
}

// Appends the chosen files to paths, without clearing it, and returns how many were added; 0 also
// covers cancel and failure.
int CGalleryTools::OpenFileDialog(std::vector<QString>& paths, const QString& title, const QString& filter,
                                  bool allowMany) {
  // Zero filled, because a leading null tells the dialog that there is no initial file name.
  std::u16string buffer(kFileBufferCharacters, u'\0');
  const std::u16string pairs = FileDialogFilter(filter);
  const QString caption = title.isEmpty() ? QStringLiteral("Open") : title;
  OPENFILENAMEW ofn;
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kFileBufferCharacters;
  ofn.lpstrTitle = W(caption);
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING | (allowMany ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameW(&ofn)) return 0;
  // One file: its path. Several: the folder, then each name, each ended by a null.
  std::vector<QString> parts;
  // An empty string marks the end of the list.
  for (size_t start = 0; start < buffer.size() && buffer[start] != u'\0';) {
    const size_t end = buffer.find(u'\0', start);
    parts.push_back(QString::fromStdU16String(buffer.substr(start, end - start)));
    start = end + 1;
  }
  if (parts.empty()) return 0;
  if (parts.size() == 1) {
    paths.push_back(parts.front());
    return 1;
  }
  // The parts D, a.txt and b.txt give D/a.txt and D/b.txt, and a result of 2.
  const QDir folder(parts.front());
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder.filePath(parts[i]));
  return static_cast<int>(parts.size() - 1);
}

bool CGalleryTools::SaveFileDialog(QString& path, const QString& title, const QString& filter,
                                   const QString& initialName) {
  std::u16string buffer(kFileBufferCharacters, u'\0');
  // Cut one short of the buffer, so the name is still followed by a null.
  const std::u16string initial = initialName.left(kFileBufferCharacters - 1).toStdU16String();
  std::copy(initial.begin(), initial.end(), buffer.begin());
  const std::u16string pairs = FileDialogFilter(filter);
  const QString caption = title.isEmpty() ? QStringLiteral("Save As") : title;
  OPENFILENAMEW ofn;
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kFileBufferCharacters;
  ofn.lpstrTitle = W(caption);
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
  if (!GetSaveFileNameW(&ofn)) return false;
  path = QString::fromUtf16(buffer.c_str());
  return !path.isEmpty();
}

bool CGalleryTools::SelectFolderDialog(QString& folder, const QString& title, const QString& startFolder) {
  const QString caption = title.isEmpty() ? QStringLiteral("Select Folder") : title;
  char16_t name[kFolderPathCharacters] = {};
  BROWSEINFOW info;
  info.lpszTitle = W(caption);
  info.pszDisplayName = name;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  // The start folder becomes the root of the tree, so the user cannot browse above it. With no
  // start folder the tree begins at the desktop.
  PIDLIST_ABSOLUTE root = startFolder.isEmpty() ? nullptr : ILCreateFromPathW(W(startFolder));
  info.pidlRoot = root;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  // Both item lists are owned here and freed on every path, the chosen one as soon as its path has
  // been read.
  if (root) ILFree(root);
  if (!chosen) return false;
  char16_t path[kFolderPathCharacters * 4] = {};
  const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
  ILFree(chosen);
  if (!ok) return false;
  QString result = QDir::cleanPath(QString::fromUtf16(path));
  // Callers get a folder that ends in exactly one slash: C:/Data becomes C:/Data/, while C:/ stays
  // as it is.
  if (!result.endsWith(u'/')) result += u'/';
  folder = result;
  return true;
}

// Choices come as one string, so "A|B||C" offers A, B and C. An empty result may mean Cancel or an
// empty text confirmed with OK.
QString CGalleryTools::PromptForString(const QString& caption, const QString& choices, const QString& initialText) {
  CGalleryPromptDialog prompt(caption, choices.split(u'|', Qt::SkipEmptyParts), initialText);
  return prompt.DoModal() == IDOK ? prompt.GetResult() : QString();
}

// Uses the program registered for the path's type; the caller is not told the outcome.
void CGalleryTools::ShellOpen(const QString& path) {
  ShellExecuteW(nullptr, u"open", W(path), nullptr, nullptr, SW_SHOWNORMAL);
}
