/*
 * Runs the Win32 file, colour, folder and message boxes on top of Qt. Each call describes itself
 * in a CUiRequest; when a CUiScript is present the answer comes from it, otherwise a Qt dialog is
 * shown if MayShowModal agrees, and failing that the call ends as if cancelled. Open and save both
 * pass through RunFileDialog, which translates the filters for Qt and lets Deliver write the
 * chosen paths into the caller's OPENFILENAMEW in the system's null-separated layout. CFileDialog
 * owns such a record with its buffers, and after DoModal splits the buffer back into a list of
 * full paths.
 */
#include "platform/ui/common_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "platform/com/unknown.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "platform/ui/window_impl.h"
#include "platform/win/text.h"

namespace {

// Cleared at the start of each file dialog and set only by Deliver, so after a FALSE result 0
// means nothing was chosen, and FNERR_BUFFERTOOSMALL that the choice did not fit.
thread_local DWORD t_commDlgError = 0;

// Gives the top-level window around the owner's widget, so a dialog opened for a child control is
// still parented to its window. An unknown handle gives null, which Qt takes as no parent.
QWidget* WidgetOf(HWND owner) {
  platform::ui::detail::CWindow* w = platform::ui::detail::Find(owner);
  return w ? w->widget->window() : nullptr;
}

// "Text files\0*.txt;*.log\0\0" as Qt's "Text files (*.txt *.log)".
QStringList QtFilters(LPCWSTR filter) {
  QStringList out;
  // The list is pairs of null-ended strings, closed by an empty one; each size() + 1 steps over a
  // string and its null.
  for (LPCWSTR p = filter; p && *p;) {
    QString description = platform::QStr(p);
    p += description.size() + 1;
    if (!*p) break;
    QString patterns = platform::QStr(p);
    p += patterns.size() + 1;
    // Both values go into one arg() call, so a "%2" inside a description is not replaced in a
    // second pass.
    out << QStringLiteral("%1 (%2)").arg(description, QString(patterns).replace(u';', u' '));
  }
  return out;
}

// The extension of the first pattern of filter number `index` (from 1): "*.vqk;*.vqt" gives
// "vqk"; empty for "*", "*.*" and patterns whose extension has wildcards.
QString FilterExtension(LPCWSTR filter, DWORD index) {
  // Counts the pairs from 1, so index 0 matches none and gives an empty result. A first pattern
  // "*.tar.gz" gives "tar.gz", as everything after the first "*." is kept.
  DWORD number = 0;
  for (LPCWSTR p = filter; p && *p;) {
    const QString description = platform::QStr(p);
    p += description.size() + 1;
    if (!*p) break;
    const QString patterns = platform::QStr(p);
    p += patterns.size() + 1;
    if (++number != index) continue;
    const QString first = patterns.section(u';', 0, 0).trimmed();
    if (!first.startsWith(QStringLiteral("*."))) return {};
    const QString extension = first.mid(2);
    return extension.contains(u'*') || extension.contains(u'?') ? QString() : extension;
  }
  return {};
}

// The extension a saved name without one takes, as the system's dialog gives it: the chosen
// type's own, else the default extension; none without a default extension.
QString SuffixToAdd(const OPENFILENAMEW* ofn) {
  // The default extension works as a switch as well as a fallback. With "vqk" as default, a chosen
  // type "*.vqt" gives "vqt", "*.*" gives "vqk", and without a default even "*.vqt" gives nothing.
  if (!ofn->lpstrDefExt || !*ofn->lpstrDefExt) return {};
  const QString own = FilterExtension(ofn->lpstrFilter, ofn->nFilterIndex);
  return own.isEmpty() ? platform::QStr(ofn->lpstrDefExt) : own;
}

// Writes the chosen paths into the caller's record; false when its buffer is too small.
bool Deliver(LPOPENFILENAMEW ofn, const QStringList& chosen) {
  // Builds the whole text first, so the size check comes before the buffer is filled. Several
  // files become folder, null, each name with its null, then a closing null; a single file is its
  // full path and two nulls. chosen must not be empty.
  std::u16string out;
  WORD offset = 0, extension = 0;
  if (chosen.size() > 1 && (ofn->Flags & OFN_ALLOWMULTISELECT)) {
    QString folder = QFileInfo(chosen.front()).absolutePath();
    out = platform::U16(folder) + u'\0';
    // Offsets count characters from the start of the buffer: for the folder "/a/b" the first name
    // begins at 4 + 1 = 5.
    offset = static_cast<WORD>(folder.size() + 1);
    for (const QString& path : chosen) out += platform::U16(QFileInfo(path).fileName()) + u'\0';
  } else {
    QString path = chosen.front();
    out = platform::U16(path) + u'\0';
    // For "/a/b.vqk" the last slash is at 2 and the dot at 4, giving offset 3 and extension 5. In
    // "/a.b/c" the dot lies before offset 5, so it belongs to the folder and the extension is 0.
    // Without a slash, -1 + 1 gives offset 0.
    offset = static_cast<WORD>(path.lastIndexOf(u'/') + 1);
    int dot = static_cast<int>(path.lastIndexOf(u'.'));
    extension = static_cast<WORD>(dot >= offset ? dot + 1 : 0);
  }
  out += u'\0';
  // The size includes both closing nulls: "/a/b" needs 6 characters. On failure the offsets and
  // the title keep what the caller had there.
  if (!ofn->lpstrFile || out.size() > ofn->nMaxFile) {
    t_commDlgError = FNERR_BUFFERTOOSMALL;
    // The first two characters tell the size needed.
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      ofn->lpstrFile[0] = static_cast<WCHAR>(out.size() & 0xFFFF);
      ofn->lpstrFile[1] = 0;
    }
    return false;
  }
  std::copy(out.begin(), out.end(), ofn->lpstrFile);
  ofn->nFileOffset = offset;
  ofn->nFileExtension = extension;
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::u16string title = platform::U16(QFileInfo(chosen.front()).fileName());
    // A long title is cut to leave room for its null.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy(title.begin(), title.begin() + static_cast<std::ptrdiff_t>(n), ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  return true;
}

