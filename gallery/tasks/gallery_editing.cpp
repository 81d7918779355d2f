// The gallery's editing operations; see gallery_editing.h.
#include "gallery/tasks/gallery_editing.h"

#include <algorithm>
#include <set>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_collection_builder.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_time.h"
#include "gallery/tasks/gallery_initialize_thread.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery/tasks/gallery_state.h"

namespace {

// Changes the gallery's in-memory tree of organizations, folders and items, and keeps the
// collection files and the package files on disk in step with it. Adding, copying and deleting
// follow one course: take the lock, test that the collection's file is unchanged, edit the node
// lists, save the manifest, and tell observers after the lock is gone. Deleting then continues
// under a second lock to remove files and free nodes. Exporting borrows the selected nodes in a
// temporary tree, and changing My Content swaps in a whole new manifest.
CGalleryItem* AsItem(CGalleryObject* node) {
  return CGalleryObject::GetType(node) == kGalleryItemNode ? static_cast<CGalleryItem*>(node) : nullptr;
}
CGalleryFolder* AsFolder(CGalleryObject* node) {
  return CGalleryObject::GetType(node) == kGalleryFolderNode ? static_cast<CGalleryFolder*>(node) : nullptr;
}

// The list that holds the folder: the parent's subfolders, or the organization's own list for a
// top folder. Null when it has neither, which RemoveFrom accepts.
CGalleryFolderList* SiblingsOf(CGalleryFolder* folder) {
  if (folder->GetParent()) return folder->GetParent()->GetSubfolders();
  return folder->GetOrganization() ? folder->GetOrganization()->GetFolders() : nullptr;
}

// Only unlists the item; the node itself lives on, and the caller frees it or lists it elsewhere.
// Contains is asked first because the index is cast to unsigned, where a negative one would become
// a huge position.
void RemoveFrom(CGalleryItemList* list, CGalleryItem* item) {
  if (list && list->Contains(item)) list->RemoveAt(uint32_t(list->IndexOf(item)));
}
void RemoveFrom(CGalleryFolderList* list, CGalleryFolder* folder) {
  if (list && list->Contains(folder)) list->RemoveAt(uint32_t(list->IndexOf(folder)));
}

// Creation time and version both come from the present moment, the version as formatted text. The
// version is left unset when the creation time fails.
HRESULT SetNewNodeDates(CGalleryMetadata* metadata) {
  HRESULT hr = metadata->SetCreationTime(GetGalleryTime());
  if (SUCCEEDED(hr)) hr = metadata->SetVersion(FormatCurrentGalleryTime(false).c_str());
  return hr;
}

// The parent's identifier extended by a part. Callers that copy pass something distinct as the
// part: the unique file name for an item, a new GUID for a folder.
std::u16string ChildIdentifier(const CGalleryObject* parent, const QString& part) {
  return MakeChildGalleryIdentifier(GalleryTextToQString(CGalleryObject::GetIdentifier(parent)), part).toStdU16String();
}

}  // namespace

// Callers run this before their first change, so that an E_ABORT from here means the tree in
// memory is still as it was.
HRESULT TestWritableGalleryCollection(const CGalleryObject* node) {
  const CGalleryManifest* manifest = CGalleryObject::GetManifest(node);
  return manifest && manifest->IsUpToDate() ? S_OK : E_ABORT;
}

