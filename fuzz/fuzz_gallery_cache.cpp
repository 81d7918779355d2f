// Feeds binary manifest cache images to the relocating reader: the first byte picks the record
// kind stored at offset 4 of the image (the rest of the input): a folder list (a whole tree), an
// item list, metadata, a string list, a name/value list or a multilingual text.
//
// Checks that relocation either refuses the image or builds records that lie in the reader's
// arena, whose texts end inside it; that a relocated tree passes its own structural checks and
// can be walked, sorted and named; and that writing it again and relocating that gives the same
// bytes once more (the records read are exactly the records the writer makes). The arena and
// every record in it go together, so nothing leaks or is freed twice.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_string_list.h"
#include "platform/com/stream.h"

namespace {

constexpr uint32_t kRecordOffset = 4;

enum EKind : uint8_t { kFolders, kItems, kMetadata, kStrings, kPairs, kTexts, kKinds };

// One relocated record of any kind, and how to write it again.
struct CRelocated {
  CGalleryFolderList* folders = nullptr;
  CGalleryItemList* items = nullptr;
  CGalleryMetadata* metadata = nullptr;
  CGalleryStringList* strings = nullptr;
  CGalleryNameValueList* pairs = nullptr;
  CGalleryMultilingualString* texts = nullptr;
};

HRESULT Relocate(EKind kind, CGalleryCacheReader& reader, CRelocated* out) {
  switch (kind) {
    case kFolders: return CGalleryFolderList::Relocate(reader, kRecordOffset, 0, nullptr, 0, nullptr, &out->folders);
    case kItems: return CGalleryItemList::Relocate(reader, kRecordOffset, 0, nullptr, &out->items);
    case kMetadata: return CGalleryMetadata::Relocate(reader, kRecordOffset, &out->metadata);
    case kStrings: return CGalleryStringList::Relocate(reader, kRecordOffset, &out->strings);
    case kPairs: return CGalleryNameValueList::Relocate(reader, kRecordOffset, &out->pairs);
    default: return CGalleryMultilingualString::Relocate(reader, kRecordOffset, &out->texts);
  }
}

HRESULT Write(EKind kind, const CRelocated& records, CGalleryCacheStream& stream) {
  HRESULT hr = stream.Write32(0);
  if (FAILED(hr)) return hr;
  switch (kind) {
    case kFolders: return records.folders->WriteCacheRecord(stream, 0, 0);
    case kItems: return records.items->WriteCacheRecord(stream, 0);
    case kMetadata: return records.metadata->WriteCacheRecord(stream);
    case kStrings: return records.strings->WriteCacheRecord(stream);
    case kPairs: return records.pairs->WriteCacheRecord(stream);
    default: return records.texts->WriteCacheRecord(stream);
  }
}

void CheckFolder(const CGalleryFolder* folder, const CGalleryMappedFile* arena, int depth);

void CheckText(const char16_t* text, const CGalleryMappedFile* arena) {
  fuzz::Check(text == GetEmptyGalleryText() || arena->Contains(text), "a text in the arena");
  fuzz::Check(arena->Contains(text + GalleryTextLength(text)) || text == GetEmptyGalleryText(), "ends in the arena");
}

void CheckMetadata(const CGalleryMetadata* metadata, const CGalleryMappedFile* arena) {
  fuzz::Check(metadata && arena->Contains(metadata), "metadata in the arena");
  for (const char16_t* text : {metadata->identifier, metadata->version, metadata->sortKey, metadata->format,
                               metadata->originalId, metadata->showInLanguages, metadata->hideInLanguages})
    CheckText(text, arena);
  metadata->title->GetText(u"en");
  metadata->IsShownInLanguage(u"fr-CA");
  metadata->MeetsGalleryRequirements();
}

void CheckItems(const CGalleryItemList* items, const CGalleryMappedFile* arena) {
  fuzz::Check(IsValidGalleryItemList(items, false), "an item list");
  CGalleryNodeList nodes;
  for (CGalleryItemIterator it = items->GetIterator(); it.Next();) {
    const CGalleryItem* item = it.Current();
    fuzz::Check(item && arena->Contains(item), "an item in the arena");
    CheckText(item->href, arena);
    CheckMetadata(item->metadata, arena);
    GetNodeDisplayName(item);
    nodes.push_back(const_cast<CGalleryItem*>(item));
  }
  SortUniqueGalleryNodes(nodes, nullptr);
}

void CheckFolders(const CGalleryFolderList* folders, const CGalleryMappedFile* arena, int depth) {
  fuzz::Check(IsValidGalleryFolderList(folders, false), "a folder list");
  for (CGalleryFolderIterator it = folders->GetIterator(); it.Next();) CheckFolder(it.Current(), arena, depth + 1);
}

void CheckFolder(const CGalleryFolder* folder, const CGalleryMappedFile* arena, int depth) {
  fuzz::Check(folder && arena->Contains(folder), "a folder in the arena");
  // Each record is read once from its own bytes: a tree cannot be deeper than the image is long.
  fuzz::Check(depth < static_cast<int>(arena->size), "a bounded depth");
  CheckMetadata(folder->metadata, arena);
  CheckItems(folder->items, arena);
  CheckFolders(folder->subfolders, arena, depth);
  CGalleryNodeList ancestors;
  AddGalleryAncestors(folder, ancestors);
  GetNodeDisplayName(folder);
}

std::vector<BYTE> Bytes(CGalleryCacheStream& stream) {
  std::vector<BYTE> bytes(stream.GetSize());
  stream.Seek(0);
  uint32_t read = 0;
  fuzz::Check(SUCCEEDED(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read, true)), "read back");
  return bytes;
}