// While the dialog runs, onTypeChange is called at each change of file type and *live points to
// the dialog. With a scripted answer neither is used, but the suffix rule and Deliver apply in the
// same way.
BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool open, const std::function<void(DWORD)>& onTypeChange = nullptr,
                   QFileDialog** live = nullptr) {
  t_commDlgError = 0;
  if (!ofn) return FALSE;
  platform::ui::CUiRequest request;
  request.kind = open ? platform::ui::CUiRequest::Kind::OpenFile : platform::ui::CUiRequest::Kind::SaveFile;
  request.caption = platform::QStr(ofn->lpstrTitle);
  request.text = platform::QStr(ofn->lpstrFile);
  request.type = ofn->Flags;
  QStringList chosen;
  if (platform::ui::CUiScript* script = platform::ui::detail::Script()) {
    if (open) {
      std::vector<QString> paths;
      if (platform::ui::detail::TakeAnswer(script, request, script->m_answers.openFiles, &paths))
        for (const QString& p : paths) chosen << p;
    } else {
      std::optional<QString> path;
      if (platform::ui::detail::TakeAnswer(script, request, script->m_answers.saveFiles, &path) && path) chosen << *path;
    }
  } else if (platform::ui::detail::MayShowModal(request)) {
    QFileDialog dialog(WidgetOf(ofn->hwndOwner), request.caption, platform::QStr(ofn->lpstrInitialDir));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(!open ? QFileDialog::AnyFile
                       : (ofn->Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
    QStringList filters = QtFilters(ofn->lpstrFilter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // nFilterIndex counts from 1 and the Qt list from 0; an index of 0 or beyond the list leaves
      // Qt's own selection.
      int index = static_cast<int>(ofn->nFilterIndex) - 1;
      if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    dialog.setDefaultSuffix(SuffixToAdd(ofn));
    if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (ofn->lpstrFile && *ofn->lpstrFile) dialog.selectFile(platform::QStr(ofn->lpstrFile));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& f) {
      // The record is updated first because SuffixToAdd reads nFilterIndex, and the callback may
      // read it too. A filter not in the list gives -1 + 1 = 0.
      ofn->nFilterIndex = static_cast<DWORD>(filters.indexOf(f) + 1);
      dialog.setDefaultSuffix(SuffixToAdd(ofn));
      if (onTypeChange) onTypeChange(ofn->nFilterIndex);
    });
    if (live) *live = &dialog;
    const int result = dialog.exec();
    // The dialog is a local object, so the pointer is cleared before it goes out of scope.
    if (live) *live = nullptr;
    if (result == QDialog::Accepted) chosen = dialog.selectedFiles();
    // Stored after a cancel as well, so the caller's record keeps the last type shown.
    ofn->nFilterIndex = static_cast<DWORD>(filters.indexOf(dialog.selectedNameFilter()) + 1);
  }
  // A refusal, a cancel and a script without a path all end here, before Deliver takes the first
  // entry.
  if (chosen.isEmpty()) return FALSE;
  // A saved name without an extension takes the chosen type's (or the default one).
  if (const QString suffix = open ? QString() : SuffixToAdd(ofn);
      !suffix.isEmpty() && QFileInfo(chosen.front()).suffix().isEmpty())
    chosen.front() += u'.' + suffix;
  return Deliver(ofn, chosen) ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, true); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, false); }