HRESULT AddNewGalleryFolder(CGalleryObject* parent, CGalleryFolder** out) {
  if (out) *out = nullptr;
  const int32_t type = CGalleryObject::GetType(parent);
  if (!parent || (type != kGalleryFolderNode && type != kGalleryOrganizationNode)) return E_FAIL;
  // Declared outside the locked block because the notification after it still needs the folder.
  CGalleryFolder* folder = nullptr;
  {
    const CGalleryLockHolder lock;
    if (TestWritableGalleryCollection(parent) != S_OK) return E_ABORT;
    HRESULT hr = CreateGalleryFolder(&folder);
    if (FAILED(hr)) return hr;
    hr = folder->metadata->SetIdentifier(ChildIdentifier(parent, QString()).c_str());
    if (SUCCEEDED(hr)) hr = SetNewNodeDates(folder->metadata);
    // The parent links are set even if an earlier step failed: the cleanup below finds the list to
    // search through them.
    if (type == kGalleryFolderNode) {
      auto* parentFolder = static_cast<CGalleryFolder*>(parent);
      folder->SetParent(parentFolder);
      folder->SetOrganization(parentFolder->GetOrganization());
      if (SUCCEEDED(hr)) hr = parentFolder->GetSubfolders()->Add(folder);
    } else {
      folder->SetOrganization(static_cast<CGalleryOrganization*>(parent));
      if (SUCCEEDED(hr)) hr = folder->GetOrganization()->GetFolders()->Add(folder);
    }
    if (SUCCEEDED(hr)) hr = CGalleryObject::GetManifest(parent)->Save();
    // Serves a failure at any step: RemoveFrom does nothing if the folder was never listed.
    // Unlisting comes before the release, so the list keeps no pointer to a freed folder.
    if (FAILED(hr)) {
      // Not saved (another program's newer file, say): the folder goes again.
      RemoveFrom(SiblingsOf(folder), folder);
      ReleaseGalleryFolder(&folder);
      return hr;
    }
  }
  NotifyGalleryObservers(kGalleryEventNodesAdded, {folder});
  if (out) *out = folder;
  return S_OK;
}

// Copies the package file first, then builds a node for it. It neither takes the lock nor saves
// the manifest; CopyGalleryObjects does both around it.
HRESULT CopyGalleryItem(CGalleryItem* source, CGalleryFolder* target, CGalleryNodeList* out) {
  const CGalleryManifest* manifest = target ? target->GetManifest() : nullptr;
  if (!source || !manifest || !source->HasUsableFilePath()) return E_FAIL;
  const CFilePath from = source->GetFilePath();
  // The copy lies directly in the folder of the target's manifest, however deep the target folder
  // is in the tree. That is why the bare file name can serve as the href below.
  const CFilePath to = manifest->GetFolder().MakeUniqueFilePath(from.GetTitle(), from.GetExtension());
  if (!CopyFilePath(from, to, true)) return E_FAIL;
  CGalleryItem* item = nullptr;
  HRESULT hr = CreateGalleryItem(&item);
  if (FAILED(hr)) return hr;
  item->SetFolder(target);
  if (FAILED(hr = target->GetItems()->Add(item))) {
    ReleaseGalleryItem(&item);
    DeleteFileForced(to);
    return hr;
  }
  const std::u16string href = to.GetName().toStdU16String();
  // The source's metadata is copied before the identifier is set, so that the new identifier
  // replaces whatever came with the copy. The metadata file is written last, when the identifier
  // is final.
  hr = source->metadata->CopyTo(item->metadata);
  if (SUCCEEDED(hr)) hr = item->SetHref(href.c_str());
  if (SUCCEEDED(hr))
    hr = item->metadata->SetIdentifier(ChildIdentifier(target, QString::fromStdU16String(href)).c_str());
  if (SUCCEEDED(hr)) hr = item->metadata->WriteMetadataFile(to, false);
  // From here the item is listed, so undoing takes three steps: unlist it, free it, and delete the
  // copied file.
  if (FAILED(hr)) {
    RemoveFrom(target->GetItems(), item);
    ReleaseGalleryItem(&item);
    DeleteFileForced(to);
    return hr;
  }
  if (out) out->push_back(item);
  return S_OK;
}

// Recreates the folder under the target, then fills it by calling CopyGalleryItem and itself with
// the new folder as target. The nested calls pass null for out, so the caller receives only the
// top folder. A failure further down ends the copy but leaves the new folder listed with what it
// has received so far.
HRESULT CopyGalleryFolder(CGalleryFolder* source, CGalleryFolder* target, CGalleryNodeList* out) {
  if (!source || !target) return E_FAIL;
  CGalleryFolder* folder = nullptr;
  HRESULT hr = CreateGalleryFolder(&folder);
  if (FAILED(hr)) return hr;
  // Needed before any content is copied: CopyGalleryItem asks the new folder for its manifest and
  // fails with E_FAIL if there is none.
  folder->SetParent(target);
  folder->SetOrganization(target->GetOrganization());
  hr = source->metadata->CopyTo(folder->metadata);
  if (SUCCEEDED(hr)) hr = folder->metadata->SetIdentifier(ChildIdentifier(target, NewGuidString()).c_str());
  if (SUCCEEDED(hr)) hr = target->GetSubfolders()->Add(folder);
  if (FAILED(hr)) {
    ReleaseGalleryFolder(&folder);
    return hr;
  }
  if (out) out->push_back(folder);
  // The lists are read by index: a copy into its own subtree must not meet its own new nodes.
  const uint32_t items = source->GetItems()->GetCount(), subfolders = source->GetSubfolders()->GetCount();
  for (uint32_t i = 0; i < items && SUCCEEDED(hr); ++i)
    hr = CopyGalleryItem(source->GetItems()->GetAt(i), folder, nullptr);
  for (uint32_t i = 0; i < subfolders && SUCCEEDED(hr); ++i)
    hr = CopyGalleryFolder(source->GetSubfolders()->GetAt(i), folder, nullptr);
  return hr;
}

