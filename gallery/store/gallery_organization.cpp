// The organization node's record, mask and checks.
#include "gallery/store/gallery_organization.h"

#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_node_list_cache.h"
#include "gallery/store/gallery_string_list.h"

namespace {
// Makes, checks and releases organizations and their lists, and moves both into and out of the
// binary cache. Writing appends a fixed record first, then its children, and patches each child's
// offset into it; Relocate reads the fields back through the same constants, so both sides must
// change together. The manifest's offset is handed down so that each stored organization can name
// its owner.
constexpr uint32_t kRecordSize = 24, kListRecordSize = 8;
// Six 4-byte fields fill the record: 6 * 4 = 24. These are positions in the cache, not in the
// struct, whose pointers may be wider.
constexpr uint32_t kMetadataField = 0, kTypeField = 4, kStringsField = 8, kReadOnlyField = 12, kManifestField = 16,
                   kFoldersField = 20;
// Holds the drop bit 0x0004 but not the metadata bit 0x4000. The writable mask has both and the
// read-only mask neither.
constexpr uint16_t kMyContentOrganization = 0x3444;
constexpr uint16_t kReadOnlyOrganization = 0x1040;
constexpr uint16_t kWritableOrganization = 0x754E;
static_assert((kReadOnlyOrganization | 0x650E) == kWritableOrganization);
}  // namespace

uint16_t CGalleryOrganization::GetAllowedOperations() const {
  // Tested by address and before the flag, so My Content keeps its mask even when marked
  // read-only.
  if (this == GetMyContentOrganization()) return kMyContentOrganization;
  return IsReadOnly() ? kReadOnlyOrganization : kWritableOrganization;
}

HRESULT CreateGalleryOrganization(CGalleryOrganization** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryOrganization* organization = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &organization);
  if (FAILED(hr)) return hr;
  organization->type = kGalleryOrganizationNode;
  hr = CreateGalleryFolderList(&organization->folders);
  if (SUCCEEDED(hr)) hr = CreateGalleryStringList(&organization->strings);
  if (SUCCEEDED(hr)) hr = CreateGalleryMetadata(organization);
  // Whichever step failed, this one release covers all that was made. The caller's pointer is set
  // only after every step has succeeded.
  if (FAILED(hr)) {
    ReleaseGalleryOrganization(&organization);
    return hr;
  }
  *out = organization;
  return S_OK;
}

void ReleaseGalleryOrganization(CGalleryOrganization** organization) {
  if (!organization || !*organization) return;
  // The parts go before the record that holds their pointers. The organization is not taken out of
  // its manifest's list here; the caller must see to that.
  ReleaseGalleryStringList(&(*organization)->strings);
  ReleaseGalleryFolderList(&(*organization)->folders);
  ReleaseGalleryMetadata(*organization);
  FreeGalleryBuffer(organization);
}

bool IsValidGalleryOrganization(const CGalleryOrganization* organization, bool deep) {
  if (!organization || organization->type != kGalleryOrganizationNode) return false;
  if (!deep) return true;
  // A detached organization is valid. The owner is checked only shallowly, since a deep check
  // through its organizations would lead back here.
  if (organization->manifest && !organization->manifest->IsValid(false)) return false;
  return IsValidGalleryFolderList(organization->folders, true) && IsValidGalleryMetadata(organization->metadata, true);
}

HRESULT CGalleryOrganization::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t manifestOffset) const {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTypeField, static_cast<uint32_t>(type));
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kReadOnlyField, readOnly ? 1 : 0);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kManifestField, manifestOffset);
  // Each child starts at the current end of the stream, so Tell must be read just before that
  // child is written. With the record at 0x100, the string list follows its 24 bytes at 0x118.
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kStringsField, stream.Tell());
  if (SUCCEEDED(hr)) hr = strings ? strings->WriteCacheRecord(stream) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kFoldersField, stream.Tell());
  // The zero says that these folders have no parent folder; the record's offset names their
  // organization.
  if (SUCCEEDED(hr)) hr = folders ? folders->WriteCacheRecord(stream, 0, record) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMetadataField, stream.Tell());
  if (SUCCEEDED(hr)) hr = metadata ? metadata->WriteCacheRecord(stream) : E_POINTER;
  return hr;
}

