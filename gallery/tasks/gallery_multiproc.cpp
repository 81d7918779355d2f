// The change-polling task; see gallery_multiproc.h.
#include "gallery/tasks/gallery_multiproc.h"

#include <QFileInfo>
#include <vector>

#include "core/files/file_system.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_unreachable_location.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"

namespace {

// The search results may list what changed: they are emptied and the observers told.
void AnnounceChange() {
  // Call this with the lock held. It is released until the return, so the lists may have changed
  // afterwards and an index or pointer taken earlier needs a fresh look.
  ResetGallerySearchResults();
  CGalleryNodeList nodes;
  if (CGallerySearchResults* results = GetSearchResults()) nodes.push_back(results);
  const CGalleryLockReleaser unlocked;
  NotifyGalleryObservers(kGalleryEventNodesRemoved, nodes);
}

void NotifyUnlocked(int event, const CGalleryNodeList& nodes) {
  const CGalleryLockReleaser unlocked;
  NotifyGalleryObservers(event, nodes);
}

// A manifest opened from the file with the lock given up meanwhile; null unless it opened whole.
CGalleryManifest* OpenUnlocked(const CFilePath& file, IGalleryProgressObserver* observer) {
  CGalleryManifest* manifest = nullptr;
  if (FAILED(CreateGalleryManifest(&manifest))) return nullptr;
  HRESULT hr;
  {
    // Nothing else knows the new manifest yet, so it can be read without the lock while other
    // threads go on using the gallery.
    const CGalleryLockReleaser unlocked;
    hr = manifest->Open(file, observer, true);
  }
  // S_FALSE counts as a failure here too, so a manifest that was only partly read never reaches a
  // list.
  if (hr != S_OK || !manifest->IsValid(true)) ReleaseGalleryManifest(&manifest);
  return manifest;
}

bool IsExistingFolder(const QString& path) {
  return CFolderPath(path).IsExistingAbsolutePath() && QFileInfo(path).isDir();
}

void Dispose(CGalleryContentLocation* location) {
  location->Clear();
  ReleaseGalleryContentLocation(&location);
}

// Appends each location before its children: A with child A1, followed by B, gives A, A1, B. A
// null list adds nothing.
void ListLocations(CGalleryContentLocationList* list, std::vector<CGalleryContentLocation*>& all) {
  for (uint32_t i = 0; list && i < list->GetCount(); ++i) {
    all.push_back(list->GetAt(i));
    ListLocations(list->GetAt(i)->GetChildren(), all);
  }
}

// Looks one level down only. A subfolder with a manifest file becomes a collection of this
// location, any other a child location, which gets its own turn because ListLocations also lists
// children.
bool AddNewSubfolders(CGalleryContentLocation* location) {
  bool changed = false;
  std::vector<CFolderPath> subfolders;
  // The paths are collected before the loop because its body gives up the lock several times.
  CFolderPath(GalleryTextToQString(location->GetPath())).ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& subfolder : subfolders) {
    if (CFilePath(subfolder).GetName() == QLatin1String("CVS")) continue;
    const CFilePath manifestFile = subfolder.Combine(QString::fromUtf16(kGalleryManifestFileName));
    if (FileExists(manifestFile)) {
      if (location->GetManifests()->FindByPath(manifestFile) >= 0) continue;
      if (CGalleryManifest* manifest = OpenUnlocked(manifestFile, nullptr)) {
        // The list takes over the manifest only when Add succeeds; otherwise it is still ours to
        // release.
        if (FAILED(location->GetManifests()->Add(manifest))) {
          ReleaseGalleryManifest(&manifest);
          continue;
        }
        changed = true;
        AnnounceChange();
      }
    } else if (!location->GetChildren()->ContainsPath(subfolder)) {
      CGalleryContentLocation* child = nullptr;
      HRESULT hr;
      {
        const CGalleryLockReleaser unlocked;
        hr = CreateGalleryContentLocation(subfolder, &child);
      }
      if (FAILED(hr)) continue;
      child->parent = location;
      if (FAILED(location->GetChildren()->Add(child))) {
        Dispose(child);
        continue;
      }
      changed = true;
      AnnounceChange();
    }
  }
  return changed;
}

}  // namespace