HRESULT CopyGalleryObjects(const CGalleryNodeList& nodes, CGalleryFolder* target, CGalleryNodeList* out) {
  if (!target || !out) return E_INVALIDARG;
  const CGalleryLockHolder lock;
  // Testing the target alone is enough: moved nodes come from the same organization, and copied
  // ones leave their source collection unchanged.
  if (TestWritableGalleryCollection(target) != S_OK) return E_ABORT;
  // The caller's list may already hold nodes, so success is judged by growth. With 2 nodes before
  // and 3 given of which one is refused, out ends at 4 and the answer is S_OK; if all are refused
  // it stays at 2 and the answer is S_FALSE.
  const size_t before = out->size();
  for (CGalleryObject* node : nodes) {
    if (CGalleryItem* item = AsItem(node)) {
      // Within one organization the node itself moves and its package file stays where it is. An
      // item without a folder belongs to no list and is copied instead.
      if (item->GetFolder() && item->GetOrganization() == target->GetOrganization()) {
        RemoveFrom(item->GetFolder()->GetItems(), item);
        item->SetFolder(target);
        if (SUCCEEDED(target->GetItems()->Add(item))) out->push_back(item);
      } else {
        CopyGalleryItem(item, target, out);
      }
    } else if (CGalleryFolder* folder = AsFolder(node)) {
      if (folder->GetOrganization() == target->GetOrganization()) {
        // A folder that may not go there is passed over, and the remaining nodes are still
        // handled. The test must precede the unlisting, or a refused folder would be lost from the
        // tree.
        if (!CanMoveGalleryNode(folder, target)) continue;
        RemoveFrom(SiblingsOf(folder), folder);
        folder->SetParent(target);
        folder->SetOrganizationRecursive(target->GetOrganization());
        if (SUCCEEDED(target->GetSubfolders()->Add(folder))) out->push_back(folder);
      } else {
        CopyGalleryFolder(folder, target, out);
      }
    }
  }
  // A collection that could not be saved is reported: the change polling reads it again.
  if (const HRESULT saved = target->GetManifest()->Save(); FAILED(saved)) return saved;
  return out->size() > before ? S_OK : S_FALSE;
}

HRESULT CopyGalleryObjectsAndNotify(const CGalleryNodeList& nodes, CGalleryFolder* target) {
  CGalleryNodeList copied;
  const HRESULT hr = CopyGalleryObjects(nodes, target, &copied);
  // Compared with S_OK rather than tested with SUCCEEDED, because S_FALSE also counts as success
  // but means that nothing arrived.
  if (hr == S_OK) NotifyGalleryObservers(kGalleryEventNodesAdded, copied);
  return hr;
}