// Writes the records into a fresh memory stream.
std::vector<BYTE> Rewrite(EKind kind, const CRelocated& records) {
  IStream* memory = nullptr;
  fuzz::Check(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)), "a memory stream");
  CGalleryCacheStream stream;
  stream.Attach(memory);
  memory->Release();
  fuzz::Check(SUCCEEDED(Write(kind, records, stream)), "relocated records write again");
  return Bytes(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();  // the display names' translator reads no file of the user's
  if (size < 1 || size > (1u << 20)) return 0;
  const auto kind = static_cast<EKind>(data[0] % kKinds);
  std::vector<BYTE> image(data + 1, data + size);
  CGalleryCacheReader reader(image.data(), static_cast<uint32_t>(image.size()));
  fuzz::Check(SUCCEEDED(reader.Begin()), "an arena");
  CRelocated records;
  const HRESULT hr = Relocate(kind, reader, &records);
  CGalleryMappedFile* arena = reader.DetachArena();
  if (hr == S_OK) {
    if (records.folders) CheckFolders(records.folders, arena, 0);
    if (records.items) CheckItems(records.items, arena);
    if (records.metadata) CheckMetadata(records.metadata, arena);

    const std::vector<BYTE> first = Rewrite(kind, records);
    CGalleryCacheReader again(first.data(), static_cast<uint32_t>(first.size()));
    fuzz::Check(SUCCEEDED(again.Begin()), "an arena");
    CRelocated copy;
    fuzz::Check(Relocate(kind, again, &copy) == S_OK, "what the writer wrote relocates");
    CGalleryMappedFile* secondArena = again.DetachArena();
    fuzz::Check(Rewrite(kind, copy) == first, "a second round trip gives the same bytes");
    ReleaseGalleryMappedFile(&secondArena);
  } else {
    fuzz::Check(hr == E_POINTER || hr == E_OUTOFMEMORY, "a refused image is E_POINTER");
    fuzz::Check(hr != E_OUTOFMEMORY, "the arena is large enough for any image");
  }
  ReleaseGalleryMappedFile(&arena);
  return 0;
}
