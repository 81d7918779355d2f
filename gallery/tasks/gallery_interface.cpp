// The gallery's process-wide model: start-up, shut-down, collections, language and look-ups.
#include "gallery/tasks/gallery_interface.h"

#include <memory>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_languages.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_recent_searches.h"
#include "gallery/store/gallery_unreachable_location.h"
#include "gallery/tasks/gallery_initialize_thread.h"
#include "gallery/tasks/gallery_multiproc.h"
#include "gallery/tasks/gallery_old_content.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery/tasks/gallery_state.h"

namespace {

// The store's manifest saves take the lock through this.
class CGalleryLockAdapter final : public IGalleryLock {
 public:
  void Lock() override { LockGallery(); }
  void Unlock() override { UnlockGallery(); }
};

// The function-local static is built on first use and lives until the program exits, so the
// address that GalleryInitialize hands to SetGalleryLock stays valid after shut-down too.
CGalleryLockAdapter& LockAdapter() {
  static CGalleryLockAdapter adapter;
  return adapter;
}

// Takes the pointer by reference so that the caller's variable, often a field of the shared state,
// ends up null instead of pointing at a released manifest. Null is accepted, which lets callers
// pass a collection that was never opened.
void CloseAndRelease(CGalleryManifest*& manifest) {
  if (!manifest) return;
  ReleaseGalleryManifest(&manifest);
  manifest = nullptr;
}

}  // namespace

HRESULT GalleryInitialize(bool asynchronous) {
  CGalleryState& state = GalleryState();
  // The count goes up before the start is known to succeed, so a failed start still needs its
  // matching GalleryUninitialize. With two callers, the first moves it from 0 to 1 and does the
  // work; the second moves it to 2 and gets S_OK straight away.
  if (state.initializeCount++ != 0) return S_OK;
  SetGalleryLock(&LockAdapter());
  const CGalleryLockHolder lock;
  GetInstalledProgramList();
  // This call takes the gallery lock again while this function holds it, so the lock must allow
  // nested entry by one thread. Passing false keeps observers from being called under the lock.
  SetGalleryLanguage(QStringLiteral("en"), false);
  state.initializeTask = std::make_unique<CGalleryInitializeThread>(asynchronous);
  // The lock is held until this returns, so another thread that wants it waits until the task is
  // stored in the state and started.
  return state.initializeTask->Start(!asynchronous);
}

// S_OK also comes back when there is no task, before the first start and after shut-down, so it
// does not by itself prove that a start-up succeeded.
HRESULT GetGalleryInitializeResult() {
  const CGalleryState& state = GalleryState();
  return state.initializeTask ? state.initializeTask->GetResult() : S_OK;
}

void WaitForGalleryInitialize() {
  if (GalleryState().initializeTask) GalleryState().initializeTask->WaitWithMessageLoop();
}