namespace {

void CollectItemFiles(const CGalleryFolderList* folders, std::set<QString>& files) {
  for (uint32_t i = 0; folders && i < folders->GetCount(); ++i) {
    const CGalleryFolder* folder = folders->GetAt(i);
    for (uint32_t j = 0; j < folder->GetItems()->GetCount(); ++j) {
      const CGalleryItem* item = folder->GetItems()->GetAt(j);
      if (item->HasUsableFilePath()) files.insert(item->GetFilePath().ToString());
    }
    CollectItemFiles(folder->GetSubfolders(), files);
  }
}

// Every file an item of the gallery (or of one of the given collections) still names.
std::set<QString> FilesStillNamed(const std::vector<CGalleryManifest*>& extra) {
  std::vector<CGalleryManifest*> manifests;
  GetAllGalleryManifests(manifests);
  // A collection present in both lists is merely walked twice, since the paths go into a set.
  manifests.insert(manifests.end(), extra.begin(), extra.end());
  std::set<QString> files;
  for (const CGalleryManifest* manifest : manifests) {
    for (uint32_t i = 0; i < manifest->GetOrganizations()->GetCount(); ++i)
      CollectItemFiles(manifest->GetOrganizations()->GetAt(i)->GetFolders(), files);
  }
  return files;
}

void CollectSubtreeItems(CGalleryFolder* folder, std::vector<CGalleryItem*>& items) {
  for (uint32_t i = 0; i < folder->GetItems()->GetCount(); ++i) items.push_back(folder->GetItems()->GetAt(i));
  for (uint32_t i = 0; i < folder->GetSubfolders()->GetCount(); ++i)
    CollectSubtreeItems(folder->GetSubfolders()->GetAt(i), items);
}

// Whether the deletion takes away a node the search results list.
bool TouchesSearchResults(const CGalleryNodeList& nodes) {
  const CGallerySearchResults* search = GetSearchResults();
  // An unfinished search has no settled results to compare, so it is left alone.
  if (!search || !search->IsComplete()) return false;
  for (CGalleryObject* result : search->GetResults()) {
    // Starts with the result itself, so both deleting a listed node and deleting a folder above it
    // count as a hit.
    CGalleryNodeList ancestors{result};
    AddGalleryAncestors(result, ancestors);
    for (CGalleryObject* node : nodes)
      if (std::find(ancestors.begin(), ancestors.end(), node) != ancestors.end()) return true;
  }
  return false;
}

}  // namespace

HRESULT DeleteGalleryObjects(const CGalleryNodeList& given, const CGalleryEditServices& services) {
  CGalleryNodeList nodes;
  // Nodes of other kinds, such as organizations, are dropped silently; the rest of the routine
  // relies on each node being an item or a folder.
  for (CGalleryObject* node : given)
    if (AsItem(node) || AsFolder(node)) nodes.push_back(node);
  std::vector<CGalleryManifest*> manifests;
  std::set<CGalleryManifest*> unsaved;
  HRESULT result = S_OK;
  bool searchReset = false;
  {
    const CGalleryLockHolder lock;
    // A separate pass over all nodes, so that one changed collection refuses the whole deletion
    // before the first node is unlisted.
    for (CGalleryObject* node : nodes)
      if (TestWritableGalleryCollection(node) != S_OK) return E_ABORT;
    for (CGalleryObject* node : nodes) {
      CGalleryManifest* manifest = CGalleryObject::GetManifest(node);
      if (CGalleryItem* item = AsItem(node))
        RemoveFrom(item->GetFolder() ? item->GetFolder()->GetItems() : nullptr, item);
      else
        RemoveFrom(SiblingsOf(AsFolder(node)), AsFolder(node));
      // Marks the collection for the save below, which skips unmodified ones. Each manifest is
      // collected once, so ten nodes of one collection cause one save.
      manifest->SetModified(true);
      if (std::find(manifests.begin(), manifests.end(), manifest) == manifests.end()) manifests.push_back(manifest);
    }
    for (CGalleryManifest* manifest : manifests)
      if (const HRESULT saved = manifest->IsModified() ? manifest->Save() : S_OK; FAILED(saved)) {
        // The files stay with the collection on disk, which still lists them.
        unsaved.insert(manifest);
        // The first failure is the one returned; the other collections are still saved.
        if (result == S_OK) result = saved;
      }
    if ((searchReset = TouchesSearchResults(nodes))) {
      ResetGallerySearchResults();
      // Observers must hear that the search results changed too, so that node leads the list. It
      // is taken out again after the notification, because the freeing loop must not treat it as a
      // deleted node.
      nodes.insert(nodes.begin(), static_cast<CGalleryObject*>(GetSearchResults()));
    }
  }
  // The nodes are already unlisted but not yet freed, so observers can still read them while
  // letting go of them.
  NotifyGalleryObservers(kGalleryEventNodesRemoved, nodes);
  if (searchReset) nodes.erase(nodes.begin());

  const CGalleryLockHolder lock;
  // Gathered after the unlisting and under the new lock, so the deleted nodes' own references no
  // longer count, while anything that observers changed meanwhile does.
  const std::set<QString> named = FilesStillNamed(manifests);
  std::set<QString> deleted;
  for (CGalleryObject* node : nodes) {
    CGalleryManifest* manifest = CGalleryObject::GetManifest(node);
    const bool keepFiles = unsaved.count(manifest) != 0;
    std::vector<CGalleryItem*> items;
    if (CGalleryItem* item = AsItem(node))
      items.push_back(item);
    else
      CollectSubtreeItems(AsFolder(node), items);
    for (CGalleryItem* item : items) {
      if (keepFiles || !item->HasUsableFilePath()) continue;
      const CFilePath file = item->GetFilePath();
      // If two deleted items name one file, the first insert succeeds and the file goes, and the
      // second is skipped. If a remaining item names it as well, the file stays.
      if (named.count(file.ToString()) || !deleted.insert(file.ToString()).second) continue;
      if (services.forgetThumbnail) services.forgetThumbnail(item);
      DeleteFileForced(file);
    }
    // Freed only after the file loop, which reads paths from these items.
    if (CGalleryItem* item = AsItem(node)) {
      ReleaseGalleryItem(&item);
    } else {
      CGalleryFolder* folder = AsFolder(node);
      folder->GetItems()->ReleaseAll();
      folder->GetSubfolders()->ReleaseAll();
      ReleaseGalleryFolder(&folder);
    }
  }
  return result;
}

