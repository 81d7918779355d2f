// The gallery's start-up task.
#include "gallery/tasks/gallery_initialize_thread.h"

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_index_import.h"
#include "gallery/store/gallery_languages.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_recent_searches.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_multiproc.h"
#include "gallery/tasks/gallery_pending_deletes.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery/tasks/gallery_state.h"

namespace {

bool Cancelled() {
  const CGalleryInitializeThread* task = GalleryState().initializeTask.get();
  return task && task->IsCancelled();
}

bool Same(const CGalleryObject* node, const char16_t* identifier) {
  return std::u16string_view(CGalleryObject::GetIdentifier(node)) == identifier;
}

// Gives a new node of My Content its fixed identifier and the title ("en", "My Content").
HRESULT NameMyContentNode(CGalleryObject* node, const char16_t* identifier) {
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
  if (!metadata) return E_OUTOFMEMORY;
  HRESULT hr = metadata->SetIdentifier(identifier);
  if (FAILED(hr)) return hr;
  if (!metadata->title && FAILED(hr = CreateGalleryMultilingualString(&metadata->title))) return hr;
  return metadata->title->SetText(u"en", kMyContentTitle);
}

// An empty My Content at its place, made on first start.
CGalleryManifest* MakeMyContent(bool asynchronous) {
  const CFilePath path = GetMyContentManifestPath();
  if (asynchronous && !path.GetFolder().IsExistingAbsolutePath()) CreateFolderTree(path.GetFolder());
  CGalleryManifest* manifest = nullptr;
  if (FAILED(CreateGalleryManifest(&manifest))) return nullptr;
  manifest->SetUnpacked(false);
  if (FAILED(manifest->SetPath(path.ToString().toStdU16String().c_str())) ||
      FAILED(CGalleryObject::GetMetadata(manifest)->SetIdentifier(kMyContentManifestId))) {
    ReleaseGalleryManifest(&manifest);
    return nullptr;
  }
  // A file there that could not be read is replaced on first save, as it always was: the save's
  // guard against other programs' newer files takes its present time as read.
  manifest->fileTime->Read(path);
  return manifest;
}

// The first start brings the earlier version's own folders into the new My Content: saved
// before (so that a failed import still leaves the collection on disk) and after.
HRESULT ImportEarlierContent(CGalleryManifest* myContent, CGalleryFolder* root) {
  myContent->SetModified(true);
  HRESULT hr = myContent->Save();
  if (FAILED(hr)) return hr;
  if (Cancelled()) return E_FAIL;
  const CFilePath index = GetMyContentFoldersFolder().Combine(QString::fromUtf16(kGalleryIndexFileName));
  if (FAILED(hr = ImportGalleryIndexFolder(root, index, GetMyContentCacheFolder()))) return hr;
  myContent->SetModified(true);
  return myContent->Save();
}

// Drops every collection whose tree fails the deep test; false when any did.
bool CheckOpenedTrees() {
  CGalleryState& state = GalleryState();
  bool valid = true;
  if (state.myContent && !state.myContent->IsValid(true)) {
    ReleaseGalleryManifest(&state.myContent);
    state.myContent = nullptr;
    SetMyContentNodes(nullptr, nullptr);
    valid = false;
  }
  if (state.installedGallery && !state.installedGallery->IsValid(true)) {
    ReleaseGalleryManifest(&state.installedGallery);
    state.installedGallery = nullptr;
    valid = false;
  }
  if (state.installedList && !state.installedList->IsValid(true)) {
    for (uint32_t i = 0; i < state.installedList->GetCount(); ++i) {
      CGalleryManifest* manifest = state.installedList->GetAt(i);
      ReleaseGalleryManifest(&manifest);
    }
    ReleaseGalleryManifestList(&state.installedList);
    valid = false;
  }
  return valid;
}

// The top folders every search looks through: My Content's, the installed Gallery's and each
// installed data-file collection's (read under the lock the search holds).
std::vector<CGalleryFolder*> SearchedTopFolders() {
  std::vector<CGalleryManifest*> manifests;
  GetAllGalleryManifests(manifests);
  std::vector<CGalleryFolder*> folders;
  for (const CGalleryManifest* manifest : manifests)
    for (uint32_t i = 0; i < manifest->GetOrganizations()->GetCount(); ++i) {
      const CGalleryFolderList* tops = manifest->GetOrganizations()->GetAt(i)->GetFolders();
      for (uint32_t j = 0; j < tops->GetCount(); ++j) folders.push_back(tops->GetAt(j));
    }
  return folders;
}

// The collections of the repository records (personal ones shown as "Not Connected" when they
// cannot be reached) and the locations of the registered folders.
HRESULT OpenRegisteredCollections() {
  CGalleryState& state = GalleryState();
  for (const char16_t* category : {kTeamContentCategory, kPersonalTeamContentCategory}) {
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QString::fromUtf16(category), records);
    for (const CGalleryRepositoryInfo& record : records) {
      if (record.imsManifestXml.isEmpty()) continue;
      const bool placeholder = category == kPersonalTeamContentCategory;
      CGalleryManifest* manifest = OpenGalleryManifestFile(CFilePath(record.imsManifestXml), placeholder);
      if (Cancelled()) {
        ReleaseGalleryManifest(&manifest);
        return E_FAIL;
      }
      if (manifest && FAILED(state.installedList->Add(manifest))) ReleaseGalleryManifest(&manifest);
    }
  }
  std::vector<CFolderPath> folders;
  ReadTeamContentFolders(folders);
  for (const CFolderPath& folder : folders) {
    if (Cancelled()) return E_FAIL;
    CGalleryContentLocation* location = nullptr;
    HRESULT hr;
    {
      const CGalleryLockReleaser unlocked;
      hr = CreateGalleryContentLocation(folder, &location);
    }
    if (SUCCEEDED(hr) && FAILED(state.teamContent->Add(location))) {
      location->Clear();
      ReleaseGalleryContentLocation(&location);
    }
  }
  return S_OK;
}

}  // namespace

