// The data-file installation; see the header for the rules.
#include "gallery/tasks/gallery_installation.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cstdio>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_i18n.h"
#include "gallery/store/gallery_installed_manifest.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_merge.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_translation_choice.h"
#include "gallery/tasks/gallery_web_sources.h"

namespace {

constexpr char16_t kLocalDataFilesFolder[] = u"Gallery Data Files";
constexpr char16_t kDownloadPath[] = u"/software/JQV";
constexpr char16_t kWorkFolderName[] = u"gallery";
constexpr char kSchemeCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-.";
constexpr size_t kHashBlock = 64 * 1024;

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// Any scheme counts, not just http: a source with text such as ftp before "://" is taken as a web
// source and must then pass IsAllowedWebSource, instead of being opened as a folder. A drive path
// such as C:\Data has no "://" and stays local, and so does a source that begins with "://", since
// the index must be above 0.
bool HasWebScheme(const QString& source) {
  const qsizetype at = source.indexOf(QStringLiteral("://"));
  if (at <= 0) return false;
  for (qsizetype i = 0; i < at; ++i)
    if (source[i].unicode() > 0x7F || !std::strchr(kSchemeCharacters, static_cast<char>(source[i].unicode())))
      return false;
  return true;
}

// https, or http below the download base the key store names.
bool IsAllowedWebSource(const QString& source) {
  if (!IsGalleryWebAddress(source)) return false;
  if (source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) return true;
  const QString base = GetSettingString(0, QString::fromUtf16(kGallerySettingsKey),
                                        QString::fromUtf16(kGalleryDownloadBaseSetting), QString());
  // The base is compared with a closing slash, so a base ending in /data admits /data itself and
  // /data/more but not /data2. The comparison is case-sensitive, unlike the https test above.
  return IsGalleryWebAddress(base) && (source == base || source.startsWith(base.endsWith(u'/') ? base : base + u'/'));
}

// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
QString Sha256Of(const CFilePath& path) {
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> block(kHashBlock);
  size_t read = 0;
  while ((read = std::fread(block.data(), 1, block.size(), file)) > 0) hash.addData(QByteArrayView(block.data(), read));
  // fread returns 0 both at the end of the file and on a read error. Only ferror tells them apart,
  // and without it the hash of a half-read file would be returned as if it were whole.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? QString() : QString::fromLatin1(hash.result().toHex());
}

bool IsTransferAction(EGalleryPackageAction action) {
  return action == EGalleryPackageAction::kInstallWithTranslations || action == EGalleryPackageAction::kInstall ||
         action == EGalleryPackageAction::kUpdate;
}

QString TranslationHash(const CGalleryDataPackage& package, const QString& language) {
  const auto found = package.translationSha256.find(language);
  return found != package.translationSha256.end() ? found->second : QString();
}

// An update leaves out the files that are installed and current, but takes those of the package
// that are not installed yet; the install actions take every file, installed or not. The pointers
// reach into package.files, so that vector must not change while they are in use. Prefetch and
// RunPackages both choose through here and so agree on the files.
std::vector<const CGalleryDataFile*> ChosenFiles(const CGalleryDataPackage& package) {
  std::vector<const CGalleryDataFile*> files;
  for (const CGalleryDataFile& file : package.files)
    if (package.action != EGalleryPackageAction::kUpdate || !file.installed || file.needsUpdate) files.push_back(&file);
  return files;
}

}  // namespace

// The values are kept even without an observer, because OnDownloadProgress gets only byte counts
// and fills in the state, package, name and overall percent from the last call here. The package
// is held as a plain pointer and must outlive the download.
void CGalleryInstallationMetaObserver::Report(int state, const CGalleryDataPackage* package, const QString& name,
                                              int filePercent, int overallPercent) {
  m_state = state;
  m_package = package;
  m_name = name;
  m_overallPercent = overallPercent;
  if (m_observer) m_observer->OnProgress(state, package, name, filePercent, overallPercent);
}

HRESULT CGalleryInstallationMetaObserver::OnDownloadProgress(DWORD received, DWORD total, int, const QString&) {
  if (m_observer && total > 0) {
    // The product is made in 64 bits: 50,000,000 bytes times 100 is 5,000,000,000, more than a
    // DWORD can hold. The cap covers a server that sends more than it announced, and a total of 0
    // is skipped above as there is nothing to divide by.
    const int percent = static_cast<int>(std::min<unsigned long long>(100, received * 100ULL / total));
    m_observer->OnProgress(m_state, m_package, m_name, percent, m_overallPercent);
  }
  return S_OK;
}