bool CanMoveGalleryNode(const CGalleryObject* node, const CGalleryObject* target) {
  if (!node || !target || node == target) return false;
  const CGalleryFolder* targetFolder =
      CGalleryObject::GetType(target) == kGalleryFolderNode ? static_cast<const CGalleryFolder*>(target) : nullptr;
  // Only the folder that already holds the item is refused. For a target that is not a folder,
  // targetFolder is null.
  if (CGalleryObject::GetType(node) == kGalleryItemNode)
    return static_cast<const CGalleryItem*>(node)->GetFolder() != targetFolder;
  if (CGalleryObject::GetType(node) != kGalleryFolderNode) return true;
  const auto* folder = static_cast<const CGalleryFolder*>(node);
  // The parent is checked for null first: a top folder has none, and null would otherwise match
  // the null targetFolder of an organization.
  if (folder->GetParent() && folder->GetParent() == targetFolder) return false;
  // Climbs from the target to the top. With A holding B and B holding C, moving A onto C visits C,
  // B and then A, and is refused.
  for (const CGalleryFolder* up = targetFolder; up; up = up->GetParent())
    if (up == folder) return false;
  return true;
}

namespace {

// The temporary nodes of an export only list the selected nodes: they are emptied before they go.
struct CExportNodes {
  // Each pointer stays null until its node is created, so the destructor also handles an export
  // that stopped halfway.
  CGalleryManifest* manifest = nullptr;
  CGalleryOrganization* organization = nullptr;
  CGalleryFolder* folder = nullptr;
  ~CExportNodes() {
    if (folder) {
      // RemoveAll drops the pointers without freeing the nodes, which still belong to the gallery;
      // ReleaseAll here would destroy the user's selection.
      folder->GetItems()->RemoveAll();
      folder->GetSubfolders()->RemoveAll();
      ReleaseGalleryFolder(&folder);
    }
    if (organization) {
      organization->GetFolders()->RemoveAll();
      ReleaseGalleryOrganization(&organization);
    }
    if (manifest) {
      manifest->GetOrganizations()->RemoveAll();
      ReleaseGalleryManifest(&manifest);
    }
  }
};

HRESULT DescribeExportNode(CGalleryObject* node, const QString& kind) {
  HRESULT hr = node->metadata->SetIdentifier(MakeUniqueGalleryIdentifier(kind).toStdU16String().c_str());
  return SUCCEEDED(hr) ? SetNewNodeDates(node->metadata) : hr;
}

}  // namespace

