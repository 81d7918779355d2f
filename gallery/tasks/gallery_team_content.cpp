// The model's side of the repository records; see gallery_team_content.h.
#include "gallery/tasks/gallery_team_content.h"

#include "gallery/store/gallery_collection_builder.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_interface.h"

// Ties collections on disk to the gallery model and to the settings and records that list them.
// Adding and exporting build or open an object, put it in a model list under the gallery lock and
// notify the observers once the lock is released; removal takes a location out the same way and
// frees it last. FindManifestForIdentifier goes the other way, from an identifier's host through
// the saved records to a listed collection, with My Content as the fallback.
CGalleryManifest* FindManifestForIdentifier(const QString& identifier) {
  QString host;
  if (GetIdentifierHost(identifier, &host) == S_OK) {
    CGalleryRepositoryArray records;
    ReadGalleryRepositories(QString::fromUtf16(kTeamContentCategory), records);
    const int index = FindGalleryRepositoryByName(records, host);
    const CGalleryManifestList* installed = GetInstalledManifestList();
    if (index >= 0 && installed) {
      // Both sides are normalized, so different spellings of one path that normalize alike still
      // match.
      const QString key = NormalizeGalleryFilePath(CFilePath(records[size_t(index)].imsManifestXml));
      for (uint32_t i = 0; i < installed->GetCount(); ++i)
        if (NormalizeGalleryFilePath(GalleryTextToPath(installed->GetAt(i)->GetPath())) == key)
          return installed->GetAt(i);
    }
  }
  return GetMyContentManifest();
}

// The setting is written before the folder is scanned, so the folder stays in it even when the
// scan or the list fails.
HRESULT AddTeamContentFolder(const CFolderPath& folder) {
  QStringList parts = ReadTeamContentSetting();
  parts.append(folder.ToString());
  WriteTeamContentSetting(parts);
  CGalleryContentLocation* location = nullptr;
  HRESULT hr = CreateGalleryContentLocation(folder, &location);
  if (FAILED(hr)) return hr;
  {
    const CGalleryLockHolder lock;
    CGalleryContentLocationList* list = GetTeamContentRepositories();
    hr = list ? list->Add(location) : E_FAIL;
  }
  // The list did not take the location, so it still belongs to this function and is freed here.
  if (FAILED(hr)) {
    location->Clear();
    ReleaseGalleryContentLocation(&location);
    return hr;
  }
  NotifyGalleryObservers(kGalleryEventNodesAdded, {location});
  return S_OK;
}

// Only the first setting entry whose normalized path matches is removed. S_FALSE means the model
// held no such location; the setting may have changed all the same.
HRESULT RemoveTeamContentFolder(const CFolderPath& folder) {
  const QString key = NormalizeGalleryPath(folder);
  QStringList parts = ReadTeamContentSetting();
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (NormalizeGalleryPath(CFolderPath(parts[i])) != key) continue;
    parts.removeAt(i);
    WriteTeamContentSetting(parts);
    break;
  }
  CGalleryContentLocation* location = nullptr;
  {
    const CGalleryLockHolder lock;
    CGalleryContentLocationList* list = GetTeamContentRepositories();
    const int index = list ? list->IndexOfPath(folder) : -1;
    if (index < 0) return S_FALSE;
    location = list->GetAt(uint32_t(index));
    list->RemoveAt(uint32_t(index));
  }
  // The location has left the list but is not yet freed, so observers get a valid pointer.
  NotifyGalleryObservers(kGalleryEventNodesRemoved, {location});
  const CGalleryLockHolder lock;
  location->Clear();
  ReleaseGalleryContentLocation(&location);
  return S_OK;
}

HRESULT ExportGalleryCollection(const CFolderPath& folder, bool create, CGalleryContentLocation* location,
                                bool shared) {
  const CFilePath file = folder.Combine(QString::fromUtf16(kGalleryManifestFileName));
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = S_OK;
  if (create) {
    // The text after the last slash is passed along with the folder: C:/Media/Clips gives Clips.
    hr = MakeGalleryCollectionSkeleton(folder, folder.ToString().section(u'/', -1), &manifest);
    if (SUCCEEDED(hr)) manifest->SetUnpacked(false), hr = manifest->Save();
    if (FAILED(hr)) {
      ReleaseGalleryManifest(&manifest);
      return hr;
    }
  } else {
    if (FAILED(hr = CreateGalleryManifest(&manifest))) return hr;
    // A collection that does not open is registered all the same: the polling retries it.
    manifest->Open(file, nullptr, true);
  }
  {
    const CGalleryLockHolder lock;
    if (location) {
      hr = location->GetManifests()->Add(manifest);
    } else {
      CGalleryManifestList* installed = GetInstalledManifestList();
      if (!installed) {
        hr = E_FAIL;
      } else if (installed->FindByPath(file) >= 0) {
        // Already listed: the manifest just opened is dropped, and the call succeeds with no
        // second record and no event.
        ReleaseGalleryManifest(&manifest);
        return S_OK;
      } else {
        CGalleryRepositoryInfo record;
        record.category = QString::fromUtf16(shared ? kPersonalTeamContentCategory : kTeamContentCategory);
        record.name = NewGuidString();
        record.imsManifestXml = file.ToString();
        record.enabled = true;
        // Saved before the list changes, so a failed save leaves the installed list as it was.
        hr = record.Save();
        if (SUCCEEDED(hr)) hr = installed->Add(manifest);
      }
    }
    // Both branches end here: a manifest that no list took is released and no event is sent.
    if (FAILED(hr)) {
      ReleaseGalleryManifest(&manifest);
      return hr;
    }
  }
  NotifyGalleryObservers(kGalleryEventNodesAdded, {manifest});
  return S_OK;
}