HRESULT DownloadGalleryFile(const QString& url, const CFilePath& target, const QString& displayName,
                            CGalleryInstallationMetaObserver* observer, const CGalleryDataPackage* package,
                            int overallPercent, CGalleryProxyCredentials* credentials) {
  // This report has to come before the download, since it sets the package and name that the
  // observer, passed on as the progress sink, attaches to each percent.
  if (observer) observer->Report(kGalleryInstallDownloading, package, displayName, 0, overallPercent);
  const HRESULT hr = HttpDownloadFile(url, target, observer, credentials);
  if (observer) observer->Report(kGalleryInstallDownloading, package, displayName, 100, overallPercent);
  return hr;
}

QString GetGalleryDataFilesSource(int kind) {
  if (kind == 3) return QString::fromUtf16(kLocalDataFilesFolder);
  const CFolderPath local(GetBoardSoftwareFolder().ToString() + u'/' + QString::fromUtf16(kLocalDataFilesFolder));
  // Kind 1 takes the local folder without looking into it; kind 0 takes it only when the catalogue
  // file is there and otherwise falls through to the web location.
  if (kind == 1 || (kind == 0 && FileExists(local.Combine(QString::fromUtf16(kGalleryCatalogueName)))))
    return local.ToString();
  return GetGalleryWebBase(kGalleryDownloadBaseSetting, kGalleryDownloadBase) + QString::fromUtf16(kDownloadPath);
}

void SortGalleryDataPackages(std::vector<CGalleryDataPackage*>& packages) {
  const QString language = QString::fromUtf16(GetGalleryLanguage());
  // Only the caller's pointers are reordered, so the indexes used by GetPackage stay as they are.
  // Packages with equal titles keep their given order because the sort is stable.
  std::stable_sort(packages.begin(), packages.end(), [&](const CGalleryDataPackage* a, const CGalleryDataPackage* b) {
    const bool aFirst = a->installed && a->updateAvailable, bFirst = b->installed && b->updateAvailable;
    if (aFirst != bFirst) return aFirst;
    const std::u16string ta = U16(a->GetTitle(language)), tb = U16(b->GetTitle(language));
    return CompareGalleryText(ta.c_str(), tb.c_str()) < 0;
  });
}

CGalleryInstallation::CGalleryInstallation(CGalleryProxyCredentials* credentials) : m_credentials(credentials) {
  m_workFolder = MakeUniqueNumberedFolder(GetSystemTempFolder(), QString::fromUtf16(kWorkFolderName));
  // The folder counts as owned only when it could be created; the destructor and SetDownloadFolder
  // remove it on the strength of this flag alone.
  m_ownWorkFolder = CreateFolderTree(m_workFolder);
}

CGalleryInstallation::~CGalleryInstallation() {
  if (m_ownWorkFolder) RemoveFolder(m_workFolder);  // only when empty
  if (m_target) m_target->Close();
  ReleaseGalleryManifest(&m_target);
}

void CGalleryInstallation::SetSource(const QString& source) {
  m_source = source;
  // Calling this after SetDownloadFolder turns a download-only run back into an installing one,
  // though the work folder stays the caller's. Open assigns m_source itself and leaves the flag
  // alone.
  m_keepDownloads = false;
}

// From here on Run only fetches and checks data files and translations into the given folder:
// InstallFile and LoadTranslations skip their installing part while m_keepDownloads is set.
// Packages marked for removal are still removed. The folder belongs to the caller and is not
// removed by the destructor.
void CGalleryInstallation::SetDownloadFolder(const CFolderPath& folder) {
  if (m_ownWorkFolder) RemoveFolder(m_workFolder);
  m_workFolder = folder;
  m_ownWorkFolder = false;
  m_keepDownloads = true;
}

// The pointer reaches into the catalogue itself, so an action set through it is what Run later
// carries out. Null for an index past the end.
CGalleryDataPackage* CGalleryInstallation::GetPackage(size_t index) {
  return index < m_catalogue.packages.size() ? &m_catalogue.packages[index] : nullptr;
}