// Wraps the selection in as many temporary levels as it lacks. A single manifest is written as it
// is, a single organization gets a manifest, a single folder also an organization, and a lone item
// or several nodes also a folder.
HRESULT ExportGalleryNodes(const CGalleryNodeList& nodes, const CFilePath& path) {
  if (nodes.empty()) return E_FAIL;
  const bool single = nodes.size() == 1;
  const int32_t type = CGalleryObject::GetType(nodes[0]);
  if (single && type == kGalleryManifestNode) return static_cast<CGalleryManifest*>(nodes[0])->WriteFile(path, false);
  CExportNodes temporary;
  HRESULT hr = CreateGalleryManifest(&temporary.manifest);
  if (SUCCEEDED(hr)) hr = DescribeExportNode(temporary.manifest, QStringLiteral("manifest"));
  if (FAILED(hr)) return hr;
  if (single && type == kGalleryOrganizationNode) {
    if (FAILED(hr = temporary.manifest->GetOrganizations()->Add(static_cast<CGalleryOrganization*>(nodes[0]))))
      return hr;
    return temporary.manifest->WriteFile(path, false);
  }
  if (FAILED(hr = CreateGalleryOrganization(&temporary.organization))) return hr;
  temporary.organization->SetManifest(temporary.manifest);
  if (FAILED(hr = DescribeExportNode(temporary.organization, QStringLiteral("organization")))) return hr;
  if (single && type == kGalleryFolderNode) {
    if (FAILED(hr = temporary.organization->GetFolders()->Add(AsFolder(nodes[0])))) return hr;
  } else {
    if (FAILED(hr = CreateGalleryFolder(&temporary.folder))) return hr;
    temporary.folder->SetOrganization(temporary.organization);
    if (FAILED(hr = DescribeExportNode(temporary.folder, QStringLiteral("activity")))) return hr;
    // Nodes that are neither item nor folder match no branch and are left out of the file, with hr
    // still a success.
    for (CGalleryObject* node : nodes) {
      if (CGalleryItem* item = AsItem(node))
        hr = temporary.folder->GetItems()->Add(item);
      else if (CGalleryFolder* folder = AsFolder(node))
        hr = temporary.folder->GetSubfolders()->Add(folder);
      if (FAILED(hr)) return hr;
    }
    if (FAILED(hr = temporary.organization->GetFolders()->Add(temporary.folder))) return hr;
  }
  // Listed by the temporary manifest from here: the destructor empties it first.
  if (FAILED(hr = temporary.manifest->GetOrganizations()->Add(temporary.organization))) return hr;
  return temporary.manifest->WriteFile(path, false);
}

HRESULT SetMyContentLocation(const CFolderPath& folder) {
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = CreateGalleryManifest(&manifest);
  if (FAILED(hr)) return hr;
  const CFilePath file = folder.Combine(QString::fromUtf16(kGalleryManifestFileName));
  if (FileExists(file)) {
    hr = manifest->Open(file, nullptr, true);
  } else {
    CreateFolderTree(folder);
    manifest->SetUnpacked(false);
    hr = manifest->SetPath(file.ToString().toStdU16String().c_str());
    if (SUCCEEDED(hr)) hr = manifest->metadata->SetIdentifier(kMyContentManifestId);
  }
  // Finds or creates the fixed nodes, so an opened collection that lacks them gains them. After an
  // earlier failure both pointers stay null, and the first error is kept instead of E_OUTOFMEMORY.
  CGalleryOrganization* organization = SUCCEEDED(hr) ? FindOrMakeMyContentOrganization(manifest) : nullptr;
  CGalleryFolder* root = organization ? FindOrMakeMyContentFolder(organization) : nullptr;
  if (SUCCEEDED(hr) && !root) hr = E_OUTOFMEMORY;
  // Marked as modified so that an existing collection is saved as well. The save comes before the
  // switch: if the folder cannot be written, the setting and the current My Content remain as they
  // were.
  if (SUCCEEDED(hr)) manifest->SetModified(true), hr = manifest->Save();
  if (FAILED(hr)) {
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  CGalleryManifest* previous = nullptr;
  {
    const CGalleryLockHolder lock;
    SetSettingString(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kDefaultManifestValue),
                     file.ToString());
    // The setting, the state and the fixed nodes change under one lock, so no other holder of the
    // lock sees the new manifest with the old nodes.
    previous = GalleryState().myContent;
    GalleryState().myContent = manifest;
    SetMyContentNodes(organization, root);
  }
  NotifyGalleryObservers(kGalleryEventNodeChanged, {root});
  const CGalleryLockHolder lock;
  // The old collection is freed only after observers were told of the new root, giving them the
  // chance to leave its nodes first.
  if (previous) ReleaseGalleryManifest(&previous);
  return S_OK;
}