int GalleryUninitialize() {
  CGalleryState& state = GalleryState();
  // A surplus call stops here and cannot push the count below zero. After two initialisations the
  // first call returns 1 and touches nothing; the second reaches 0 and shuts the gallery down.
  if (state.initializeCount == 0) return 0;
  if (--state.initializeCount != 0) return state.initializeCount;
  // The start-up task starts the polling as it ends, and the polling's reads look at the start-up
  // task: it ends first, then the polling goes, then the start-up task's object.
  if (state.initializeTask) {
    state.initializeTask->Cancel();
    state.initializeTask->WaitWithMessageLoop();
  }
  if (state.pollingTask) {
    state.pollingTask->Cancel();
    state.pollingTask->WaitWithMessageLoop();
    state.pollingTask.reset();
  }
  state.initializeTask.reset();
  ReleaseGalleryOldPagoraContent(&state.earlierContent);
  if (state.searchResults) {
    // Cancelling comes before the wait so that a running search ends early, and the node is
    // released only once its search has stopped.
    state.searchResults->Cancel();
    state.searchResults->WaitWithMessageLoop();
    ReleaseSearchResults(&state.searchResults);
  }
  // The tasks wait with events running, so they end before the lock is taken.
  ReleaseGalleryRootNodes();
  const CGalleryLockHolder lock;
  // This pointer is borrowed from one of the trees released below, so it is dropped first.
  state.lastAdded = nullptr;
  ReleaseRecentSearches();
  if (state.installedList) {
    for (uint32_t i = 0; i < state.installedList->GetCount(); ++i) {
      // The release call needs the address of a pointer, so it gets a local copy. The manifests go
      // one by one while the list can still be indexed, then the list itself.
      CGalleryManifest* manifest = state.installedList->GetAt(i);
      ReleaseGalleryManifest(&manifest);
    }
    ReleaseGalleryManifestList(&state.installedList);
  }
  if (state.teamContent) {
    for (uint32_t i = 0; i < state.teamContent->GetCount(); ++i) {
      CGalleryContentLocation* location = state.teamContent->GetAt(i);
      location->Clear();
      ReleaseGalleryContentLocation(&location);
    }
    ReleaseGalleryContentLocationList(&state.teamContent);
  }
  CloseAndRelease(state.installedGallery);
  CloseAndRelease(state.myContent);
  // These two nodes lie inside the My Content tree that was just released, so the stored pointers
  // must go with it.
  SetMyContentNodes(nullptr, nullptr);
  SetGalleryLanguage(std::u16string_view());
  return 0;
}

// Called with the gallery lock held, which is given up only while the file is parsed. The caller
// owns the returned manifest, which belongs to no collection until the caller stores it.
CGalleryManifest* OpenGalleryManifestFile(const CFilePath& path, bool placeholder) {
  CGalleryManifest* manifest = nullptr;
  if (FAILED(CreateGalleryManifest(&manifest))) return nullptr;
  CGalleryInitializeThread* task = GalleryState().initializeTask.get();
  // A start that is already being cancelled gives up before the slow parse, so shut-down does not
  // wait for a file nobody will use.
  if (task && task->IsCancelled()) {
    ReleaseGalleryManifest(&manifest);
    return nullptr;
  }
  HRESULT hr = S_OK;
  {
    // Other threads may use the model while the file is parsed; this tree is not in it yet.
    const CGalleryLockReleaser unlocked;
    hr = manifest->Open(path, task, true);
  }
  // S_FALSE counts as success for FAILED, so it has to be caught here; otherwise an unreachable
  // collection would be returned as if it had opened.
  if (hr == S_FALSE) {
    if (!placeholder) {
      ReleaseGalleryManifest(&manifest);
      return nullptr;
    }
    // A fresh node: the open may have left parts of its own in this one.
    ReleaseGalleryManifest(&manifest);
    hr = CreateGalleryManifest(&manifest);
    if (SUCCEEDED(hr)) hr = OpenFolderIndex(manifest, path);
  }
  // Cancellation is asked again because it may have come during the unlocked parse. A failed open
  // and a failed placeholder also end here, so no half-built manifest gets out.
  if (FAILED(hr) || (task && task->IsCancelled())) {
    ReleaseGalleryManifest(&manifest);
    return nullptr;
  }
  return manifest;
}

CFilePath GetMyContentManifestPath() {
  const CFilePath standard = GetDefaultMyContentManifestPath();
  const QString chosen = GetSettingString(1, QString::fromUtf16(kGallerySettingsKey),
                                          QString::fromUtf16(kDefaultManifestValue), QString());
  if (chosen.isEmpty()) return standard;
  const CFilePath user(chosen);
  // The condition groups as (user exists or standard missing). If both files are missing, the
  // user's place wins, and the default is looked up on disk only when the chosen file is absent.
  return FileExists(user) || !FileExists(standard) ? user : standard;
}