DWORD CommDlgExtendedError() { return t_commDlgError; }

// Copies the filter, extension and name into members, and m_ofn points into those members. Code
// that later changes m_filter, m_defExt or m_file must set the pointers again, as DoModal does.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD size)
    : m_open(openFileDialog) {
  m_ofn.lStructSize = size ? size : OPENFILENAME_SIZE;
  m_ofn.hwndOwner = SafeHwnd(parent ? parent : AfxGetMainWnd());
  m_ofn.Flags = flags | OFN_EXPLORER;
  if (filter) {
    // MFC's "|" separators become the system's nulls.
    m_filter = filter;
    // "Text|*.txt" becomes two null-ended strings. The null added below and the one c_str()
    // supplies together close the list, even when the filter does not end in bars.
    std::replace(m_filter.begin(), m_filter.end(), u'|', u'\0');
    m_filter += u'\0';
    m_ofn.lpstrFilter = m_filter.c_str();
    m_ofn.nFilterIndex = 1;
  }
  if (defaultExtension) {
    m_defExt = defaultExtension;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  m_file.assign(MAX_PATH, u'\0');
  // At most MAX_PATH - 1 characters are copied into the zeroed buffer, so a null always remains.
  if (fileName) std::copy(fileName, fileName + std::min<size_t>(platform::WideLength(fileName), MAX_PATH - 1), m_file.begin());
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = MAX_PATH;
}

// Runs the dialog and fills m_paths from the buffer. IDCANCEL also stands for names that did not
// fit; CommDlgExtendedError tells the two apart.
INT_PTR CFileDialog::DoModal() {
  // Several files need room for several names.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.lpstrFile == m_file.data() && m_file.size() < 8192) {
    // Only the object's own buffer grows; one the caller has put into m_ofn is left alone. The
    // resize can move the storage, hence the new pointer.
    m_file.resize(8192, u'\0');
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
  }
  m_paths.clear();
  BOOL ok = RunFileDialog(
      &m_ofn, m_open != FALSE, [this](DWORD) { OnTypeChange(); }, &m_live);
  if (!ok) return IDCANCEL;
  LPCWSTR p = m_ofn.lpstrFile;
  QString first = platform::QStr(p);
  p += first.size() + 1;
  // Text after the first null means several files: "/a", "x", "y" become "/a/x" and "/a/y".
  // Otherwise the first string is already the full path.
  if (*p) {
    for (; *p; p += platform::WideLength(p) + 1) m_paths << first + u'/' + platform::QStr(p);
  } else {
    m_paths << first;
  }
  return IDOK;
}

