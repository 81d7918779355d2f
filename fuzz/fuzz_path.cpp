// Feeds path texts (the input as UTF-8) to the path values and helpers: normalization, splitting
// into folder, name, title and extension, validity checks and repairs, going up, "file:" URLs.
// Nothing is touched on disk: the texts are only taken apart.
//
// Checks that the normalized form holds no "\" and is stable (normalizing it again changes
// nothing, unless it still ends in "/": only one trailing "/" is removed), that the name and the
// folder are parts of the path, that going up ends, and that the repairs leave texts their
// checks accept.
#include <QString>

#include "core/files/path.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CFilePath path(text);
  const QString normal = path.ToString();
  fuzz::Check(!normal.contains(u'\\'), "a normalized path holds a backslash");
  // Only one trailing "/" goes, so a text ending in several keeps the others.
  if (!normal.endsWith(u'/')) {
    fuzz::Check(CFilePath(normal).ToString() == normal, "a normalized path changes when normalized again");
    fuzz::Check(NormalizeFolderPath(normal) == normal, "a normalized path is not a normalized folder path");
  }

  fuzz::Check(normal.endsWith(path.GetName()), "a path's name is not its end");
  fuzz::Check(normal.startsWith(path.GetFolder().ToString()), "a path's folder is not its start");
  const QString extension = path.GetExtension();
  fuzz::Check(extension.isEmpty() || extension.startsWith(u'.'), "an extension does not begin with a dot");
  path.GetTitle();
  path.GetFileNamePartAnsi();
  path.ToAnsi();
  path.IsValid();
  path.IsShellLink();
  path.IsInternetShortcut();

  CFolderPath folder(text);
  for (int steps = 0; folder.GoUp(); ++steps) fuzz::Check(steps <= normal.size(), "going up a path does not end");

  QString name = text;
  StripInvalidFileNameChars(name);
  fuzz::Check(IsValidFileName(name), "a name stripped of its invalid characters is still invalid");
  QString pathText = text;
  StripInvalidPathChars(pathText);
  fuzz::Check(IsValidFilePath(pathText), "a path stripped of its invalid characters is still invalid");
  const QString removed = RemoveCharsOfSet(text);
  for (QChar c : QStringLiteral("<>:\"/\\|?*")) fuzz::Check(!removed.contains(c), "a removed character is still there");

  CFilePath repaired(text);
  repaired.MakeValidName(QStringLiteral("Untitled"));
  CFilePath fixed(text);
  fixed.MakeValidPath();
  CFilePath extended(text);
  extended.ReplaceExtension(QStringLiteral(".pagora"));
  CFilePath url;
  url.FromFileUrl(text);
  CompareFileNamesNoCase(path, repaired);
  return 0;
}