// The getters hand out borrowed pointers. RefreshChangedGalleryManifest can replace and release a
// manifest, so fetch it again after a refresh instead of keeping it.
CGalleryManifest* GetMyContentManifest() { return GalleryState().myContent; }
CGalleryManifest* GetInstalledGalleryManifest() { return GalleryState().installedGallery; }
CGalleryManifestList* GetInstalledManifestList() { return GalleryState().installedList; }
CGalleryContentLocationList* GetTeamContentRepositories() { return GalleryState().teamContent; }
CGallerySearchResults* GetSearchResults() { return GalleryState().searchResults; }
CGalleryObject* GetLastAddedGalleryNode() { return GalleryState().lastAdded; }
void SetLastAddedGalleryNode(CGalleryObject* node) { GalleryState().lastAdded = node; }

void ResetGallerySearchResults() {
  if (CGallerySearchResults* results = GalleryState().searchResults; results && results->IsComplete())
    results->Restart(std::u16string());
}

bool IsContentCreatorToolsEnabled() { return GalleryState().contentCreatorTools; }
bool IsBrowseChunkingEnabled() { return GalleryState().browseChunking; }

// Appends without clearing the vector. The order matters: FindGalleryNodeByIdentifier walks the
// manifests in it, so My Content wins when an identifier occurs in several collections.
void GetAllGalleryManifests(std::vector<CGalleryManifest*>& manifests) {
  const CGalleryState& state = GalleryState();
  if (state.myContent) manifests.push_back(state.myContent);
  if (state.installedGallery) manifests.push_back(state.installedGallery);
  for (uint32_t i = 0; state.installedList && i < state.installedList->GetCount(); ++i)
    manifests.push_back(state.installedList->GetAt(i));
}

HRESULT SetGalleryLanguage(const QString& language, bool notify) {
  {
    // The inner block ends the hold before the notification. Language and locale change under one
    // hold, so a reader with the lock cannot see the new language with the old comparison rules.
    const CGalleryLockHolder lock;
    // This is the store's one-argument overload, not a recursive call.
    SetGalleryLanguage(language.toStdU16String());
    SetGalleryComparisonLcid(LcidForGalleryLanguage(language));
  }
  if (notify) NotifyGalleryObservers(kGalleryEventLanguageChanged, {});
  return S_OK;
}

namespace {

// Callers pass these values as plain integers to FindGalleryNodeByIdentifier, so they must not be
// renumbered. A kind outside 0 to 4 matches no node and gives null.
enum EFindKind { kFindAny = 0, kFindItem = 1, kFindFolder = 2, kFindOrganization = 3, kFindManifest = 4 };

// Going through a view compares the text, not the addresses. The identifier must not be null; the
// public look-up checks that before it gets here.
bool Same(const CGalleryObject* node, const char16_t* identifier) {
  return std::u16string_view(CGalleryObject::GetIdentifier(node)) == identifier;
}

// Tests a folder, then its items, then its whole subtree before the next sibling. An item deep
// inside the first folder is therefore found before a second folder with the same identifier. A
// null list counts as empty.
CGalleryObject* FindInFolders(const CGalleryFolderList* folders, const char16_t* identifier, int kind) {
  for (uint32_t i = 0; folders && i < folders->GetCount(); ++i) {
    CGalleryFolder* folder = folders->GetAt(i);
    if ((kind == kFindAny || kind == kFindFolder) && Same(folder, identifier)) return folder;
    const CGalleryItemList* items = folder->GetItems();
    if (kind == kFindAny || kind == kFindItem)
      for (uint32_t j = 0; items && j < items->GetCount(); ++j)
        if (Same(items->GetAt(j), identifier)) return items->GetAt(j);
    if (CGalleryObject* found = FindInFolders(folder->GetSubfolders(), identifier, kind)) return found;
  }
  return nullptr;
}

}  // namespace