QString CFileDialog::GetTypedFileName() const {
  if (m_live) {
    // Qt's own dialog names its edit box "fileNameEdit", which gives the text as typed. Where
    // there is no such child, as with a native dialog, the selection has to do.
    if (auto* edit = m_live->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return edit->text();
    const QStringList selected = m_live->selectedFiles();
    return selected.isEmpty() ? QString() : QFileInfo(selected.front()).fileName();
  }
  return QFileInfo(platform::QStr(m_ofn.lpstrFile)).fileName();
}

// Handles the file name box only; other ids are ignored. With the dialog closed, "new" over a
// stored "/a/old" gives "/a/new", and a name too long for the buffer changes nothing.
void CFileDialog::SetControlText(int id, const QString& text) {
  if (id != kFileNameBox) return;
  if (m_live) {
    m_live->selectFile(text);
    return;
  }
  // Not on screen: the name goes where the dialog starts from, in the caller's folder.
  const QString current = platform::QStr(m_ofn.lpstrFile);
  const qsizetype slash = current.lastIndexOf(u'/');
  const std::u16string name = platform::U16(slash >= 0 ? current.left(slash + 1) + text : text);
  if (!m_ofn.lpstrFile || name.size() + 1 > m_ofn.nMaxFile) return;
  std::copy(name.begin(), name.end(), m_ofn.lpstrFile);
  m_ofn.lpstrFile[name.size()] = 0;
}

// Before DoModal and after a cancel there are no paths, so the starting name in the buffer is
// returned; of several files, the first. The name, extension, title and folder below all derive
// from this path.
QString CFileDialog::GetPathName() const { return m_paths.isEmpty() ? platform::QStr(m_ofn.lpstrFile) : m_paths.front(); }
QString CFileDialog::GetFileName() const { return QFileInfo(GetPathName()).fileName(); }
QString CFileDialog::GetFileExt() const { return QFileInfo(GetPathName()).suffix(); }
// Cuts only the last extension: "a.b.vqk" gives "a.b", while GetFileExt gives "vqk".
QString CFileDialog::GetFileTitle() const { return QFileInfo(GetPathName()).completeBaseName(); }
QString CFileDialog::GetFolderPath() const { return QFileInfo(GetPathName()).absolutePath(); }
// Positions are indexes counted from 1, which leaves 0 to mean the end.
INT_PTR CFileDialog::GetStartPosition() const { return m_paths.isEmpty() ? 0 : 1; }

QString CFileDialog::GetNextPathName(INT_PTR& position) const {
  if (position <= 0 || position > m_paths.size()) {
    position = 0;
    return {};
  }
  QString path = m_paths[static_cast<int>(position - 1)];
  // With two paths the position goes 1, 2, 0. A position out of range is set to 0 and gives an
  // empty name, so a loop on it ends.
  position = position < m_paths.size() ? position + 1 : 0;
  return path;
}

BOOL ChooseColorW(CHOOSECOLORW* cc) {
  if (!cc) return FALSE;
  platform::ui::CUiRequest request;
  request.kind = platform::ui::CUiRequest::Kind::Color;
  request.type = cc->Flags;
  std::optional<COLORREF> chosen;
  if (platform::ui::CUiScript* script = platform::ui::detail::Script()) {
    platform::ui::detail::TakeAnswer(script, request, script->m_answers.colors, &chosen);
  } else if (platform::ui::detail::MayShowModal(request)) {
    if (cc->lpCustColors)
      for (int i = 0; i < 16; ++i) {
        COLORREF c = cc->lpCustColors[i];
        // Qt keeps the custom colours for the whole application, so the caller's 16 are loaded
        // before the dialog and copied back after it, even when it is cancelled.
        QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
    QColor c = QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), WidgetOf(cc->hwndOwner));
    // Qt reports a cancel as an invalid colour; chosen then stays empty and rgbResult is not
    // touched.
    if (c.isValid()) chosen = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
    if (cc->lpCustColors)
      for (int i = 0; i < 16; ++i) {
        QColor custom = QColorDialog::customColor(i);
        cc->lpCustColors[i] = RGB(static_cast<BYTE>(custom.red()), static_cast<BYTE>(custom.green()), static_cast<BYTE>(custom.blue()));
      }
  }
  if (!chosen) return FALSE;
  // Keeps the three colour bytes and clears the top one, which a scripted answer may carry.
  cc->rgbResult = *chosen & 0xFFFFFF;
  return TRUE;
}

