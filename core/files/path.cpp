/*
 * Splits, joins, cleans and compares paths as plain text edits. Text that comes in passes through
 * NormalizeFolderPath before it is kept, so the splitting methods need to look for "/" only. They
 * cut at the last separator, and folder and name are put together by Join, which gives nothing for
 * an empty folder. The disk is asked, through FileExists, just for the existence test and the
 * searches for an unused name.
 */
#include "core/files/path.h"

#include <algorithm>

#include "core/files/file_system.h"

namespace {

constexpr char16_t kBackslash = u'\\';

// Gives -1 when there is no separator, so that adding 1 makes the whole text the name.
qsizetype LastSeparator(const QString& text) { return text.lastIndexOf(kPathSeparator); }

// The text after the last separator.
QStringView NamePart(const QString& text) {
  return QStringView(text).mid(LastSeparator(text) + 1);
}

// Joins a folder and a name with one separator (the root "/" already ends in one). No folder
// gives no path: an unset folder joined as text would name the file system's root.
QString Join(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return QString();
  return folder == QStringView(u"/") ? folder + name : folder + kPathSeparator + name;
}

// Accepts both separators because the validity and stripping functions also take texts that were
// not normalized.
bool HasDriveColon(const QString& text) {
  return text.size() >= 3 && text[1] == u':' && (text[2] == kBackslash || text[2] == kPathSeparator);
}

void RemoveAll(QString& text, QStringView set) {
  text.removeIf([set](QChar c) { return set.contains(c); });
}

// The colon is missing from this set because a drive colon is allowed in a path; the functions for
// whole paths treat colons separately.
constexpr QStringView kInvalidPathChars = u"|><?*\"";
constexpr QStringView kInvalidNameChars = u"|><?*:\"";

}  // namespace

QString NormalizeFolderPath(const QString& text) {
  QString path = text;
  // A drive-qualified reference after a folder replaces everything before it.
  qsizetype colon = path.lastIndexOf(u':');
  // This must run before the replacement below, since it looks for a "\" after the colon. In
  // "C:\docs\D:\x.png" the last colon is at 9, so the text from 8 on is kept, "D:\x.png". A
  // leading "C:\" takes three characters, so a second drive colon is at 4 or later.
  if (colon >= 4 && colon + 1 < path.size() && path[colon + 1] == kBackslash) path = path.mid(colon - 1);
  path.replace(kBackslash, kPathSeparator);
  // The size test keeps the root "/" from becoming an empty path.
  if (path.size() > 1 && path.endsWith(kPathSeparator)) path.chop(1);
  return path;
}

QString GetNormalizedFolder(const QString& text) { return NormalizeFolderPath(text); }

CPath::CPath(const QString& text) : m_path(NormalizeFolderPath(text)) {}

bool CPath::EqualsNoCase(const QString& other) const { return PathEqualsNoCase(m_path, other); }

bool CPath::StartsWithNoCase(const QString& prefix) const {
  // Characters are compared, not components: "/home/ab" starts with "/home/a".
  return !prefix.isEmpty() && prefix.size() <= m_path.size() && m_path.startsWith(prefix, Qt::CaseInsensitive);
}

bool CPath::IsExistingAbsolutePath() const {
  // A drive path such as "C:/x" does not begin with "/" and so is never taken as absolute here.
  return !m_path.isEmpty() && m_path.startsWith(kPathSeparator) && FileExists(CFilePath(m_path));
}

CFilePath::CFilePath(const CFolderPath& folder) { m_path = folder.ToString(); }

std::string CFilePath::ToAnsi() const { return platform::Utf16ToAnsi(platform::U16(m_path)); }

QString CFilePath::GetName() const { return GetFileNamePart(); }

QString CFilePath::GetFileNamePart() const { return NamePart(m_path).toString(); }

std::string CFilePath::GetFileNamePartAnsi() const { return platform::Utf16ToAnsi(platform::U16(GetFileNamePart())); }

QString CFilePath::GetTitle() const {
  QStringView name = NamePart(m_path);
  // The last dot decides: "a.tar.gz" gives "a.tar", and ".profile" gives an empty title, the whole
  // name being its extension.
  qsizetype dot = name.lastIndexOf(u'.');
  return (dot < 0 ? name : name.left(dot)).toString();
}

QString CFilePath::GetExtension() const {
  qsizetype dot = m_path.lastIndexOf(u'.');
  // A dot in a folder name must not count: in "/a.b/c" the dot is at 2 and the separator at 4, so
  // there is no extension. With neither present both are -1 and the result is empty too.
  return dot > LastSeparator(m_path) ? m_path.mid(dot) : QString();
}

CFolderPath CFilePath::GetFolder() const {
  qsizetype sep = LastSeparator(m_path);
  if (sep < 0) return CFolderPath();
  // For "/x" the text before the separator is empty, so the root is named explicitly.
  return CFolderPath(sep == 0 ? QString(kPathSeparator) : m_path.left(sep));
}