CGalleryOrganization* FindOrMakeMyContentOrganization(CGalleryManifest* manifest) {
  CGalleryOrganizationList* organizations = manifest->GetOrganizations();
  for (uint32_t i = 0; i < organizations->GetCount(); ++i)
    if (Same(organizations->GetAt(i), kMyContentOrganizationId)) return organizations->GetAt(i);
  CGalleryOrganization* organization = nullptr;
  if (FAILED(CreateGalleryOrganization(&organization))) return nullptr;
  organization->SetManifest(manifest);
  if (FAILED(NameMyContentNode(organization, kMyContentOrganizationId)) || FAILED(organizations->Add(organization))) {
    ReleaseGalleryOrganization(&organization);
    return nullptr;
  }
  return organization;
}

CGalleryFolder* FindOrMakeMyContentFolder(CGalleryOrganization* organization) {
  CGalleryFolderList* folders = organization->GetFolders();
  for (uint32_t i = 0; i < folders->GetCount(); ++i)
    if (Same(folders->GetAt(i), kMyContentFolderId)) return folders->GetAt(i);
  CGalleryFolder* folder = nullptr;
  if (FAILED(CreateGalleryFolder(&folder))) return nullptr;
  folder->SetOrganization(organization);
  if (FAILED(NameMyContentNode(folder, kMyContentFolderId)) || FAILED(folders->Add(folder))) {
    ReleaseGalleryFolder(&folder);
    return nullptr;
  }
  return folder;
}

HRESULT CGalleryInitializeThread::OnProgress(double) { return IsCancelled() ? E_FAIL : S_OK; }

HRESULT CGalleryInitializeThread::Run() {
  SetIdlePriority();
  HRESULT hr = S_OK;
  {
    const CGalleryLockHolder lock;
    hr = GalleryInitializeWorker(m_asynchronous);
  }
  if (FAILED(hr)) return hr;
  NotifyGalleryObservers(kGalleryEventInitialized, {});
  // The change polling starts once the model is complete; only a start that opened the
  // collections has anything to poll.
  if (m_asynchronous && !IsCancelled()) {
    const CGalleryLockHolder lock;
    CGalleryState& state = GalleryState();
    if (!state.pollingTask) {
      state.pollingTask = std::make_unique<CGalleryMultiproc>();
      state.pollingTask->Start(false);
    }
  }
  return hr;
}

HRESULT GalleryInitializeWorker(bool asynchronous) {
  CGalleryState& state = GalleryState();
  SetGalleryLanguage(ReadGalleryLanguageSetting().toStdU16String());
  const QString key = QString::fromUtf16(kGallerySettingsKey);
  state.contentCreatorTools = GetSettingInt(0, key, QString::fromUtf16(kContentCreatorToolsValue), 0) != 0;
  state.browseChunking = GetSettingInt(0, key, QString::fromUtf16(kBrowseChunkingValue), 0) != 0;
  LoadRecentSearches();
  // Data files removed while in use go now, before any collection is opened.
  ProcessPendingGalleryDeletes();
  HRESULT hr = CreateGalleryManifestList(&state.installedList);
  if (SUCCEEDED(hr)) hr = CreateGalleryContentLocationList(&state.teamContent);
  if (SUCCEEDED(hr) && !state.searchResults) hr = CreateSearchResults({SearchedTopFolders, {}}, &state.searchResults);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CreateGalleryRootNodes())) return hr;

  if (asynchronous) {
    if (Cancelled()) return E_FAIL;
    state.installedGallery = OpenGalleryManifestFile(GetInstalledGalleryManifestPath(), false);
    if (Cancelled()) return E_FAIL;
    state.myContent = OpenGalleryManifestFile(GetMyContentManifestPath(), false);
    if (Cancelled()) return E_FAIL;
    if (FAILED(hr = OpenRegisteredCollections())) return hr;
  }
  const bool firstStart = !state.myContent;
  if (firstStart && !(state.myContent = MakeMyContent(asynchronous))) return E_OUTOFMEMORY;
  CGalleryOrganization* organization = FindOrMakeMyContentOrganization(state.myContent);
  CGalleryFolder* root = organization ? FindOrMakeMyContentFolder(organization) : nullptr;
  if (!root) return E_OUTOFMEMORY;
  SetMyContentNodes(organization, root);

  if (firstStart && asynchronous && FAILED(hr = ImportEarlierContent(state.myContent, root))) return hr;

  if (CheckOpenedTrees()) return S_OK;
  // The next start reads every collection from its XML again.
  DeleteFolderTree(CFolderPath(QString::fromStdU16String(GetGalleryCacheFolder())));
  return E_FAIL;
}