HRESULT CGalleryOrganization::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t manifestOffset,
                                       CGalleryOrganization** out) {
  *out = nullptr;
  // The whole record is claimed before any field is read, so a bad offset ends here.
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  const uint32_t storedManifest = reader.Read32(offset + kManifestField);
  if (reader.Read32(offset + kTypeField) != kGalleryOrganizationNode ||
      (storedManifest && storedManifest != manifestOffset))
    return E_POINTER;
  auto* organization = reader.New<CGalleryOrganization>();
  if (!organization) return E_OUTOFMEMORY;
  organization->type = kGalleryOrganizationNode;
  // Only the low byte counts: 0x00000001 gives read-only, 0x00000100 does not.
  organization->readOnly = (reader.Read32(offset + kReadOnlyField) & 0xFF) ? 1 : 0;
  HRESULT hr = CGalleryStringList::Relocate(reader, reader.Read32(offset + kStringsField), &organization->strings);
  // The folders get both the organization's stored offset and its new address.
  if (SUCCEEDED(hr))
    hr = CGalleryFolderList::Relocate(reader, reader.Read32(offset + kFoldersField), 0, nullptr, offset, organization,
                                      &organization->folders);
  if (SUCCEEDED(hr))
    hr = CGalleryMetadata::Relocate(reader, reader.Read32(offset + kMetadataField), &organization->metadata);
  // The caller's pointer stays null on failure, and the partly filled record is not released here.
  if (FAILED(hr)) return hr;
  *out = organization;
  return S_OK;
}

HRESULT CGalleryOrganizationList::AddAll(const CGalleryOrganizationList* other) {
  if (!other) return E_INVALIDARG;
  if (other->count == 0) return S_FALSE;
  for (uint32_t i = 0; i < other->count; ++i) {
    // Both lists then point to the same organizations. A failure midway leaves those already added
    // in place.
    const HRESULT hr = Add(other->entries[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CGalleryOrganizationList::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t manifestOffset) const {
  // The shared list writer knows nothing of manifests, so the lambda carries the offset to each
  // organization.
  return gallery_list_cache::Write(stream, *this, kListRecordSize, [&](const CGalleryOrganization& organization) {
    return organization.WriteCacheRecord(stream, manifestOffset);
  });
}

HRESULT CGalleryOrganizationList::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t manifestOffset,
                                           CGalleryOrganizationList** out) {
  return gallery_list_cache::Relocate<CGalleryOrganizationList, CGalleryOrganization>(
      reader, offset, kListRecordSize, out, [&](uint32_t entry, CGalleryOrganization** organization) {
        return CGalleryOrganization::Relocate(reader, entry, manifestOffset, organization);
      });
}

HRESULT CreateGalleryOrganizationList(CGalleryOrganizationList** out) {
  if (!out || *out) return E_INVALIDARG;
  // Every result other than S_OK is reported as E_OUTOFMEMORY.
  return AllocGalleryBuffer(1, out) == S_OK ? S_OK : E_OUTOFMEMORY;
}

void ReleaseGalleryOrganizationList(CGalleryOrganizationList** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();
  FreeGalleryBuffer(list);
}

bool IsValidGalleryOrganizationList(const CGalleryOrganizationList* list, bool deep) {
  // An empty list may lack an array; a count without one is invalid.
  if (!list || (list->count && !list->entries)) return false;
  if (!deep) return true;
  // A null slot fails too, because the organization check rejects null.
  for (uint32_t i = 0; i < list->count; ++i)
    if (!IsValidGalleryOrganization(list->entries[i], true)) return false;
  return true;
}