CGalleryDataPackage* CGalleryInstallation::FindPackage(const QString& identifier) {
  for (CGalleryDataPackage& package : m_catalogue.packages)
    if (package.identifier == identifier) return &package;
  return nullptr;
}

bool CGalleryInstallation::IsWebSource() const { return HasWebScheme(m_source); }

HRESULT CGalleryInstallation::FetchFile(const QString& name, const CGalleryDataPackage* package, int percent,
                                        CFilePath& local, bool& downloaded) {
  downloaded = false;
  if (!IsPlainGalleryCatalogueName(name)) return E_ACCESSDENIED;
  const CFolderPath base = IsWebSource() ? m_workFolder : CFolderPath(m_source);
  local = base.Combine(name);
  // A second check, on the combined path, after the one on the bare name: the result must still
  // lie below the base folder before anything is read or written there.
  if (!IsPathBelowFolder(local, base)) return E_ACCESSDENIED;
  if (!IsWebSource()) {
    // A local file needs no transfer, but both reports are sent so that the observer sees the same
    // sequence as for a download.
    m_progress.Report(kGalleryInstallDownloading, package, name, 0, percent);
    m_progress.Report(kGalleryInstallDownloading, package, name, 100, percent);
    return FileExists(local) ? S_OK : E_FAIL;
  }
  // Checked for each fetch as well as in Open, because SetSource can change the source afterwards.
  if (!IsAllowedWebSource(m_source)) return E_ACCESSDENIED;
  // SetDownloadFolder does not create its folder, so it may not exist until the first file is
  // fetched.
  if (!CreateFolderTree(local.GetFolder())) return E_FAIL;
  const QString url = m_source + u'/' + QString::fromStdU16String(PathToFileUrl(U16(name), "", u'%'));
  const HRESULT hr = DownloadGalleryFile(url, local, name, &m_progress, package, percent, m_credentials);
  if (FAILED(hr)) {
    // Removes whatever part was written. downloaded is still false at this point, so the callers
    // do not try to delete the file again.
    DeleteFileForced(local);
    return hr;
  }
  downloaded = true;
  return S_OK;
}

// Opens the target, makes sure a catalogue is kept in its uninstall folder, then reads that kept
// catalogue and compares it with what is installed. An object serves one target: once m_target is
// set, a further call gives E_FAIL.
HRESULT CGalleryInstallation::Open(const CFolderPath& dataFilesFolder, const QString& source, bool refresh) {
  if (m_target) return E_FAIL;
  if (const HRESULT hr = CreateGalleryManifest(&m_target); FAILED(hr)) return hr;
  if (const HRESULT hr =
          m_target->Open(dataFilesFolder.Combine(QString::fromUtf16(kGalleryManifestFileName)), nullptr, false);
      FAILED(hr)) {
    ReleaseGalleryManifest(&m_target);
    return hr;
  }
  m_source = source;
  // Refused before the kept catalogue is looked at, so a forbidden web source fails even when no
  // fetch would be needed.
  if (HasWebScheme(source) && !IsAllowedWebSource(source)) return E_ACCESSDENIED;
  const QString catalogueName = QString::fromUtf16(kGalleryCatalogueName);
  m_cataloguePath = GetUninstallFolder(*m_target).Combine(catalogueName);
  if (refresh || !FileExists(m_cataloguePath)) {
    CFilePath fetched;
    bool downloaded = false;
    const HRESULT hr = FetchFile(catalogueName, nullptr, 0, fetched, downloaded);
    if (SUCCEEDED(hr)) {
      // A catalogue is kept only once it reads; a refused one replaces nothing.
      QByteArray bytes;
      ReadWholeFile(fetched, bytes);
      CGalleryCatalogue check;
      const HRESULT read = ReadGalleryCatalogue(std::string_view(bytes.constData(), bytes.size()), check);
      // The name comparison keeps the file from being copied onto itself when the source folder is
      // the uninstall folder.
      if (SUCCEEDED(read) && CreateFolderTree(m_cataloguePath.GetFolder()) &&
          !fetched.EqualsNoCase(m_cataloguePath.ToString()))
        CopyFilePath(fetched, m_cataloguePath, false);
      if (downloaded) DeleteFileForced(fetched);
      if (FAILED(read)) return read;
    } else if (!FileExists(m_cataloguePath)) {
      // A failed fetch matters only when there is no kept catalogue. With one, a refresh that
      // cannot reach its source goes on with the older copy.
      return hr;
    }
  }
  m_progress.Report(kGalleryInstallReadingCatalogue, nullptr, catalogueName, 0, 0);
  // Cleared here and not in Run, so a Cancel that arrives after Open has finished still stops the
  // Run that follows.
  m_cancel = false;
  QByteArray bytes;
  ReadWholeFile(m_cataloguePath, bytes);
  if (const HRESULT hr = ReadGalleryCatalogue(std::string_view(bytes.constData(), bytes.size()), m_catalogue);
      FAILED(hr))
    return hr;
  MatchInstalled();
  m_progress.Report(kGalleryInstallReadingCatalogue, nullptr, catalogueName, 100, 0);
  return S_OK;
}

