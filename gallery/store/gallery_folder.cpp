// The folder node.
#include "gallery/store/gallery_folder.h"

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_organization.h"

namespace {

// Builds, checks, releases and caches one folder of the gallery tree. Writing and relocating go
// down the tree together with the folder list: a folder handles its subfolder list, which calls
// back for the folders in it. Parent and organization are plain back pointers, stored in the cache
// as offsets and accepted on reading only if they are 0 or match the record the reader came from.
// Metadata and the two list records belong to the folder, while the nodes in the lists must be
// released separately.
constexpr uint32_t kRecordSize = 24;
constexpr uint32_t kMetadataField = 0, kTypeField = 4, kParentField = 8, kOrganizationField = 12, kItemsField = 16,
                   kSubfoldersField = 20;

constexpr uint16_t kFolderBase = 0x1240;
constexpr uint16_t kMyContentRootExtra = 0x2404;
constexpr uint16_t kFolderWritable = 0x650E;
static_assert((kFolderBase | kMyContentRootExtra) == 0x3644 && (kFolderBase | kFolderWritable) == 0x774E);

// A stored back pointer: 0, or exactly the record it must name.
bool BackPointerMatches(uint32_t stored, uint32_t expected, uint32_t size) {
  return SUCCEEDED(RelocateGalleryPointer(stored, size)) && (stored == 0 || stored == expected);
}

}  // namespace

CGalleryManifest* CGalleryFolder::GetManifest() const { return organization ? organization->GetManifest() : nullptr; }

bool CGalleryFolder::IsReadOnly() const { return organization && organization->IsReadOnly(); }

void CGalleryFolder::SetOrganizationRecursive(CGalleryOrganization* value) {
  organization = value;
  for (CGalleryFolderIterator it = GetGalleryListIterator(subfolders); it.Next();)
    if (CGalleryFolder* child = it.Current()) child->SetOrganizationRecursive(value);
}

bool CGalleryFolder::IsMyContentRoot() const {
  return !parent && organization && organization == GetMyContentOrganization();
}

uint16_t CGalleryFolder::GetAllowedOperations() const {
  // Tested before the read-only state, so the My Content root gets 0x3644 even if its organization
  // is read-only.
  if (IsMyContentRoot()) return kFolderBase | kMyContentRootExtra;
  return IsReadOnly() ? kFolderBase : kFolderBase | kFolderWritable;
}

HRESULT CGalleryFolder::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t parentOffset,
                                         uint32_t organizationOffset) const {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTypeField, static_cast<uint32_t>(type));
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kParentField, parentOffset);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kOrganizationField, organizationOffset);
  // A part's offset is known only once everything before it is written, so the current position is
  // patched into the record just before the part follows. Subfolders are written before items
  // although their field comes last; the reader goes by the stored offsets.
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMetadataField, stream.Tell());
  if (SUCCEEDED(hr)) hr = metadata ? metadata->WriteCacheRecord(stream) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kSubfoldersField, stream.Tell());
  // The new record's own offset becomes the parent offset of the subfolders, which
  // BackPointerMatches checks when they are read back.
  if (SUCCEEDED(hr)) hr = subfolders ? subfolders->WriteCacheRecord(stream, record, organizationOffset) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kItemsField, stream.Tell());
  if (SUCCEEDED(hr)) hr = items ? items->WriteCacheRecord(stream, record) : E_POINTER;
  return hr;
}

HRESULT CGalleryFolder::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset,
                                 CGalleryFolder* parent, uint32_t organizationOffset,
                                 CGalleryOrganization* organization, CGalleryFolder** out) {
  *out = nullptr;
  // LeaveFolder is called after a refused EnterFolder too, so the two calls stay paired.
  // RelocateRecord has several early returns; calling it from here lets one LeaveFolder serve them
  // all.
  if (!reader.EnterFolder()) {
    reader.LeaveFolder();
    return E_POINTER;
  }
  const HRESULT hr = RelocateRecord(reader, offset, parentOffset, parent, organizationOffset, organization, out);
  reader.LeaveFolder();
  return hr;
}

