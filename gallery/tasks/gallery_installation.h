// Installing optional gallery collections (data files) from a catalogue: the catalogue of a source
// (a local folder or a web address) read and compared with the kept copies of a data-files target
// collection, and the packages the caller marks installed, updated or removed, their files
// downloaded when the source is a web address. Two tasks run the open and the marked actions.
//
// Rules:
// - A web source must be https; http only when it lies below the download base the key store
//   names (for testing). Every file goes through the platform's Internet calls.
// - A data file is installed only when the catalogue gives its SHA-256 and the bytes match; a
//   file that fails is deleted when it was downloaded, and reported (state 7) on its package.
// - Catalogue names are plain relative names (gallery_data_catalogue.h) and the resolved path
//   stays inside the work folder or the source folder.
// - Downloaded files are deleted once installed; files of a local source are used in place and
//   never deleted. Cancel is honoured between files.
// - Translation files are fetched and checked the same way (a SHA-256 each) for packages
//   installed with translations or updated, and written into the kept copies before the target
//   is rebuilt from them; a translation that fails is reported (state 7) and leaves the texts.
// - With prefetch on a web source every needed file is fetched (and checked) first and deleted
//   at the end of the run; a file missing from the prefetch fails.
// - Observer states: 1 downloading, 2 installing, 3 removing, 4 reading the catalogue, 7 a file
//   failed.
#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "gallery/tasks/gallery_data_catalogue.h"
#include "gallery/tasks/gallery_download.h"
#include "gallery/tasks/gallery_thread_base.h"

struct CGalleryManifest;
class CGalleryI18N;
class CGalleryProxyCredentials;

enum EGalleryInstallationState {
  kGalleryInstallDownloading = 1,
  kGalleryInstallInstalling = 2,
  kGalleryInstallRemoving = 3,
  kGalleryInstallReadingCatalogue = 4,
  kGalleryInstallFailed = 7,
};

class IGalleryInstallationObserver {
 public:
  virtual ~IGalleryInstallationObserver() = default;
  virtual void OnProgress(int state, const CGalleryDataPackage* package, const QString& name, int filePercent,
                          int overallPercent) = 0;
};

// Forwards the download's progress to the caller's observer as the current file's percent.
class CGalleryInstallationMetaObserver : public IGalleryDownloadProgressSink {
 public:
  void SetObserver(IGalleryInstallationObserver* observer) { m_observer = observer; }
  void Report(int state, const CGalleryDataPackage* package, const QString& name, int filePercent, int overallPercent);
  HRESULT OnDownloadProgress(DWORD received, DWORD total, int kind, const QString& text) override;

 private:
  IGalleryInstallationObserver* m_observer = nullptr;
  int m_state = 0;
  const CGalleryDataPackage* m_package = nullptr;
  QString m_name;
  int m_overallPercent = 0;
};

// Reports state 1 with 0 percent before and 100 after (also after a failure) when an observer is
// given, and downloads with it as the progress sink.
HRESULT DownloadGalleryFile(const QString& url, const CFilePath& target, const QString& displayName,
                            CGalleryInstallationMetaObserver* observer, const CGalleryDataPackage* package,
                            int overallPercent, CGalleryProxyCredentials* credentials);

// kind 3: the relative "Gallery Data Files"; 1, or 0 when it holds a catalogue: that folder beside
// the board software; otherwise the download location.
QString GetGalleryDataFilesSource(int kind);
// Installed and updatable first, then by title in the gallery language.
void SortGalleryDataPackages(std::vector<CGalleryDataPackage*>& packages);

class CGalleryInstallation {
 public:
  explicit CGalleryInstallation(CGalleryProxyCredentials* credentials = nullptr);
  // Releases the target and removes the work folder when it is empty.
  ~CGalleryInstallation();
  CGalleryInstallation(const CGalleryInstallation&) = delete;
  CGalleryInstallation& operator=(const CGalleryInstallation&) = delete;