// Fills in the installed side of the catalogue from the kept copies, matched by file identifier. A
// file without a kept copy is passed over. One installed file is enough to mark its package
// installed, and one outdated file to mark it updatable.
void CGalleryInstallation::MatchInstalled() {
  CGalleryInstalledManifestMap installed;
  ScanInstalledManifests(installed, GetUninstallFolder(*m_target));
  for (CGalleryDataPackage& package : m_catalogue.packages) {
    for (CGalleryDataFile& file : package.files) {
      const CGalleryInstalledManifest* kept = FindInstalledManifest(installed, U16(file.identifier));
      if (!kept) continue;
      file.installedPath = kept->GetPath().ToString();
      file.installedVersion = QString::fromStdU16String(kept->GetVersion());
      for (const auto& [language, version] : kept->GetLanguageVersions())
        file.installedStringVersions[QString::fromStdU16String(language)] = QString::fromStdU16String(version);
      // Leaves the highest version among the package's installed files: with files at 2 and 3 the
      // package shows 3, whatever their order.
      if (CompareGalleryDataVersions(file.installedVersion, package.installedVersion) >= 0)
        package.installedVersion = file.installedVersion;
      file.installed = true;
      // A file is current only if its own version and each string version listed in the catalogue
      // are at least matched. With file version 3 on both sides but a language at 1 where the
      // catalogue has 2, or a language not installed at all, it needs an update.
      bool current = CompareGalleryDataVersions(file.installedVersion, file.version) >= 0;
      for (const auto& [language, version] : file.stringVersions) {
        const auto found = file.installedStringVersions.find(language);
        current = current && found != file.installedStringVersions.end() &&
                  CompareGalleryDataVersions(found->second, version) >= 0;
      }
      file.needsUpdate = !current;
    }
    package.installed = std::any_of(package.files.begin(), package.files.end(), [](auto& f) { return f.installed; });
    package.updateAvailable =
        std::any_of(package.files.begin(), package.files.end(), [](auto& f) { return f.needsUpdate; });
  }
}

HRESULT CGalleryInstallation::FetchCheckedFile(const QString& name, const QString& sha256,
                                               const CGalleryDataPackage* package, int percent, CFilePath& local,
                                               bool& downloaded) {
  // Data files hold movies that will run, and translations rewrite their texts: nothing is
  // fetched without its hash, and nothing is used that does not match it.
  downloaded = false;
  if (sha256.isEmpty()) return E_ACCESSDENIED;
  const HRESULT hr = FetchFile(name, package, percent, local, downloaded);
  if (FAILED(hr)) return hr;
  // The digits are compared exactly, so sha256 must be in lower case here. An unreadable file
  // gives an empty string, which cannot match because an empty hash was refused above.
  if (Sha256Of(local) == sha256) return S_OK;
  // Only a downloaded copy is deleted; a mismatching file in a local source folder is left where
  // it is. Resetting the flag tells the caller that nothing remains to be cleaned up.
  if (downloaded) DeleteFileForced(local);
  downloaded = false;
  return E_FAIL;
}

HRESULT CGalleryInstallation::ObtainFile(const QString& name, const QString& sha256, const CGalleryDataPackage* package,
                                         int percent, CFilePath& local, bool& downloaded) {
  if (!m_prefetching) return FetchCheckedFile(name, sha256, package, percent, local, downloaded);
  // The prefetch keeps what it fetched until the end of the run.
  downloaded = false;
  const auto found = m_prefetched.find(name);
  if (found == m_prefetched.end()) return E_FAIL;
  local = found->second.local;
  // A failure stored by the prefetch comes out here, so it is reported and counted on the package
  // that needed the file.
  return found->second.hr;
}

