// The data-file catalogue "gallery_categories.xml": the optional collections (packages) a source
// offers, each with its files, versions, per-language string versions, translation files and
// sizes, and the collections to remove; read with the core's guarded XML reader.
//
// Rules:
// - Element and attribute names are matched exactly; a missing required element or attribute
//   fails the whole read (E_FAIL for a missing "title" or "files", E_INVALIDARG otherwise).
// - The names of package and translation files come from outside: each must be a plain relative
//   name (no "..", ".", empty part, root, drive prefix, backslash or control character), or the
//   whole catalogue is refused with E_ACCESSDENIED and nothing of it is used.
// - Each data file and each translation file carries the SHA-256 of its bytes ("sha256", 64
//   hexadecimal digits); a file without one is read with an empty hash and is never fetched.
#pragma once

#include <QString>
#include <map>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

inline constexpr char16_t kGalleryCatalogueName[] = u"gallery_categories.xml";

struct CGalleryDataFile {
  QString name;        // relative to the source
  QString identifier;  // the collection identifier of the data file
  QString version;
  QString sha256;                             // lower-case hexadecimal, or empty when the catalogue gives none
  std::map<QString, QString> stringVersions;  // language → version, from the catalogue
  // From the kept copy of an installed data file.
  QString installedPath, installedVersion;
  std::map<QString, QString> installedStringVersions;
  bool installed = false;
  bool needsUpdate = true;
};

enum class EGalleryPackageAction { kNone = 0, kInstallWithTranslations = 1, kInstall = 2, kUpdate = 3, kRemove = 4 };

struct CGalleryDataPackage {
  std::vector<CGalleryDataFile> files;
  std::map<QString, QString> translationFiles;   // language → file name
  std::map<QString, QString> translationSha256;  // language → the file's hash, when the catalogue gives one
  QString identifier;
  std::map<QString, QString> titles;  // language → title, in catalogue order of languages
  QString version, installedVersion;
  bool installed = false, updateAvailable = false;
  HRESULT result = S_FALSE;
  bool done = false;
  EGalleryPackageAction action = EGalleryPackageAction::kNone;
  int count = 0, size = 0, diskSize = 0;

  // The title in the language, else the first one; empty without titles.
  QString GetTitle(const QString& language) const;
};

struct CGalleryCatalogue {
  std::vector<CGalleryDataPackage> packages;
  std::vector<QString> removals;
};

HRESULT ReadGalleryCatalogue(std::string_view text, CGalleryCatalogue& catalogue);
// A plain relative name as the rules above say.
bool IsPlainGalleryCatalogueName(const QString& name);
// Text versions compare by code units; a missing one counts as empty.
int CompareGalleryDataVersions(const QString& a, const QString& b);
// "%d bytes", "%0.1lf KB" ... as a size is shown in the installation list.
QString FormatGalleryByteSize(unsigned bytes);