  void SetSource(const QString& source);
  void SetDownloadFolder(const CFolderPath& folder);
  void SetObserver(IGalleryInstallationObserver* observer) { m_progress.SetObserver(observer); }
  void SetPrefetch(int prefetch) { m_prefetch = prefetch; }
  // Only translations whose language matches one of these (above level 1); empty: all.
  void SetLanguageFilter(std::vector<QString> languages) { m_languageFilter = std::move(languages); }
  void Cancel() { m_cancel = true; }

  size_t GetPackageCount() const { return m_catalogue.packages.size(); }
  CGalleryDataPackage* GetPackage(size_t index);
  CGalleryDataPackage* FindPackage(const QString& identifier);

  HRESULT Open(const CFolderPath& dataFilesFolder, const QString& source, bool refresh);
  HRESULT Run();

 private:
  bool IsWebSource() const;
  // The local file of a catalogue name: fetched into the work folder for a web source, the source
  // folder's own otherwise. downloaded tells which.
  HRESULT FetchFile(const QString& name, const CGalleryDataPackage* package, int percent, CFilePath& local,
                    bool& downloaded);
  // FetchFile, refused without a hash and failing (the download deleted) when the bytes differ.
  HRESULT FetchCheckedFile(const QString& name, const QString& sha256, const CGalleryDataPackage* package, int percent,
                           CFilePath& local, bool& downloaded);
  // From the prefetch while it is on (downloaded is then false: the prefetch deletes it), else
  // fetched and checked now.
  HRESULT ObtainFile(const QString& name, const QString& sha256, const CGalleryDataPackage* package, int percent,
                     CFilePath& local, bool& downloaded);
  void PrefetchFile(const QString& name, const QString& sha256, const CGalleryDataPackage* package);
  void Prefetch();
  void DeletePrefetched();
  // The translation languages the package's action asks for (none but for actions 1 and 3).
  std::vector<QString> TranslationLanguages(const CGalleryDataPackage& package) const;
  int Percent() const;
  void CountUnits();
  void MatchInstalled();
  void RunPackages(bool& failure, bool& success);
  HRESULT InstallFile(CGalleryDataPackage& package, const CGalleryDataFile& file, int percent);
  HRESULT RemoveFile(CGalleryDataPackage& package, const CGalleryDataFile& file, int percent);
  // true when any translation failed.
  bool LoadTranslations(std::vector<std::unique_ptr<CGalleryI18N>>& translations);
  void ApplyTranslations(const std::vector<std::unique_ptr<CGalleryI18N>>& translations);

  struct CPrefetchedFile {
    CFilePath local;
    bool downloaded = false;
    HRESULT hr = E_FAIL;
  };

  CGalleryProxyCredentials* m_credentials;
  QString m_source;
  std::atomic<bool> m_cancel{false};
  bool m_keepDownloads = false;
  CGalleryManifest* m_target = nullptr;
  CGalleryCatalogue m_catalogue;
  CFolderPath m_workFolder;
  bool m_ownWorkFolder = false;
  CFilePath m_cataloguePath;
  CGalleryInstallationMetaObserver m_progress;
  int m_prefetch = 0;
  bool m_prefetching = false;
  std::map<QString, CPrefetchedFile> m_prefetched;  // by catalogue name
  std::vector<QString> m_languageFilter;
  bool m_rebuildNeeded = false;
  int m_unitsDone = 0, m_unitsAll = 0;
};

// The open and run tasks of an installation (not owned); E_FAIL without one.
class CGalleryInstallation_OpenInBackgroundThread : public CGalleryThreadBase {
 public:
  CGalleryInstallation_OpenInBackgroundThread(CGalleryInstallation* installation, CFolderPath folder, QString source,
                                              bool refresh)
      : m_installation(installation), m_folder(std::move(folder)), m_source(std::move(source)), m_refresh(refresh) {}
  HRESULT Run() override;

 private:
  CGalleryInstallation* m_installation;
  CFolderPath m_folder;
  QString m_source;
  bool m_refresh;
};

class CGalleryInstallation_RunInBackgroundThread : public CGalleryThreadBase {
 public:
  explicit CGalleryInstallation_RunInBackgroundThread(CGalleryInstallation* installation)
      : m_installation(installation) {}
  HRESULT Run() override;

 private:
  CGalleryInstallation* m_installation;
};
