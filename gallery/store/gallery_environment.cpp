// The gallery's places on disk, path keys, GUID names and the program version.
#include "gallery/store/gallery_environment.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/program_file.h"
#include "platform/com/guid.h"

namespace {

constexpr char16_t kMyContentFolder[] = u"My Content";
constexpr char16_t kManifestFileName[] = u"imsmanifest.xml";
constexpr char16_t kDocumentsContentFolder[] = u"My Pagora Content";

// An XDG location that is set and absolute; empty otherwise (a path built from nothing would
// land in the file system's root).
CFolderPath UserLocation(QStandardPaths::StandardLocation location) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return {};
  return CFolderPath(path);
}

CFolderPath Below(CFolderPath folder, std::initializer_list<const char16_t*> components) {
  for (const char16_t* component : components) folder.Append(QString::fromUtf16(component));
  return folder;
}

CFolderPath DocumentsContentFolder(const char16_t* name) {
  CFolderPath documents = UserLocation(QStandardPaths::DocumentsLocation);
  if (documents.IsEmpty()) documents = UserLocation(QStandardPaths::HomeLocation);
  return Below(documents, {kDocumentsContentFolder, name});
}

}  // namespace

CFolderPath GetBoardSoftwareFolder() { return CFolderPath(GetModuleFolder()); }

CFolderPath GetDefaultBoardSoftwareFolder() { return CFolderPath(kDefaultBoardSoftwareFolder); }

CFilePath GetDefaultMyContentManifestPath() {
  CFolderPath data = UserLocation(QStandardPaths::GenericDataLocation);
  if (data.IsEmpty()) data = GetProductTempFolder();
  return Below(data, {kGalleryCompanyFolder, kMyContentFolder}).Combine(QString::fromUtf16(kManifestFileName));
}

CFolderPath GetDefaultGalleryCacheFolder() {
  const CFolderPath local = UserLocation(QStandardPaths::GenericCacheLocation);
  if (local.IsEmpty()) return GetSystemTempFolder();
  const CFolderPath folder = Below(local, {kGalleryCompanyFolder});
  if (!CreateFolderTree(folder)) return GetSystemTempFolder();
  return folder;
}

CFolderPath GetMyContentFoldersFolder() { return DocumentsContentFolder(u"Folders"); }

CFolderPath GetMyContentCacheFolder() { return DocumentsContentFolder(u"Cache (do not edit)"); }

CFilePath GetInstalledGalleryManifestPath() {
  const QString name = QString::fromUtf16(kManifestFileName);
  const CFilePath own = Below(GetBoardSoftwareFolder(), {u"Gallery"}).Combine(name);
  if (FileExists(own)) return own;
  const CFilePath installed = Below(GetDefaultBoardSoftwareFolder(), {u"Gallery"}).Combine(name);
  return FileExists(installed) ? installed : own;
}

CFolderPath GetEarlierContentFolder() {
  return Below(GetDefaultBoardSoftwareFolder(), {u"Content", u"Physical Content"});
}

QString NormalizeGalleryFilePath(const CFilePath& file) {
  // Resolve the longest part that exists; the rest cannot be named otherwise by the file system.
  QString existing = file.ToString();
  QStringList missing;
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const qsizetype cut = existing.lastIndexOf(kPathSeparator);
    if (cut < 0) {
      missing.prepend(existing);
      existing.clear();
      break;
    }
    missing.prepend(existing.mid(cut + 1));
    existing.truncate(cut == 0 ? 1 : cut);  // the root stays
  }
  QString key = existing.isEmpty() ? QString() : QFileInfo(existing).canonicalFilePath();
  if (key.isEmpty()) key = existing;
  for (const QString& component : missing) {
    if (!key.isEmpty() && !key.endsWith(kPathSeparator)) key += kPathSeparator;
    key += component;
  }
  return NormalizeFolderPath(key).toLower();
}

QString NormalizeGalleryPath(const CFolderPath& folder) { return NormalizeGalleryFilePath(CFilePath(folder)); }

bool GalleryPathsEqual(const CPath& a, const CPath& b) {
  return NormalizeGalleryFilePath(CFilePath(a.ToString())) == NormalizeGalleryFilePath(CFilePath(b.ToString()));
}

QString NewGuidString() {
  QString text = QString::fromStdU16String(platform::FormatGuidW(platform::NewGuid()));
  if (text.startsWith(u'{')) text = text.mid(1, text.size() - 2);
  return text.toUpper();
}

QString GetProgramVersionString() { return GetModuleVersionString(); }
