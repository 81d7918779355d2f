// The browse task.
#include "gallery/tasks/gallery_browse_thread.h"

#include <algorithm>

#include "core/files/path.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"

namespace {

// The name of the folder that holds the manifest file.
std::u16string ManifestFolderName(const CGalleryManifest* manifest) {
  const CFilePath file(GalleryTextToQString(manifest->GetPath()));
  return CFilePath(file.GetFolder().ToString()).GetName().toStdU16String();
}

}  // namespace

CGalleryBrowseThread::CGalleryBrowseThread(CGalleryObject* node, bool notify, CGalleryBrowseServices services)
    : m_services(std::move(services)), m_node(node), m_notify(notify) {}

CGalleryBrowseThread::~CGalleryBrowseThread() {
  // The cancel comes first so that the collecting loops stop at their next check; the wait then
  // keeps the members alive until Run, which reads and writes them, has ended.
  Cancel();
  WaitWithMessageLoop();
}

void CGalleryBrowseThread::Reset() {
  // Done goes back to false before the title and results are emptied, so a caller that checks
  // IsDone first does not take the emptied list for a finished browse. The services and the notify
  // flag keep their values.
  m_done.store(false);
  m_title.clear();
  m_node = nullptr;
  m_results.clear();
}

void CGalleryBrowseThread::CollectFolder(CGalleryFolder* folder) {
  // Without chunking, items are appended in iteration order, a folder's own before those of its
  // subfolders; sorting and removing duplicates waits for the single pass in Run.
  if (!m_services.browseChunking) {
    auto items = GetGalleryListIterator(folder->GetItems());
    while (items.Next() && !IsCancelled()) m_results.push_back(items.Current());
    auto subfolders = GetGalleryListIterator(folder->GetSubfolders());
    while (subfolders.Next() && !IsCancelled()) CollectFolder(subfolders.Current());
    return;
  }
  // Each folder's items sorted on their own, without a sort of the whole.
  CGalleryNodeList items;
  auto itemIt = GetGalleryListIterator(folder->GetItems());
  while (itemIt.Next()) items.push_back(itemIt.Current());
  // With chunking, Run skips its final sort, so this is the one sort these items get, and they are
  // not compared with items of another folder.
  SortUniqueGalleryNodes(items, nullptr);
  m_results.insert(m_results.end(), items.begin(), items.end());
  CGalleryNodeList subfolders;
  auto folderIt = GetGalleryListIterator(folder->GetSubfolders());
  while (folderIt.Next()) subfolders.push_back(folderIt.Current());
  // Subfolders are sorted before the descent because their order here fixes the order of their
  // blocks of items in the results.
  SortUniqueGalleryNodes(subfolders, nullptr);
  for (CGalleryObject* sub : subfolders) {
    if (IsCancelled()) return;
    CollectFolder(static_cast<CGalleryFolder*>(sub));
  }
}

void CGalleryBrowseThread::Collect(CGalleryFolder* folder) {
  const std::vector<CGalleryManifest*> standard =
      m_services.standardManifests ? m_services.standardManifests() : std::vector<CGalleryManifest*>{};
  // A folder outside the standard manifests, or a missing standardManifests callback (which leaves
  // the list empty), yields just the folder's own subtree.
  if (std::find(standard.begin(), standard.end(), folder->GetManifest()) == standard.end()) {
    CollectFolder(folder);
    return;
  }
  for (CGalleryManifest* manifest : standard) {
    if (IsCancelled()) return;
    // The folder's own manifest is answered without the callback. Another manifest without a
    // matching folder, or without a callback to find one, gives null and adds nothing.
    CGalleryFolder* same = manifest == folder->GetManifest() ? folder
                           : m_services.sameFolderIn         ? m_services.sameFolderIn(manifest, folder)
                                                             : nullptr;
    if (same) CollectFolder(same);
  }
}

HRESULT CGalleryBrowseThread::Run() {
  const int type = CGalleryObject::GetType(m_node);
  if (!m_node || type == kGalleryOnlineResourcesNode || type == kGallerySearchResultsNode) return E_INVALIDARG;
  {
    CGalleryLockHolder lock;
    auto topFolders = [this](CGalleryOrganization* organization) {
      auto folders = GetGalleryListIterator(organization->folders);
      while (folders.Next() && !IsCancelled()) CollectFolder(folders.Current());
    };
    try {
      // Other accepted node types match no branch: they end with an empty result list and their
      // display name as title.
      if (type == kGalleryManifestNode) {
        auto organizations = GetGalleryListIterator(static_cast<CGalleryManifest*>(m_node)->GetOrganizations());
        while (organizations.Next() && !IsCancelled()) topFolders(organizations.Current());
      } else if (type == kGalleryOrganizationNode) {
        topFolders(static_cast<CGalleryOrganization*>(m_node));
      } else if (type == kGalleryFolderNode) {
        Collect(static_cast<CGalleryFolder*>(m_node));
      }
    } catch (...) {
      return E_ABORT;  // the lock holder releases the lock
    }
    if (!m_services.browseChunking && !IsCancelled()) SortUniqueGalleryNodes(m_results, nullptr);
    // The isShown callback, when given, decides alone. Otherwise a node without metadata stays,
    // and one with metadata must pass both tests.
    std::erase_if(m_results, [this](const CGalleryObject* node) {
      if (m_services.isShown) return !m_services.isShown(node);
      const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
      return metadata && (!metadata->IsShownInLanguage() || !metadata->MeetsGalleryRequirements());
    });
    m_title = type == kGalleryManifestNode ? ManifestFolderName(static_cast<CGalleryManifest*>(m_node))
                                           : GetNodeDisplayName(m_node);
    m_done.store(true);
  }
  if (IsCancelled()) return E_ABORT;
  if (m_notify) NotifyGalleryObservers(kGalleryEventBrowseFinished, {});
  return S_OK;
}