void CGalleryInstallation::PrefetchFile(const QString& name, const QString& sha256,
                                        const CGalleryDataPackage* package) {
  if (m_prefetched.count(name)) return;
  // The entry is made before the fetch, so a failed file is recorded with its error too. A name
  // already present is not fetched again and adds no unit.
  CPrefetchedFile& fetched = m_prefetched[name];
  fetched.hr = FetchCheckedFile(name, sha256, package, Percent(), fetched.local, fetched.downloaded);
  ++m_unitsDone;
}

// Must choose files and languages exactly as RunPackages and LoadTranslations do, which is why it
// uses ChosenFiles and TranslationLanguages as well: while the prefetch is on, a file not fetched
// here fails later in ObtainFile.
void CGalleryInstallation::Prefetch() {
  for (const CGalleryDataPackage& package : m_catalogue.packages) {
    if (!IsTransferAction(package.action)) continue;
    for (const CGalleryDataFile* file : ChosenFiles(package)) {
      if (m_cancel) return;
      PrefetchFile(file->name, file->sha256, &package);
    }
    for (const QString& language : TranslationLanguages(package)) {
      if (m_cancel) return;
      PrefetchFile(package.translationFiles.at(language), TranslationHash(package, language), &package);
    }
  }
}

void CGalleryInstallation::DeletePrefetched() {
  for (const auto& [name, fetched] : m_prefetched)
    if (fetched.downloaded && !m_keepDownloads) DeleteFileForced(fetched.local);
  m_prefetched.clear();
}

std::vector<QString> CGalleryInstallation::TranslationLanguages(const CGalleryDataPackage& package) const {
  if (package.action != EGalleryPackageAction::kInstallWithTranslations &&
      package.action != EGalleryPackageAction::kUpdate)
    return {};
  return ChooseGalleryTranslationLanguages(package, m_languageFilter);
}

// Whole percents, rounded down: 3 of 8 units give 37. With nothing to do the result is 0, which
// also avoids dividing by zero.
int CGalleryInstallation::Percent() const { return m_unitsAll > 0 ? std::min(100, m_unitsDone * 100 / m_unitsAll) : 0; }

HRESULT CGalleryInstallation::InstallFile(CGalleryDataPackage& package, const CGalleryDataFile& file, int percent) {
  CFilePath local;
  bool downloaded = false;
  HRESULT hr = ObtainFile(file.name, file.sha256, &package, percent, local, downloaded);
  if (SUCCEEDED(hr) && !m_keepDownloads) {
    m_progress.Report(kGalleryInstallInstalling, &package, file.name, 0, percent);
    CGalleryManifest* data = nullptr;
    hr = CreateGalleryManifest(&data);
    if (SUCCEEDED(hr)) hr = data->Open(local, nullptr, false);
    // S_FALSE would pass SUCCEEDED, so it is turned into an error: only a data file that really
    // opened may be installed.
    if (hr == S_FALSE) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
      // The gallery lock is held just for the change to the target; fetching, hashing and parsing
      // are done before it is taken, so other users of the model do not wait for them.
      CGalleryLockScope lock;
      hr = InstallDataFile(*m_target, data, nullptr);
      // Run then rebuilds the target from the kept copies instead of merely saving it.
      if (hr == kGalleryReinstalled) m_rebuildNeeded = true;
      if (SUCCEEDED(hr)) m_target->SetModified(true);
    }
    ReleaseGalleryManifest(&data);
  }
  // A file that fails is never left behind; an installed one is not needed any more.
  if (downloaded && (FAILED(hr) || !m_keepDownloads)) DeleteFileForced(local);
  m_progress.Report(FAILED(hr) ? kGalleryInstallFailed : kGalleryInstallInstalling, &package, file.name, 100, percent);
  // Other success codes, such as S_FALSE, are flattened to S_OK for RunPackages.
  return FAILED(hr) ? hr : S_OK;
}