// The new extension must bring its own dot: "a.txt" with ".png" becomes "a.png", with "png" it
// becomes "apng".
void CFilePath::ReplaceExtension(const QString& extension) {
  QString ext = GetExtension();
  if (!ext.isEmpty()) m_path.chop(ext.size());
  m_path = NormalizeFolderPath(m_path + extension);
}

bool CFilePath::IsValid() const { return IsValidFilePath(m_path); }

bool CFilePath::IsValidName() const { return IsValidFileName(GetFileNamePart()); }

void CFilePath::MakeValidPath() {
  StripInvalidPathChars(m_path);
  m_path = NormalizeFolderPath(m_path);
}

void CFilePath::MakeValidName(const QString& defaultName) {
  qsizetype sep = LastSeparator(m_path);
  QString name = m_path.mid(sep + 1);
  StripInvalidFileNameChars(name);
  // With the default "new", "/d/?*" becomes "/d/new" and "/d/.x" becomes "/d/new.x". The test
  // comes after the stripping, which may have emptied the name or brought a dot to its front.
  if (name.isEmpty()) {
    name = defaultName;
  } else if (name.startsWith(u'.')) {
    name.prepend(defaultName);
  }
  m_path = NormalizeFolderPath(sep < 0 ? name : m_path.left(sep) + kPathSeparator + name);
}

CFolderPath::CFolderPath(const CFilePath& path) { m_path = path.ToString(); }

CFilePath CFolderPath::Combine(const QString& name) const { return CFilePath(Join(m_path, name)); }

void CFolderPath::Append(const QString& component) {
  if (!component.isEmpty()) m_path = NormalizeFolderPath(Join(m_path, component));
}

bool CFolderPath::GoUp() {
  qsizetype sep = LastSeparator(m_path);
  // Repeated calls take "/a/b" to "/a", then to "/", and then answer false, so a loop that climbs
  // until false ends.
  if (sep < 0 || m_path == QStringView(u"/")) return false;
  m_path = sep == 0 ? QString(kPathSeparator) : m_path.left(sep);
  return true;
}

CFilePath CFolderPath::MakeUniqueFilePath(const QString& name, const QString& extension) const {
  CFilePath path = Combine(name + extension);
  // The name is unused only at the moment of the test, as nothing is created here. An empty folder
  // gives an empty path at once, because FileExists is false for it.
  for (int n = 1; FileExists(path); ++n) path = Combine(name + QStringLiteral("(%1)").arg(n) + extension);
  return path;
}

bool IsValidFilePath(const QString& text) {
  for (QChar c : kInvalidPathChars)
    if (text.contains(c)) return false;
  // With a drive the search starts behind its colon, so "C:/a" passes while "C:/a:b" and "a:b" do
  // not.
  qsizetype colon = text.indexOf(u':', HasDriveColon(text) ? 2 : 0);
  return colon < 0;
}

bool IsValidFileName(const QString& text) {
  for (QChar c : kInvalidNameChars)
    if (text.contains(c)) return false;
  return true;
}

void StripInvalidPathChars(QString& text) {
  // Must come first, since removing characters can bring a drive colon to position 1: "?C:\a:b"
  // becomes "C:\a:b", and then "C:\ab".
  RemoveAll(text, kInvalidPathChars);
  if (HasDriveColon(text)) {
    QString rest = text.mid(2);
    rest.remove(u':');
    text = text.left(2) + rest;
  } else {
    text.remove(u':');
  }
}

void StripInvalidFileNameChars(QString& text) { RemoveAll(text, kInvalidNameChars); }

QString RemoveCharsOfSet(const QString& text) {
  QString copy = text;
  // Unlike the name set, this one holds both separators, so the result is a single component.
  RemoveAll(copy, u"<>:\"/\\|?*");
  return copy;
}

bool PathEqualsNoCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int CompareFileNamesNoCase(const CPath& a, const CPath& b) {
  return NamePart(a.ToString()).compare(NamePart(b.ToString()), Qt::CaseInsensitive);
}

void SortPathsByFileName(std::vector<CFilePath>& paths) {
  // The stable sort keeps files of equal name from different folders in the order they came in.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const CFilePath& a, const CFilePath& b) { return CompareFileNamesNoCase(a, b) < 0; });
}

CFolderPath MakeUniqueNumberedFolder(const CFolderPath& base, const QString& name) {
  // An empty base makes this an empty path, which does not exist and is returned before any
  // numbering.
  CFolderPath folder(Join(base.ToString(), name));
  if (!FileExists(CFilePath(folder))) return folder;
  for (int n = 1;; ++n) {
    folder = CFolderPath(Join(base.ToString(), name + QString::number(n)));
    if (!folder.IsExistingAbsolutePath()) return folder;
  }
}