bool RescanContentLocation(CGalleryContentLocation* location) {
  if (!location) return false;
  // The location's own folder is gone, so the location itself is removed and freed. The caller
  // must not use its pointer after that, and the answer true does not tell this case from an
  // ordinary change.
  if (!IsExistingFolder(GalleryTextToQString(location->GetPath()))) {
    CGalleryContentLocationList* holder =
        location->GetParentLocation() ? location->GetParentLocation()->GetChildren() : GetTeamContentRepositories();
    // The order matters: out of the list first, so no walk finds it; then the announcement, while
    // the object still exists; then the disposal. The loops below do the same.
    if (holder && holder->Contains(location)) holder->RemoveAt(uint32_t(holder->IndexOf(location)));
    AnnounceChange();
    Dispose(location);
    return true;
  }
  bool changed = AddNewSubfolders(location);
  CGalleryContentLocationList* children = location->GetChildren();
  // The index moves on only past a child that stays. With a, b, c and b gone, removing index 1
  // brings c to index 1, which is looked at next.
  for (uint32_t i = 0; i < children->GetCount();) {
    CGalleryContentLocation* child = children->GetAt(i);
    if (IsExistingFolder(GalleryTextToQString(child->GetPath()))) {
      ++i;
      continue;
    }
    children->RemoveAt(i);
    changed = true;
    AnnounceChange();
    Dispose(child);
  }
  CGalleryManifestList* manifests = location->GetManifests();
  for (uint32_t i = 0; i < manifests->GetCount();) {
    CGalleryManifest* manifest = manifests->GetAt(i);
    if (!FileExists(GalleryTextToPath(manifest->GetPath()))) {
      manifests->RemoveAt(i);
      changed = true;
      AnnounceChange();
      ReleaseGalleryManifest(&manifest);
      continue;
    }
    // A different pointer means a reloaded copy, null that the file vanished since the test above;
    // both count as a change. A copy takes the old one's place, so the index moves on either way.
    if (ReloadManifestIfChanged(manifest, manifests) != manifest) changed = true;
    ++i;
  }
  return changed;
}

CGalleryManifest* ReloadManifestIfChanged(CGalleryManifest* manifest, CGalleryManifestList* list) {
  if (!manifest) return nullptr;
  const CFilePath file = GalleryTextToPath(manifest->GetPath());
  if (!FileExists(file)) return nullptr;
  if (manifest->IsUpToDate()) return manifest;
  CGalleryManifest* fresh = OpenUnlocked(file, nullptr);
  // The file changed but does not read as valid, perhaps because it is still being written. The
  // old manifest stays in use.
  if (!fresh) return manifest;
  if (list) {
    // Looked up only now, since the list may have changed while the file was read without the
    // lock.
    const int index = list->IndexOf(manifest);
    if (index >= 0) list->RemoveAt(uint32_t(index));
    if (FAILED(list->InsertAt(index, fresh))) list->Add(fresh);
    NotifyUnlocked(kGalleryEventManifestsReloaded, {fresh});
    // Freed after the notification, so observers can still let go of the old pointer. Without a
    // list nothing is replaced, announced or freed, and the caller has both manifests to look
    // after.
    ReleaseGalleryManifest(&manifest);
  }
  return fresh;
}

bool CheckManifestKind(CGalleryManifest* manifest) {
  CGalleryManifestList* installed = GetInstalledManifestList();
  if (!manifest || !installed) return false;
  const CFilePath file = GalleryTextToPath(manifest->GetPath());
  const bool exists = FileExists(file);
  CGalleryManifest* replacement = nullptr;
  if (exists && manifest->type == kGalleryPlaceholderManifestNode) {
    replacement = OpenUnlocked(file, nullptr);
  } else if (!exists && manifest->type == kGalleryManifestNode) {
    if (SUCCEEDED(CreateGalleryManifest(&replacement)) && FAILED(OpenFolderIndex(replacement, file)))
      ReleaseGalleryManifest(&replacement);
  }
  // Null when file and node type already agree, or when the replacement could not be made; the old
  // entry then stays.
  if (!replacement) return false;
  // Searched by path, not by pointer, because the lock may have been given up during the read. The
  // entry found is usually the argument itself, so after true the caller must not use it.
  const int index = installed->FindByPath(file);
  if (index >= 0) {
    CGalleryManifest* old = installed->GetAt(uint32_t(index));
    installed->RemoveAt(uint32_t(index));
    ReleaseGalleryManifest(&old);
  }
  installed->Add(replacement);
  return true;
}