CGalleryObject* FindGalleryNodeByIdentifier(const char16_t* identifier, int kind) {
  if (!identifier) return nullptr;
  std::vector<CGalleryManifest*> manifests;
  GetAllGalleryManifests(manifests);
  for (CGalleryManifest* manifest : manifests) {
    if ((kind == kFindAny || kind == kFindManifest) && Same(manifest, identifier)) return manifest;
    // Manifests do not nest, so a manifest search skips the organizations and goes to the next
    // collection.
    if (kind == kFindManifest) continue;
    const CGalleryOrganizationList* organizations = manifest->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i) {
      CGalleryOrganization* organization = organizations->GetAt(i);
      if ((kind == kFindAny || kind == kFindOrganization) && Same(organization, identifier)) return organization;
      if (kind == kFindOrganization) continue;
      if (CGalleryObject* found = FindInFolders(organization->GetFolders(), identifier, kind)) return found;
    }
  }
  return nullptr;
}

int GetGalleryManifestKind(const CGalleryObject* node) {
  // The type test must come before the cast to CGalleryManifest below.
  if (!node || CGalleryObject::GetType(node) != kGalleryManifestNode) return 0;
  const CGalleryState& state = GalleryState();
  // Membership is decided by address, so a manifest that was opened but not yet put in the model
  // gives 0.
  if (node == state.myContent || node == state.installedGallery) return 2;
  return state.installedList && state.installedList->ContainsManifest(static_cast<const CGalleryManifest*>(node)) ? 1
                                                                                                                  : 0;
}

bool RefreshChangedGalleryManifest(CGalleryManifest* manifest) {
  CGalleryState& state = GalleryState();
  if (!manifest || (manifest != state.myContent && manifest != state.installedGallery)) return false;
  // One reader at a time: the polling task and F5 in the tree may both find the file changed.
  if (state.refreshingManifest || manifest->IsUpToDate()) return false;
  // The flag is needed because OpenGalleryManifestFile gives up the lock while parsing, when a
  // second caller could get in and read the same file.
  state.refreshingManifest = true;
  // Used as a scope guard: the deleter frees nothing and just clears the flag, on the failure
  // return as well as at the end.
  const auto done =
      std::unique_ptr<bool, void (*)(bool*)>(&state.refreshingManifest, [](bool* flag) { *flag = false; });
  CGalleryManifest* fresh = OpenGalleryManifestFile(CFilePath(QString::fromUtf16(manifest->GetPath())), false);
  // An unreachable or invalid file leaves the old tree in place, so the user keeps the last good
  // content. The fresh pointer may be null here, which CloseAndRelease accepts.
  if (!fresh || !fresh->IsValid(true)) {
    CloseAndRelease(fresh);
    return false;
  }
  if (manifest == state.myContent) {
    // The new tree goes in before the observers are told, so a handler that asks for My Content
    // gets the new one.
    state.myContent = fresh;
    CGalleryObject* organization = nullptr;
    const CGalleryOrganizationList* organizations = fresh->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount() && !organization; ++i)
      if (Same(organizations->GetAt(i), kMyContentOrganizationId)) organization = organizations->GetAt(i);
    auto* org = static_cast<CGalleryOrganization*>(organization);
    CGalleryFolder* root = nullptr;
    const CGalleryFolderList* folders = org ? org->GetFolders() : nullptr;
    for (uint32_t i = 0; folders && i < folders->GetCount() && !root; ++i)
      if (Same(folders->GetAt(i), kMyContentFolderId)) root = folders->GetAt(i);
    // The stored nodes must move to the new tree before the old one is released. Either may be
    // null when the file lacks the expected organization or folder.
    SetMyContentNodes(org, root);
  } else {
    state.installedGallery = fresh;
  }
  ResetGallerySearchResults();
  CGalleryNodeList nodes;
  if (state.searchResults) nodes.push_back(state.searchResults);
  {
    const CGalleryLockReleaser unlocked;
    NotifyGalleryObservers(kGalleryEventNodesRemoved, nodes);
  }
  // The old tree is kept until the observers have returned. Only this local copy becomes null, so
  // after a true result the caller must not use the pointer it passed in.
  CloseAndRelease(manifest);
  return true;
}