bool CGalleryInstallation::LoadTranslations(std::vector<std::unique_ptr<CGalleryI18N>>& translations) {
  bool failure = false;
  for (CGalleryDataPackage& package : m_catalogue.packages) {
    const std::vector<QString> languages = TranslationLanguages(package);
    // Translations are written into the kept copies and not into the target, so the new texts
    // reach it only through a rebuild.
    if (!languages.empty()) m_rebuildNeeded = true;
    for (const QString& language : languages) {
      if (m_cancel) return failure;
      const QString& name = package.translationFiles.at(language);
      CFilePath local;
      bool downloaded = false;
      HRESULT hr = ObtainFile(name, TranslationHash(package, language), &package, Percent(), local, downloaded);
      // With the prefetch on, PrefetchFile has already counted this unit.
      if (!m_prefetching) ++m_unitsDone;
      // Only kept when downloads are all the caller asked for.
      if (SUCCEEDED(hr) && !m_keepDownloads) {
        auto translation = std::make_unique<CGalleryI18N>();
        hr = translation->Load(local);
        // Any success code other than S_OK means the translation cannot be used; it is made a
        // failure so that it is reported below.
        if (hr == S_OK)
          translations.push_back(std::move(translation));
        else if (SUCCEEDED(hr))
          hr = E_FAIL;
      }
      if (downloaded && (FAILED(hr) || !m_keepDownloads)) DeleteFileForced(local);
      if (FAILED(hr)) {
        failure = true;
        m_progress.Report(kGalleryInstallFailed, &package, name, 100, Percent());
      }
    }
  }
  return failure;
}

// Has to run after RunPackages, so that the copies of files just installed are there to be
// translated, and before the rebuild that reads them.
void CGalleryInstallation::ApplyTranslations(const std::vector<std::unique_ptr<CGalleryI18N>>& translations) {
  std::vector<CFilePath> copies;
  GetUninstallFolder(*m_target).ListFiles(QStringLiteral("imsmanifest*.xml"), copies);
  for (const CFilePath& copy : copies) {
    if (m_cancel) return;
    CGalleryManifest* kept = nullptr;
    if (FAILED(CreateGalleryManifest(&kept))) return;
    if (kept->Open(copy, nullptr, false) == S_OK) {
      // The first translation that has an entry for the copy is written into it.
      for (const std::unique_ptr<CGalleryI18N>& translation : translations) {
        const HRESULT hr = translation->Apply(kept);
        if (hr == S_OK) kept->WriteFile(copy, false);
        // S_FALSE means that this translation has nothing for the copy, and the next one is tried.
        // A failure ends the search as well, leaving the copy unwritten.
        if (hr != S_FALSE) break;
      }
    }
    kept->Close();
    ReleaseGalleryManifest(&kept);
  }
}

HRESULT CGalleryInstallation::RemoveFile(CGalleryDataPackage& package, const CGalleryDataFile& file, int percent) {
  m_progress.Report(kGalleryInstallRemoving, &package, file.name, 0, percent);
  CGalleryManifest* data = nullptr;
  HRESULT hr = CreateGalleryManifest(&data);
  // The kept copy found by MatchInstalled is opened, not the catalogue's file, so removing needs
  // no download and no source.
  if (SUCCEEDED(hr)) hr = data->Open(CFilePath(file.installedPath), nullptr, false);
  if (hr == S_FALSE) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    CGalleryLockScope lock;
    hr = UninstallDataFile(*m_target, data);
    // Set even when the removal failed, so that a partly changed target is still written by Run.
    m_target->SetModified(true);
  }
  ReleaseGalleryManifest(&data);
  m_progress.Report(FAILED(hr) ? kGalleryInstallFailed : kGalleryInstallRemoving, &package, file.name, 100, percent);
  return hr;
}

// On a web source a file counts twice, once for fetching and once for installing: 3 files and 2
// translations make 3 * 2 + 2 = 8 units, against 5 from a local folder. All files of a package are
// counted, including those that the run may skip, so the total is an upper limit.
void CGalleryInstallation::CountUnits() {
  const int unitsPerFile = IsWebSource() ? 2 : 1;
  m_unitsAll = m_unitsDone = 0;
  for (const CGalleryDataPackage& package : m_catalogue.packages) {
    if (package.action == EGalleryPackageAction::kRemove)
      m_unitsAll += static_cast<int>(package.files.size());
    else if (package.action != EGalleryPackageAction::kNone)
      m_unitsAll += static_cast<int>(package.files.size()) * unitsPerFile;
    // One each for the translation files, so that the percent never passes 100.
    m_unitsAll += static_cast<int>(TranslationLanguages(package).size());
  }
}

