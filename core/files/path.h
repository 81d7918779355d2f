// File and folder paths as values: one wide path text, always held in normalized form, with the
// splitting, joining and naming rules that the whole program relies on.
//
// Normalized form: a later drive-qualified reference wins ("C:\docs\D:\x.png" is "D:/x.png", so a
// Windows reference joined to a folder stays what it was), every "\" becomes "/", and one trailing
// "/" is removed (the root "/" itself stays). Paths compare without regard to case.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "platform/win/types.h"

constexpr char16_t kPathSeparator = u'/';

// What both path values share: the normalized text and the tests that need nothing but it.
class CPath {
 public:
  const QString& ToString() const { return m_path; }
  operator const QString&() const { return m_path; }
  // The text for Win32-style calls; valid while the path lives.
  LPCWSTR c_str() const { return platform::WStr(m_path); }
  // The UTF-8 form for the file system.
  std::string FsPath() const { return m_path.toStdString(); }
  bool IsEmpty() const { return m_path.isEmpty(); }

  bool EqualsNoCase(const QString& other) const;
  // False for an empty prefix and for one longer than the path.
  bool StartsWithNoCase(const QString& prefix) const;
  // Not empty, absolute and existing.
  bool IsExistingAbsolutePath() const;

 protected:
  CPath() = default;
  explicit CPath(const QString& text);
  QString m_path;
};

class CFolderPath;

class CFilePath : public CPath {
 public:
  CFilePath() = default;
  CFilePath(const QString& text) : CPath(text) {}
  CFilePath(const char16_t* text) : CPath(QString::fromUtf16(text)) {}
  CFilePath(const CFolderPath& folder);

  // The path in the ANSI code page; characters it cannot hold become "?".
  std::string ToAnsi() const;

  // The last component (the text after the last separator, the whole text when there is none).
  QString GetName() const;
  QString GetFileNamePart() const;
  std::string GetFileNamePartAnsi() const;
  // The file-name part without its extension.
  QString GetTitle() const;
  // From the last "." of the file-name part on, dot included; empty when the name has no dot.
  QString GetExtension() const;
  // The text before the last separator ("/" for a file in the root); empty when there is none.
  CFolderPath GetFolder() const;
  // Replaces the extension, or appends the new one when there is none.
  void ReplaceExtension(const QString& extension);

  bool IsValid() const;
  bool IsValidName() const;
  void MakeValidPath();
  // Removes the characters that names may not hold from the last component; an empty name becomes
  // the default, a name that begins with "." gets the default in front. A name without a folder
  // stays a name.
  void MakeValidName(const QString& defaultName);

  // Size in bytes; -1 for an empty or missing path, a folder, or a file that cannot be opened.
  LONG GetSize() const;

  // Extension ".lnk" (a link file) or ".url" (an Internet shortcut), compared without case.
  bool IsShellLink() const;
  bool IsInternetShortcut() const;
  // Takes the path from a "file:" URL in the text (see links.h); false when there is none.
  bool FromFileUrl(const QString& text);
};

class CFolderPath : public CPath {
 public:
  CFolderPath() = default;
  CFolderPath(const QString& text) : CPath(text) {}
  CFolderPath(const char16_t* text) : CPath(QString::fromUtf16(text)) {}
  CFolderPath(const CFilePath& path);

  // The folder joined with a name; empty for an empty folder, so that nothing is written in the root.
  CFilePath Combine(const QString& name) const;
  // Appends a component; nothing for an empty one, nor to an empty folder.
  void Append(const QString& component);
  // One level up; false (and unchanged) when there is no separator to cut at.
  bool GoUp();
  // The first of folder/name+ext, folder/name(1)+ext, folder/name(2)+ext ... that does not exist.
  CFilePath MakeUniqueFilePath(const QString& name, const QString& extension) const;

  // Appends every entry of folder/pattern that is not a folder (hidden files included), for an
  // absolute existing folder; nothing for other paths.
  void ListFiles(const QString& pattern, std::vector<CFilePath>& files) const;
  // Appends every folder entry of folder/pattern whose name does not begin with "."; with
  // recursive set it descends into each (never through a symbolic link). The whole array ends up
  // sorted by name (CompareFileNamesNoCase).
  void ListSubfolders(const QString& pattern, std::vector<CFolderPath>& folders, bool recursive) const;
};

// The normalized form of a path text.
QString NormalizeFolderPath(const QString& text);
QString GetNormalizedFolder(const QString& text);

// False when the text holds | > < ? * or a double quote, or a colon other than the drive colon of
// a text with ":" and a separator at positions 1 and 2.
bool IsValidFilePath(const QString& text);
// False when the text holds | > < ? * : or a double quote (separators are not looked at).
bool IsValidFileName(const QString& text);
void StripInvalidPathChars(QString& text);
void StripInvalidFileNameChars(QString& text);
// A copy without any of < > : " / \ | ? *.
QString RemoveCharsOfSet(const QString& text);

bool PathEqualsNoCase(const QString& a, const QString& b);
// Order of two paths by their last components, without case.
int CompareFileNamesNoCase(const CPath& a, const CPath& b);
void SortPathsByFileName(std::vector<CFilePath>& paths);

// base/name when that does not exist, else the first of base/name1, base/name2 ... that does not.
CFolderPath MakeUniqueNumberedFolder(const CFolderPath& base, const QString& name);