HRESULT CGalleryFolder::RelocateRecord(CGalleryCacheReader& reader, uint32_t offset, uint32_t parentOffset,
                                       CGalleryFolder* parent, uint32_t organizationOffset,
                                       CGalleryOrganization* organization, CGalleryFolder** out) {
  // Anything but S_OK is refused, other success codes included, before a field of the record is
  // read.
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  auto* folder = reader.New<CGalleryFolder>();
  if (!folder) return E_OUTOFMEMORY;
  folder->type = static_cast<int32_t>(reader.Read32(offset + kTypeField));
  const uint32_t storedParent = reader.Read32(offset + kParentField);
  const uint32_t storedOrganization = reader.Read32(offset + kOrganizationField);
  if (!BackPointerMatches(storedParent, parentOffset, reader.GetSize()) ||
      !BackPointerMatches(storedOrganization, organizationOffset, reader.GetSize()))
    return E_POINTER;
  // A stored 0 gives null even when the caller passed a pointer.
  folder->parent = storedParent ? parent : nullptr;
  folder->organization = storedOrganization ? organization : nullptr;
  HRESULT hr = CGalleryMetadata::Relocate(reader, reader.Read32(offset + kMetadataField), &folder->metadata);
  // This record's offset and the new folder are handed down as the expected parent of the
  // subfolders, so the folder must exist before its contents are relocated.
  if (SUCCEEDED(hr))
    hr = CGalleryFolderList::Relocate(reader, reader.Read32(offset + kSubfoldersField), offset, folder,
                                      organizationOffset, organization, &folder->subfolders);
  if (SUCCEEDED(hr))
    hr = CGalleryItemList::Relocate(reader, reader.Read32(offset + kItemsField), offset, folder, &folder->items);
  if (FAILED(hr)) return hr;
  *out = folder;
  return S_OK;
}

HRESULT CreateGalleryFolder(CGalleryFolder** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryFolder* folder = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &folder);
  if (FAILED(hr)) return hr;
  folder->type = kGalleryFolderNode;
  hr = CreateGalleryMetadata(folder);
  if (SUCCEEDED(hr)) hr = CreateGalleryItemList(&folder->items);
  if (SUCCEEDED(hr)) hr = CreateGalleryFolderList(&folder->subfolders);
  // The caller's pointer is still null here; the partly built folder goes through the ordinary
  // release.
  if (FAILED(hr)) {
    ReleaseGalleryFolder(&folder);
    return hr;
  }
  *out = folder;
  return S_OK;
}

void ReleaseGalleryFolder(CGalleryFolder** folder) {
  if (!folder || !*folder) return;
  (*folder)->parent = nullptr;
  (*folder)->organization = nullptr;
  // Only the list records go, not the nodes in them. To release a whole tree,
  // CGalleryFolderList::ReleaseAll empties both lists before it calls this function.
  ReleaseGalleryFolderList(&(*folder)->subfolders);
  ReleaseGalleryItemList(&(*folder)->items);
  ReleaseGalleryMetadata(*folder);
  FreeGalleryBuffer(folder);
}

bool IsValidGalleryFolder(const CGalleryFolder* folder, bool deep) {
  if (!folder || folder->type != kGalleryFolderNode) return false;
  if (!deep) return true;
  if (!IsValidGalleryFolderList(folder->subfolders, true) || !IsValidGalleryItemList(folder->items, true) ||
      !IsValidGalleryMetadata(folder->metadata, true))
    return false;
  // The parent is only compared, not validated deeply: its deep check would come back to this
  // folder through the subfolder list and never end.
  if (folder->parent) return folder->parent->organization == folder->organization;
  return IsValidGalleryOrganization(folder->organization, false);
}
