// Installing, uninstalling and rebuilding data-file collections.
#include "gallery/store/gallery_manifest_merge.h"

#include <QSet>
#include <vector>

#include "core/files/file_system.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_installed_manifest.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_package.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"

namespace {

// Moves content between a target manifest and data manifests, level by level: organizations, then
// folders, then items. Merging drains the incoming tree: an unmatched node moves over whole, while
// a matched one updates the target's node and is freed. Unmerging walks both trees in parallel,
// collects the matched items, and deletes their files once the walk is over. A rebuild merges the
// kept copies into a temporary manifest first, so the target's tree is replaced only after each
// copy has been read, and then prunes the nodes and files that no longer belong together.
constexpr int kGalleryEventNodeChanged = 3;

template <class List>
int IndexOfExact(const List* list, const char16_t* identifier) {
  // A null identifier is looked up as the empty one, and a null list gives -1. The first match
  // wins when identifiers repeat.
  const std::u16string_view wanted(identifier ? identifier : u"");
  for (uint32_t i = 0; list && i < list->GetCount(); ++i)
    if (std::u16string_view(CGalleryObject::GetIdentifier(list->GetAt(i))) == wanted) return static_cast<int>(i);
  return -1;
}

HRESULT CopyTexts(CGalleryMultilingualString*& into, const CGalleryMultilingualString* from) {
  HRESULT hr = S_OK;
  if (!into && FAILED(hr = CreateGalleryMultilingualString(&into))) return hr;
  // Cleared first, so the incoming texts replace the old ones instead of joining them; a null
  // source therefore leaves the texts empty.
  into->Clear();
  return from ? into->AddAll(from) : S_OK;
}

// The matching node takes the incoming keywords and title.
HRESULT TakeTitleAndKeywords(CGalleryObject* into, const CGalleryObject* from) {
  CGalleryMetadata* target = CGalleryObject::GetMetadata(into);
  const CGalleryMetadata* source = CGalleryObject::GetMetadata(from);
  // A node without metadata on either side is left as it is, and this counts as success.
  if (!target || !source) return S_OK;
  const HRESULT hr = CopyTexts(target->keywords, source->keywords);
  return FAILED(hr) ? hr : CopyTexts(target->title, source->title);
}

HRESULT MergeItems(CGalleryFolder* into, CGalleryFolder* from) {
  CGalleryItemList* incoming = from->GetItems();
  // The loop drains the incoming list from the front. Each item leaves its old list before it is
  // added or freed, so it is not in both trees at once.
  while (incoming->GetCount() > 0) {
    CGalleryItem* item = incoming->GetAt(0);
    incoming->RemoveAt(0);
    const int match = IndexOfExact(into->GetItems(), CGalleryObject::GetIdentifier(item));
    if (match < 0) {
      // The item still points at its old folder, which the caller frees after the merge, so it has
      // to be pointed at the new one.
      item->SetFolder(into);
      const HRESULT hr = into->GetItems()->Add(item);
      if (FAILED(hr)) return hr;
      continue;
    }
    CGalleryItem* existing = into->GetItems()->GetAt(match);
    CGalleryMetadata* target = existing->metadata;
    const CGalleryMetadata* source = item->metadata;
    // The existing node stays in place and takes the incoming item's values, so its position in
    // the folder and pointers to it survive the merge.
    HRESULT hr = existing->SetHref(item->GetHref());
    if (SUCCEEDED(hr)) hr = TakeTitleAndKeywords(existing, item);
    if (SUCCEEDED(hr) && target && source) hr = target->SetFormat(source->GetFormat());
    if (SUCCEEDED(hr) && target && source) hr = target->SetSortKey(source->sortKey);
    // Released before the result is tested, because the item is in neither list by now and the
    // early return would lose it.
    ReleaseGalleryItem(&item);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT MergeFolders(CGalleryFolderList* into, CGalleryFolderList* from, CGalleryFolder* parent,
                     CGalleryOrganization* organization) {
  while (from->GetCount() > 0) {
    CGalleryFolder* folder = from->GetAt(0);
    from->RemoveAt(0);
    const int match = IndexOfExact(into, CGalleryObject::GetIdentifier(folder));
    if (match < 0) {
      folder->SetParent(parent);
      // The folder moves with its whole subtree, so the new organization has to reach each level
      // below it; the parent changes only for the folder itself, and is null for a top folder.
      folder->SetOrganizationRecursive(organization);
      const HRESULT hr = into->Add(folder);
      if (FAILED(hr)) return hr;
      continue;
    }
    CGalleryFolder* existing = into->GetAt(match);
    HRESULT hr = TakeTitleAndKeywords(existing, folder);
    // Subfolders and items are moved out of the incoming folder before it is released below. Nodes
    // still inside it at that point would not have reached the target.
    if (SUCCEEDED(hr)) hr = MergeFolders(existing->GetSubfolders(), folder->GetSubfolders(), existing, organization);
    if (SUCCEEDED(hr)) hr = MergeItems(existing, folder);
    ReleaseGalleryFolder(&folder);  // emptied above
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Moves or merges one organization into the target's list.
HRESULT MergeOrganization(CGalleryManifest& target, CGalleryOrganization* organization, CGalleryOrganization** result) {
  CGalleryOrganizationList* list = target.GetOrganizations();
  const int match = IndexOfExact(list, CGalleryObject::GetIdentifier(organization));
  if (match < 0) {
    // Only the organization's own link to its manifest changes here; its folders come along
    // untouched, since they still belong to the same organization.
    organization->SetManifest(&target);
    *result = organization;
    return list->Add(organization);
  }
  CGalleryOrganization* existing = list->GetAt(match);
  *result = existing;
  HRESULT hr = TakeTitleAndKeywords(existing, organization);
  // Top folders have no parent folder, hence the null; the existing organization becomes the owner
  // of those that move.
  if (SUCCEEDED(hr)) hr = MergeFolders(existing->GetFolders(), organization->GetFolders(), nullptr, existing);
  ReleaseGalleryOrganization(&organization);
  return hr;
}

HRESULT MergeOrganizations(CGalleryManifest& target, CGalleryManifest& incoming, CGalleryFolder** first) {
  CGalleryOrganizationList* organizations = incoming.GetOrganizations();
  while (organizations->GetCount() > 0) {
    CGalleryOrganization* organization = organizations->GetAt(0);
    organizations->RemoveAt(0);
    CGalleryOrganization* result = nullptr;
    const HRESULT hr = MergeOrganization(target, organization, &result);
    if (FAILED(hr)) return hr;
    // Overwritten on each round, so the last organization that has folders decides. For a matched
    // organization this is the first folder of the target's merged list, which may have been there
    // before the merge.
    if (first && result && result->GetFolders()->GetCount() > 0) *first = result->GetFolders()->GetAt(0);
  }
  return S_OK;
}

// Takes the data collection's items out of the list; collects them and drops folders left empty.
void UnmergeFolders(CGalleryFolderList* into, const CGalleryFolderList* data, std::vector<CGalleryItem*>& removed) {
  for (int i = static_cast<int>(data->GetCount()) - 1; i >= 0; --i) {
    const CGalleryFolder* folder = data->GetAt(static_cast<uint32_t>(i));
    const int match = IndexOfExact(into, CGalleryObject::GetIdentifier(folder));
    // A folder the target no longer has is skipped, so content already taken out does not make the
    // unmerge fail.
    if (match < 0) continue;
    CGalleryFolder* existing = into->GetAt(static_cast<uint32_t>(match));
    // Subfolders go first, so that a folder emptied by the recursion can be dropped in this same
    // pass by the test further down.
    if (existing->GetSubfolders()->GetCount() > 0 && folder->GetSubfolders()->GetCount() > 0)
      UnmergeFolders(existing->GetSubfolders(), folder->GetSubfolders(), removed);
    CGalleryItemList* items = existing->GetItems();
    // Runs from the back because RemoveAt closes the gap: removing index 2 leaves the indexes 1
    // and 0 still to be visited unchanged.
    for (int j = static_cast<int>(items->GetCount()) - 1; j >= 0; --j) {
      CGalleryItem* item = items->GetAt(static_cast<uint32_t>(j));
      if (IndexOfExact(folder->GetItems(), CGalleryObject::GetIdentifier(item)) < 0) continue;
      items->RemoveAt(static_cast<uint32_t>(j));
      // The item is kept alive for the caller, which needs its href to delete the file.
      removed.push_back(item);
    }
    // A folder that still holds an item or subfolder from another collection stays.
    if (items->GetCount() == 0 && existing->GetSubfolders()->GetCount() == 0) {
      into->RemoveAt(static_cast<uint32_t>(match));
      ReleaseGalleryFolder(&existing);
    }
  }
}

// Drops items whose files are gone and folders left empty; records the names of the files kept.
void PruneMissingItems(CGalleryFolderList* folders, const CFolderPath& folder, QSet<QString>& kept) {
  for (int i = static_cast<int>(folders->GetCount()) - 1; i >= 0; --i) {
    CGalleryFolder* node = folders->GetAt(static_cast<uint32_t>(i));
    // Children before the parent, as in the unmerge: a chain of folders whose files are all gone
    // disappears in one call.
    PruneMissingItems(node->GetSubfolders(), folder, kept);
    CGalleryItemList* items = node->GetItems();
    for (int j = static_cast<int>(items->GetCount()) - 1; j >= 0; --j) {
      CGalleryItem* item = items->GetAt(static_cast<uint32_t>(j));
      const CFilePath file = folder.Combine(QString::fromStdU16String(item->GetHref()));
      if (item->HasUsableFilePath() && FileExists(file)) {
        // Only the last part of the path is recorded, because the rebuild compares these names
        // with the names of the files it lists.
        kept.insert(file.GetFileNamePart());
        continue;
      }
      items->RemoveAt(static_cast<uint32_t>(j));
      ReleaseGalleryItem(&item);
    }
    if (items->GetCount() == 0 && node->GetSubfolders()->GetCount() == 0) {
      folders->RemoveAt(static_cast<uint32_t>(i));
      ReleaseGalleryFolder(&node);
    }
  }
}

void ReleaseOrganizations(CGalleryManifest& manifest) {
  CGalleryOrganizationList* organizations = manifest.GetOrganizations();
  while (organizations->GetCount() > 0) {
    CGalleryOrganization* organization = organizations->GetAt(0);
    organizations->RemoveAt(0);
    // The folders are released first, while the organization that holds their list still exists.
    organization->GetFolders()->ReleaseAll();
    ReleaseGalleryOrganization(&organization);
  }
}

}  // namespace

CFolderPath GetUninstallFolder(const CGalleryManifest& target) {
  CFolderPath folder = target.GetFolder();
  folder.Append(QString::fromUtf16(kGalleryUninstallFolder));
  return folder;
}

CFilePath GetUninstallCopyPath(const char16_t* identifier, const CFolderPath& targetFolder) {
  CFolderPath folder = targetFolder;
  folder.Append(QString::fromUtf16(kGalleryUninstallFolder));
  CreateFolderTree(folder);
  return folder.Combine(GetUninstallCopyName(identifier ? identifier : u""));
}

HRESULT MergeGalleryManifest(CGalleryManifest& target, CGalleryManifest& incoming, CGalleryFolder** first) {
  // Files are copied before the nodes move, because the copy walks the incoming tree and takes the
  // source paths from its items, and the merge empties that tree. A failed copy leaves the
  // target's nodes unchanged.
  const HRESULT hr = CopyGalleryItemFiles(incoming, target.GetFolder());
  return FAILED(hr) ? hr : MergeOrganizations(target, incoming, first);
}

HRESULT UnmergeGalleryManifest(CGalleryManifest& target, const CGalleryManifest& data) {
  std::vector<CGalleryItem*> removed;
  CGalleryOrganizationList* organizations = target.GetOrganizations();
  const CGalleryOrganizationList* incoming = data.GetOrganizations();
  // The data manifest is only read; what shrinks is the target's list, where each match is looked
  // up afresh, so earlier removals cannot make an index wrong.
  for (int i = static_cast<int>(incoming->GetCount()) - 1; i >= 0; --i) {
    const CGalleryOrganization* organization = incoming->GetAt(static_cast<uint32_t>(i));
    const int match = IndexOfExact(organizations, CGalleryObject::GetIdentifier(organization));
    if (match < 0) continue;
    CGalleryOrganization* existing = organizations->GetAt(static_cast<uint32_t>(match));
    UnmergeFolders(existing->GetFolders(), organization->GetFolders(), removed);
    if (existing->GetFolders()->GetCount() == 0) {
      organizations->RemoveAt(static_cast<uint32_t>(match));
      ReleaseGalleryOrganization(&existing);
    }
  }
  for (CGalleryItem* item : removed) {
    // Built from the href and the target's own folder, not from the item's folder node, which the
    // unmerge may already have freed.
    const CFilePath file = target.GetFolder().Combine(QString::fromStdU16String(item->GetHref()));
    // An href that leads out of the target's folder loses its node, but its file is left alone.
    if (IsPathBelowFolder(file, target.GetFolder())) DeleteFileForced(file);
    ReleaseGalleryItem(&item);
  }
  return S_OK;
}

HRESULT InstallDataFile(CGalleryManifest& target, CGalleryManifest*& data, CGalleryFolder** first) {
  if (!data) return E_INVALIDARG;
  const CFilePath copy = GetUninstallCopyPath(CGalleryObject::GetIdentifier(data), target.GetFolder());
  // Asked before the old copy is deleted and the new one written, since afterwards the two cases
  // look the same.
  const bool existed = FileExists(copy);
  if (existed) DeleteFileForced(copy);
  CopyFilePath(CFilePath(QString::fromStdU16String(data->GetPath())), copy, false);
  const HRESULT hr = MergeGalleryManifest(target, *data, first);
  // On failure the data manifest stays with the caller, possibly with part of its nodes already
  // moved out.
  if (FAILED(hr)) return hr;
  ReleaseGalleryManifest(&data);
  // kGalleryReinstalled is a positive value, so it passes SUCCEEDED; a caller that compares with
  // S_OK takes a reinstall for something else.
  return existed ? kGalleryReinstalled : S_OK;
}

HRESULT UninstallDataFile(CGalleryManifest& target, CGalleryManifest*& data) {
  if (!data) return E_INVALIDARG;
  HRESULT hr = UnmergeGalleryManifest(target, *data);
  if (FAILED(hr)) return hr;
  // The path is read from the data manifest, so its file goes before the manifest is released. On
  // E_FAIL the caller still owns the manifest, although the target has already been unmerged.
  if (!DeleteFileForced(CFilePath(QString::fromStdU16String(data->GetPath())))) return E_FAIL;
  ReleaseGalleryManifest(&data);
  return S_OK;
}

HRESULT RebuildFromUninstallCopies(CGalleryManifest& target) {
  CGalleryLockHolder lock;
  std::vector<CFilePath> copies;
  GetUninstallFolder(target).ListFiles(QStringLiteral("imsmanifest*.xml"), copies);
  // Sorted so that the merge order is fixed: where two copies share a node, the one later by file
  // name supplies its title, keywords and href.
  SortPathsByFileName(copies);
  CGalleryManifest* rebuilt = nullptr;
  HRESULT hr = CreateGalleryManifest(&rebuilt);
  if (FAILED(hr)) return hr;
  for (const CFilePath& copy : copies) {
    CGalleryManifest* kept = nullptr;
    hr = CreateGalleryManifest(&kept);
    if (SUCCEEDED(hr)) hr = kept->Open(copy, nullptr, false);
    // Merges nodes only, without copying files: the item files are expected in the target's folder
    // already, and the prune below drops the items whose files are not there.
    if (SUCCEEDED(hr)) hr = MergeOrganizations(*rebuilt, *kept, nullptr);
    ReleaseGalleryManifest(&kept);
    if (FAILED(hr)) {
      // The target has not been touched yet, so a copy that cannot be read leaves it as it was.
      ReleaseGalleryManifest(&rebuilt);
      return hr;
    }
  }
  // The rebuilt tree takes the target's place.
  QSet<QString> keptFiles;
  const CFolderPath folder = target.GetFolder();
  CGalleryOrganizationList* organizations = rebuilt->GetOrganizations();
  // The organizations still point at the temporary manifest, which is freed below, so they are
  // handed to the target first.
  for (uint32_t i = 0; i < organizations->GetCount(); ++i) {
    organizations->GetAt(i)->SetManifest(&target);
  }
  ReleaseOrganizations(target);
  while (organizations->GetCount() > 0) {
    CGalleryOrganization* organization = organizations->GetAt(0);
    organizations->RemoveAt(0);
    target.GetOrganizations()->Add(organization);
  }
  // Its organizations have all moved out, so releasing it does not touch the tree the target now
  // holds.
  ReleaseGalleryManifest(&rebuilt);
  // Must run before the cleanup of files below, because it fills the set of names that cleanup
  // spares.
  for (uint32_t i = 0; i < target.GetOrganizations()->GetCount(); ++i)
    PruneMissingItems(target.GetOrganizations()->GetAt(i)->GetFolders(), folder, keptFiles);
  target.SetModified(true);
  hr = target.Save();
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  for (const CFilePath& file : files) {
    const QString name = file.GetFileNamePart();
    // No item names the manifest file, so it has to be spared by its own name.
    if (name != QString::fromUtf16(kGalleryManifestFileName) && !keptFiles.contains(name)) DeleteFileForced(file);
  }
  {
    // The block limits the releaser's life to the notification, so observers are called outside
    // the gallery lock.
    const CGalleryLockReleaser unlocked;
    NotifyGalleryObservers(kGalleryEventNodeChanged, {&target});
  }
  // Other success codes are folded into S_OK; a failed save is reported only after the cleanup and
  // the notification.
  return SUCCEEDED(hr) ? S_OK : hr;
}
