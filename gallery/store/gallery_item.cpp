// The item node.
#include "gallery/store/gallery_item.h"

#include "core/files/temp_files.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_href.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"

namespace {

// Four fields of four bytes each; the offsets below must match in WriteCacheRecord and Relocate,
// which both use them.
constexpr uint32_t kRecordSize = 16;
constexpr uint32_t kMetadataField = 0, kTypeField = 4, kFolderField = 8, kHrefField = 12;

// The mask's parts: a base, more outside My Content, more when writable.
constexpr uint16_t kItemBase = 0x1009;
constexpr uint16_t kItemOutsideMyContent = 0x0200;
constexpr uint16_t kItemWritable = 0x6122;
// Checks the two writable masks. Their read-only counterparts are 0x1009 in My Content and 0x1209
// outside it.
static_assert((kItemBase | kItemWritable) == 0x712B && (kItemBase | kItemOutsideMyContent | kItemWritable) == 0x732B);

// The manifest's folder, for an item whose manifest has a path.
CFolderPath ManifestFolder(const CGalleryManifest* manifest) {
  if (!manifest || IsEmptyGalleryText(manifest->path)) return {};
  return GalleryTextToPath(manifest->path).GetFolder();
}

}  // namespace

CGalleryOrganization* CGalleryItem::GetOrganization() const { return folder ? folder->GetOrganization() : nullptr; }

CGalleryManifest* CGalleryItem::GetManifest() const { return folder ? folder->GetManifest() : nullptr; }

// An item that reaches no organization, such as a detached one, counts as writable.
bool CGalleryItem::IsReadOnly() const {
  const CGalleryOrganization* organization = GetOrganization();
  return organization && organization->IsReadOnly();
}

HRESULT CGalleryItem::SetHref(const char16_t* text) { return SetGalleryText(&href, text); }

// The result is never empty: when the href cannot be resolved, the caller gets a path that fails
// to open. Code that must tell the two cases apart asks HasUsableFilePath.
CFilePath CGalleryItem::GetFilePath() const {
  const CFilePath path = ResolveGalleryHref(ManifestFolder(GetManifest()), GalleryTextView(href));
  return path.IsEmpty() ? GetProductTempFolder().Combine(GalleryTextToQString(kGalleryMissingItemFile)) : path;
}

bool CGalleryItem::HasUsableFilePath() const {
  return !ResolveGalleryHref(ManifestFolder(GetManifest()), GalleryTextView(href)).IsEmpty();
}

uint16_t CGalleryItem::GetAllowedOperations() const {
  const CGalleryOrganization* organization = GetOrganization();
  uint16_t mask = kItemBase;
  // The null test comes first because a detached item would otherwise compare equal to a missing
  // My Content organization. A detached item thus gets 0x732B.
  if (!organization || organization != GetMyContentOrganization()) mask |= kItemOutsideMyContent;
  if (!IsReadOnly()) mask |= kItemWritable;
  return mask;
}

// The record is appended first with its fields still open, then each is patched once its value is
// known. folderOffset is the place of the folder's record in the stream, as a memory address would
// mean nothing to a later reader.
HRESULT CGalleryItem::WriteCacheRecord(CGalleryCacheStream& stream, uint32_t folderOffset) const {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTypeField, kGalleryItemNode);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kFolderField, folderOffset);
  if (SUCCEEDED(hr)) hr = stream.WriteTextAt(record, kHrefField, href);
  // The metadata record is expected to start at the current position, so nothing may be written
  // between this patch and the metadata. The href text has to be out before it for the same
  // reason.
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMetadataField, stream.Tell());
  if (SUCCEEDED(hr)) hr = metadata ? metadata->WriteCacheRecord(stream) : E_POINTER;
  return hr;
}

// Reads back what WriteCacheRecord wrote. On any failure out stays null, so a caller never sees a
// half-read item.
HRESULT CGalleryItem::Relocate(CGalleryCacheReader& reader, uint32_t offset, uint32_t folderOffset,
                               CGalleryFolder* owner, CGalleryItem** out) {
  *out = nullptr;
  // The record is claimed before any of its fields is read, so the offsets below are used only
  // after the reader has accepted its 16 bytes.
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  auto* item = reader.New<CGalleryItem>();
  if (!item) return E_OUTOFMEMORY;
  item->type = static_cast<int32_t>(reader.Read32(offset + kTypeField));
  const uint32_t storedFolder = reader.Read32(offset + kFolderField);
  // With the owning folder at offset 64, a stored 0 gives a detached item, 64 gives owner, and 128
  // is refused with E_POINTER. The stored number itself is never used as a pointer.
  if (FAILED(RelocateGalleryPointer(storedFolder, reader.GetSize())) || (storedFolder && storedFolder != folderOffset))
    return E_POINTER;
  item->folder = storedFolder ? owner : nullptr;
  HRESULT hr = reader.ReadText(reader.Read32(offset + kHrefField), &item->href);
  if (SUCCEEDED(hr)) hr = CGalleryMetadata::Relocate(reader, reader.Read32(offset + kMetadataField), &item->metadata);
  if (FAILED(hr)) return hr;
  *out = item;
  return S_OK;
}

HRESULT CreateGalleryItem(CGalleryItem** out) {
  // Requiring a null target keeps a live item from being overwritten and lost.
  if (!out || *out) return E_INVALIDARG;
  CGalleryItem* item = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &item);
  if (FAILED(hr)) return hr;
  item->type = kGalleryItemNode;
  item->href = GetEmptyGalleryText();
  hr = CreateGalleryMetadata(item);
  if (FAILED(hr)) {
    // The release function also takes an item whose metadata was not completed, so a failure needs
    // no separate cleanup.
    ReleaseGalleryItem(&item);
    return hr;
  }
  *out = item;
  return S_OK;
}

// The parts go before the record because the pointers to them are stored in it.
void ReleaseGalleryItem(CGalleryItem** item) {
  if (!item || !*item) return;
  (*item)->folder = nullptr;
  FreeGalleryBuffer(&(*item)->href);
  ReleaseGalleryMetadata(*item);
  FreeGalleryBuffer(item);
}

bool IsValidGalleryItem(const CGalleryItem* item, bool deep) {
  if (!item || item->type != kGalleryItemNode) return false;
  if (!deep) return true;
  // The folder gets just the shallow check: items are checked from their folder's side too, and
  // deep checks in both directions could run in a circle.
  return IsGalleryTextPresent(item->href) && IsValidGalleryMetadata(item->metadata, true) &&
         IsValidGalleryFolder(item->folder, false);
}