void CGalleryInstallation::RunPackages(bool& failure, bool& success) {
  // With the prefetch on, the fetching unit was already counted there, so installing adds one.
  // Either way 3 web files come to 6 units.
  const int unitsPerInstall = IsWebSource() && !m_prefetching ? 2 : 1;
  for (CGalleryDataPackage& package : m_catalogue.packages) {
    if (m_cancel) break;
    if (package.action == EGalleryPackageAction::kNone) {
      package.result = S_FALSE;
      package.done = true;
      continue;
    }
    HRESULT result = S_OK;
    if (package.action == EGalleryPackageAction::kRemove) {
      success = true;
      for (const CGalleryDataFile& file : package.files) {
        if (!file.installed) continue;
        const HRESULT hr = RemoveFile(package, file, Percent());
        ++m_unitsDone;
        if (FAILED(hr)) {
          result = hr;
          success = false;
        }
      }
    } else if (IsTransferAction(package.action)) {
      for (const CGalleryDataFile* file : ChosenFiles(package)) {
        // Leaves the package with done false, by which Run recognises it and marks it E_ABORT.
        if (m_cancel) break;
        const HRESULT hr = InstallFile(package, *file, Percent());
        m_unitsDone += unitsPerInstall;
        if (FAILED(hr)) {
          // The loop goes on after a failure, so one bad file does not hold back the others; the
          // package keeps the code of the last one that failed.
          result = hr;
          failure = true;
        } else {
          success = true;
        }
      }
    }
    package.result = result;
    package.done = !m_cancel;
  }
}

// Needs a successful Open first. The order matters: packages change the target and its kept
// copies, translations then rewrite those copies, and the rebuild comes last. Cancel may come from
// another thread, as m_cancel is atomic, and is looked at between the steps.
HRESULT CGalleryInstallation::Run() {
  if (!m_target) return E_FAIL;
  m_prefetching = IsWebSource() && m_prefetch == 1;
  CountUnits();
  for (const QString& identifier : m_catalogue.removals) {
    // Deleting the kept copy does not touch the target by itself; the collection disappears when
    // the target is rebuilt without that copy.
    const CFilePath kept = GetUninstallCopyPath(U16(identifier).c_str(), m_target->GetFolder());
    if (FileExists(kept)) DeleteFileForced(kept);
    m_rebuildNeeded = true;
  }
  if (m_prefetching) Prefetch();
  bool failure = false, success = false;
  RunPackages(failure, success);
  std::vector<std::unique_ptr<CGalleryI18N>> translations;
  if (!m_cancel && LoadTranslations(translations)) failure = true;
  if (!m_cancel && !translations.empty()) ApplyTranslations(translations);
  // Comes after the last use of the prefetched files and before the cancel check, so a cancelled
  // run cleans up as well.
  DeletePrefetched();
  if (m_cancel) {
    // A cancelled run keeps the changes already made to the target but does not rebuild it.
    if (m_target->IsModified()) m_target->Save();
    for (CGalleryDataPackage& package : m_catalogue.packages) {
      if (package.action != EGalleryPackageAction::kNone && !package.done) {
        package.result = E_ABORT;
        package.done = true;
      }
    }
    return E_ABORT;
  }
  if (m_rebuildNeeded)
    RebuildFromUninstallCopies(*m_target);
  else if (m_target->IsModified())
    m_target->Save();
  // One file installed and another failed gives S_FALSE, failures alone give E_FAIL. S_FALSE is
  // also the answer when there was nothing to do, so callers need each package's result to tell
  // the two apart.
  if (failure && success) return S_FALSE;
  if (failure) return E_FAIL;
  return success ? S_OK : S_FALSE;
}

// The installation is used through a plain pointer and must outlive the task.
HRESULT CGalleryInstallation_OpenInBackgroundThread::Run() {
  return m_installation ? m_installation->Open(m_folder, m_source, m_refresh) : E_FAIL;
}

HRESULT CGalleryInstallation_RunInBackgroundThread::Run() { return m_installation ? m_installation->Run() : E_FAIL; }
