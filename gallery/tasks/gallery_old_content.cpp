// The earlier-version content task; see gallery_old_content.h.
#include "gallery/tasks/gallery_old_content.h"

#include <new>

#include "core/files/file_system.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/tasks/gallery_interface.h"

// Turns an earlier collection into an installed one. Run reads its manifest, gathers all top
// folders under one new folder, writes the file back, then adds the manifest to the installed
// list, saves a collection record and tells the observers. The steps up to the write are linked by
// hr, and anything but S_OK ends the task before the installed list or the records are touched.
CGalleryOldPagoraContent::CGalleryOldPagoraContent(CFolderPath folder)
    : CGalleryObject{nullptr, kGalleryOldContentNode}, m_folder(std::move(folder)) {}

CGalleryOldPagoraContent::~CGalleryOldPagoraContent() {
  // The task uses this object's members, so it is told to stop and waited for before they are
  // destroyed.
  Cancel();
  WaitWithMessageLoop();
}

HRESULT CGalleryOldPagoraContent::OnProgress(double fraction) {
  m_progress.store(float(fraction));
  // Run passes this object to Open as its observer, so the failure code is how a cancel reaches a
  // read in progress.
  return IsCancelled() ? E_FAIL : S_OK;
}

namespace {

// The top folders of every organization under the new folder, in one organization.
HRESULT Regroup(CGalleryManifest* manifest, CGalleryFolder* gathering) {
  CGalleryOrganizationList* organizations = manifest->GetOrganizations();
  // Needs at least one organization; Run turns a manifest without any away with S_FALSE.
  CGalleryOrganization* first = organizations->GetAt(0);
  gathering->SetOrganization(first);
  for (uint32_t i = 0; i < organizations->GetCount(); ++i) {
    CGalleryFolderList* tops = organizations->GetAt(i)->GetFolders();
    for (uint32_t j = 0; j < tops->GetCount(); ++j) {
      CGalleryFolder* folder = tops->GetAt(j);
      folder->SetParent(gathering);
      folder->SetOrganizationRecursive(first);
      if (const HRESULT hr = gathering->GetSubfolders()->Add(folder); FAILED(hr)) return hr;
    }
    // Emptied only after all its folders have been added to the new one. For the first
    // organization this also makes room for the gathering folder, its only top folder in the end.
    tops->RemoveAll();
  }
  // Runs from the last index down to 1, so removals do not shift those still to come: with three
  // organizations 2 and 1 go, and 0 stays. With one, nothing is removed.
  for (uint32_t i = organizations->GetCount(); i-- > 1;) {
    CGalleryOrganization* organization = organizations->GetAt(i);
    organizations->RemoveAt(i);
    ReleaseGalleryOrganization(&organization);
  }
  return first->GetFolders()->Add(gathering);
}

}  // namespace

HRESULT CGalleryOldPagoraContent::Run() {
  SetIdlePriority();
  const CFilePath file = m_folder.Combine(QString::fromUtf16(kGalleryManifestFileName));
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = CreateGalleryManifest(&manifest);
  if (FAILED(hr)) return hr;
  // The earlier collection's own tree is what gets regrouped.
  hr = manifest->Open(file, this, false);
  // S_FALSE skips every step below and is returned after the manifest is released.
  if (hr == S_OK && manifest->GetOrganizations()->GetCount() == 0) hr = S_FALSE;
  CGalleryFolder* gathering = nullptr;
  if (hr == S_OK) hr = CreateGalleryFolder(&gathering);
  if (hr == S_OK) {
    const QString identifier = MakeUniqueGalleryIdentifier(QStringLiteral("activity"));
    hr = gathering->metadata->SetIdentifier(identifier.toStdU16String().c_str());
    if (SUCCEEDED(hr)) hr = gathering->metadata->title->SetText(GetGalleryLanguage(), kEarlierContentTitle);
    if (SUCCEEDED(hr))
      hr = Regroup(manifest, gathering);
    else
      ReleaseGalleryFolder(&gathering);
  }
  if (hr == S_OK) hr = manifest->WriteFile(file, true);
  if (hr != S_OK) {
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  {
    // Until now only this task knew the manifest, so the lock is needed just for the shared list.
    // If adding fails the manifest is released, yet the record is still saved and the observers
    // get an empty list.
    const CGalleryLockHolder lock;
    CGalleryManifestList* installed = GetInstalledManifestList();
    if (!installed || FAILED(installed->Add(manifest))) ReleaseGalleryManifest(&manifest);
  }
  CGalleryRepositoryInfo record;
  record.category = QString::fromUtf16(kTeamContentCategory);
  record.name = NewGuidString();
  record.imsManifestXml = file.ToString();
  record.enabled = true;
  record.Save();
  DeleteFolderContents(CFolderPath(m_folder.Combine(QStringLiteral("Thumbnails"))));
  // Set before the notification, so an observer that asks already finds the task done.
  m_done.store(true);
  NotifyGalleryObservers(kGalleryEventNodesAdded, manifest ? CGalleryNodeList{manifest} : CGalleryNodeList{});
  return S_OK;
}

HRESULT CreateGalleryOldPagoraContent(const CFolderPath& folder, CGalleryOldPagoraContent** out) {
  // A pointer that already holds an object is refused, so that object is not lost by overwriting.
  if (!out || *out) return E_INVALIDARG;
  *out = new (std::nothrow) CGalleryOldPagoraContent(folder);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateGalleryOldPagoraContent(CGalleryOldPagoraContent** out) {
  return CreateGalleryOldPagoraContent(GetEarlierContentFolder(), out);
}

void ReleaseGalleryOldPagoraContent(CGalleryOldPagoraContent** content) {
  if (!content) return;
  // Deleting waits for a running task through the destructor, so this call can take a while.
  delete *content;
  *content = nullptr;
}
