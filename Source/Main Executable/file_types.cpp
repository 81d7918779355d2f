// Registration of the viewer's file types.
#include "Source/Main Executable/file_types.h"

#include "core/win/registry_values.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

namespace {

// Keeps one table of extensions, writes it into the current user's class keys and answers MIME
// type lookups from it. RegisterViewerFileTypes opens a registry batch, walks the rows and hands
// each to RegisterViewerFileType, which ties the extension key to a program identifier key and
// fills both. ViewerFileMimeType reads only the table, so it works without any registration.
struct CFileTypeRow {
  const char* extension;
  const char* description;
  const char* mimeType;
  int iconIndex;
  bool shellNew;
};

// The gallery item carries the document's MIME type.
constexpr CFileTypeRow kFileTypes[] = {
    {".vqk", "Legacy Pagora File", "application/x-pagora-vqk", 2, false},
    {".vqt", "Legacy Pagora Template", "application/x-pagora-vqt", 2, false},
    {".pgr", "Legacy Pagora File", "application/x-pagora-pgr", 2, false},
    {".vqi", "Legacy Gallery Item", "application/x-pagora-vqi", 2, false},
    {".pagora", "KAVRA Pagora File", "application/x-kavratech-pagora", 1, true},
    {".galleryitem", "KAVRA Gallery Item", "application/x-kavratech-pagora", 3, false},
};

const QString kClasses = QStringLiteral("Software\\Classes\\");

}  // namespace

// Gives false only when the extension key, or the ShellNew key of a row that wants one, cannot be
// created.
bool RegisterViewerFileType(const QString& programPath, const QString& extension, const QString& description,
                            const QString& mimeType, int iconIndex, bool shellNew, bool openCommand) {
  // The extension brings its own dot: ".pgr" gives "PGIViewer.pgr".
  const QString progId = QStringLiteral("PGIViewer") + extension;
  CRegistryKey extensionKey;
  if (!extensionKey.Create(HKEY_CURRENT_USER, kClasses + extension, QString(), progId)) return false;
  CRegistryKey openWith;
  openWith.Create(extensionKey.GetKey(), QStringLiteral("OpenWithProgids"), QString(), QString());
  CRegistryKey openWithEntry;
  if (openWith.GetKey()) openWithEntry.Create(openWith.GetKey(), progId, QString(), QString());
  extensionKey.SetString(QStringLiteral("Content Type"), mimeType);
  CRegistryKey progIdKey;
  progIdKey.Create(HKEY_CURRENT_USER, kClasses + progId, QString(), description);
  if (shellNew) {
    CRegistryKey newKey;
    if (!newKey.Create(extensionKey.GetKey(), QStringLiteral("ShellNew"), QString(), QString())) return false;
    // An empty text is not written by SetString; the empty value is the point here.
    const WCHAR empty[1] = {0};
    // The size counts the terminator alone, two bytes, which makes NullFile an empty string. Its
    // presence tells the desktop's New menu to create an empty file.
    RegSetValueExW(newKey.GetKey(), u"NullFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof(char16_t));
  }
  if (progIdKey.GetKey()) {
    progIdKey.RegisterDefaultIcon(programPath, iconIndex);
    if (openCommand) progIdKey.RegisterOpenCommand(u'"' + programPath + u'"');
  }
  return true;
}

bool RegisterViewerFileTypes(const QString& programPath) {
  // Some eighty keys and values on a first start: one save of the store for all of them.
  platform::CRegistryBatch batch;
  bool all = true;
  for (const CFileTypeRow& row : kFileTypes) {
    // The call stands left of the && so that one failed row does not keep the later rows from
    // being written.
    all = RegisterViewerFileType(programPath.left(512), QString::fromLatin1(row.extension),
                                 QString::fromLatin1(row.description), QString::fromLatin1(row.mimeType), row.iconIndex,
                                 row.shellNew, true) &&
          all;
  }
  // End comes first in the condition, so the batch is closed even when a row failed.
  return batch.End() == ERROR_SUCCESS && all;
}

QString ViewerFileMimeType(const QString& path) {
  for (const CFileTypeRow& row : kFileTypes) {
    // No extension in the table is the ending of another, so row order does not matter here.
    // "Lesson.VQT" gives "application/x-pagora-vqt".
    if (path.endsWith(QLatin1String(row.extension), Qt::CaseInsensitive)) return QString::fromLatin1(row.mimeType);
  }
  return QStringLiteral("application/x-kavratech-pagora");
}