void SyncRegisteredManifests() {
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
  ReadGalleryRepositories(QString::fromUtf16(kPersonalTeamContentCategory), records);
  CGalleryManifestList* installed = GetInstalledManifestList();
  if (!installed) return;
  // Paths are kept instead of pointers, since each replacement frees a manifest.
  std::vector<QString> paths;
  for (const CGalleryRepositoryInfo& record : records)
    if (installed->FindByPath(CFilePath(record.imsManifestXml)) >= 0) paths.push_back(record.imsManifestXml);
  CGalleryNodeList changed;
  for (const QString& path : paths) {
    // Looked up again each time: a replacement changes the list.
    const int index = installed->FindByPath(CFilePath(path));
    if (index < 0 || !CheckManifestKind(installed->GetAt(uint32_t(index)))) continue;
    const int now = installed->FindByPath(CFilePath(path));
    if (now >= 0) changed.push_back(installed->GetAt(uint32_t(now)));
  }
  if (!changed.empty()) NotifyUnlocked(kGalleryEventManifestsReloaded, changed);
}

// The lock is held by the caller. The node may have been replaced and freed when this answers
// true.
bool RefreshGalleryNode(CGalleryObject* node) {
  const int32_t type = CGalleryObject::GetType(node);
  if (type == kGalleryContentLocationNode) return RescanContentLocation(static_cast<CGalleryContentLocation*>(node));
  if (type != kGalleryManifestNode) return false;
  auto* manifest = static_cast<CGalleryManifest*>(node);
  CGalleryManifestList* installed = GetInstalledManifestList();
  if (installed && installed->Contains(manifest)) return ReloadManifestIfChanged(manifest, installed) != manifest;
  return RefreshChangedGalleryManifest(manifest);
}

void RefreshRegisteredManifest(CGalleryManifest* manifest) {
  const CGalleryLockHolder lock;
  // This entry takes the lock itself, unlike RefreshGalleryNode. After true the argument may be
  // gone, so the announcement takes its node from the list.
  if (CheckManifestKind(manifest)) {
    CGalleryManifestList* installed = GetInstalledManifestList();
    const int index = installed ? int(installed->GetCount()) - 1 : -1;
    NotifyUnlocked(kGalleryEventManifestsReloaded, {installed->GetAt(uint32_t(index))});
  } else {
    RefreshGalleryNode(manifest);
  }
}

bool CGalleryMultiproc::RunStep(int step) {
  switch (step) {
    case 0: return RefreshChangedGalleryManifest(GetMyContentManifest());
    case 1: {
      SyncRegisteredManifests();
      CGalleryManifestList* installed = GetInstalledManifestList();
      if (!installed || installed->GetCount() == 0) return false;
      // The remainder keeps the index in range when the list grows or shrinks between passes:
      // counter 7 with 3 collections visits index 1, with 5 index 2.
      return RefreshGalleryNode(installed->GetAt(m_dataCounter++ % installed->GetCount()));
    }
    case 2: return RefreshChangedGalleryManifest(GetInstalledGalleryManifest());
    default: {
      // Built anew on each visit, because locations may have been freed since the last one.
      std::vector<CGalleryContentLocation*> locations;
      ListLocations(GetTeamContentRepositories(), locations);
      if (locations.empty()) return false;
      return RefreshGalleryNode(locations[m_locationCounter++ % locations.size()]);
    }
  }
}

bool CGalleryMultiproc::Wait(bool changed) {
  const int periods = changed ? kGalleryPollPeriodsAfterChange : kGalleryPollPeriods;
  for (int i = 0; i < periods; ++i) {
    if (IsCancelled()) return false;
    if (m_services.sleep)
      m_services.sleep(kGalleryPollPeriodSeconds);
    else
      SleepSeconds(kGalleryPollPeriodSeconds);
  }
  // Tested once more for a cancel that came during the last sleep.
  return !IsCancelled();
}

HRESULT CGalleryMultiproc::Run() {
  SetIdlePriority();
  // A round is four passes, about a minute at 15 seconds each, and visits one collection. With
  // three collections each is looked at about every three minutes.
  for (int step = 0; !IsCancelled(); step = (step + 1) % 4) {
    bool changed = false;
    {
      const CGalleryLockHolder lock;
      // Getting the lock can take a while, so the cancel request is tested again before any work.
      // The lock's scope ends before the wait.
      if (IsCancelled()) break;
      changed = RunStep(step);
    }
    if (!Wait(changed)) break;
  }
  return E_ABORT;
}