// The list is simply the path's text with its null, in task memory, not a real shell item list.
// Only lists made this way suit SHGetPathFromIDListW, and the caller releases them with ILFree.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path) {
  if (!path) return nullptr;
  size_t n = platform::WideLength(path) + 1;
  auto* list = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  std::copy(path, path + n, list);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(list);
}

void ILFree(LPITEMIDLIST list) { CoTaskMemFree(list); }

// Reads the list back as text. path needs room for MAX_PATH characters; longer text is cut to fit
// with its null.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
  if (!list || !path) return FALSE;
  auto* text = reinterpret_cast<LPCWSTR>(list);
  size_t n = std::min<size_t>(platform::WideLength(text), MAX_PATH - 1);
  std::copy(text, text + n, path);
  path[n] = 0;
  return TRUE;
}

// Returns a list the caller must free, or null when no folder was chosen.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
  if (!info) return nullptr;
  platform::ui::CUiRequest request;
  request.kind = platform::ui::CUiRequest::Kind::Folder;
  request.text = platform::QStr(info->lpszTitle);
  request.type = info->ulFlags;
  std::optional<QString> chosen;
  if (platform::ui::CUiScript* script = platform::ui::detail::Script()) {
    platform::ui::detail::TakeAnswer(script, request, script->m_answers.folders, &chosen);
  } else if (platform::ui::detail::MayShowModal(request)) {
    // The root list is used only as the folder the dialog starts in; it does not keep the user
    // below it.
    QString start = info->pidlRoot ? platform::QStr(reinterpret_cast<LPCWSTR>(info->pidlRoot)) : QDir::homePath();
    QString folder = QFileDialog::getExistingDirectory(WidgetOf(info->hwndOwner), request.text, start);
    if (!folder.isEmpty()) chosen = folder;
  }
  if (!chosen) return nullptr;
  // Receives only the last part of the path, such as "b" for "/a/b", cut to MAX_PATH characters
  // with the null.
  if (info->pszDisplayName) {
    std::u16string name = platform::U16(QFileInfo(*chosen).fileName());
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), info->pszDisplayName);
    info->pszDisplayName[n] = 0;
  }
  return ILCreateFromPathW(platform::WStr(*chosen));
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  platform::ui::CUiRequest request;
  request.kind = platform::ui::CUiRequest::Kind::MessageBox;
  request.caption = platform::QStr(caption);
  request.text = platform::QStr(text);
  request.type = type;
  const UINT buttons = type & 0xF;
  // The result when no button was pressed or the box may not be shown. A box with only OK gives
  // IDOK, a yes/no box IDNO.
  const int cancel = buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : buttons == MB_ABORTRETRYIGNORE ? IDABORT : IDCANCEL;
  if (platform::ui::CUiScript* script = platform::ui::detail::Script()) {
    // Starts as the cancel result, which stands unless the script supplies another.
    int answer = cancel;
    platform::ui::detail::TakeAnswer(script, request, script->m_answers.boxes, &answer);
    return answer;
  }
  if (!platform::ui::detail::MayShowModal(request)) return cancel;
  // Qt's box is application-modal: Qt keeps every other window from input until it ends.
  QMessageBox box(WidgetOf(owner));
  box.setWindowTitle(request.caption);
  box.setText(request.text);
  switch (type & 0xF0) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  // Pairs a Qt button with its Win32 id. The one list serves both to create the buttons and to
  // turn the clicked one back into a result, so a new button set needs only a new case here.
  struct CChoice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<CChoice> choices;
  switch (buttons) {
    case MB_OKCANCEL:
      choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
      break;
    case MB_RETRYCANCEL:
      choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    default:
      choices = {{QMessageBox::Ok, IDOK}};
      break;
  }
  QMessageBox::StandardButtons all;
  for (const CChoice& c : choices) all |= c.button;
  box.setStandardButtons(all);
  // The second button becomes the default only when there is one; a lone OK stays the default.
  size_t defaultIndex = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[defaultIndex].button);
  if (type & MB_RTLREADING) box.setLayoutDirection(Qt::RightToLeft);
  box.exec();
  for (const CChoice& c : choices)
    if (box.clickedButton() == box.button(c.button)) return c.id;
  // Reached when the box was closed without any of the listed buttons.
  return cancel;
}
