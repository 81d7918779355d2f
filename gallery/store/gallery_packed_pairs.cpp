// Packed pair buffers.
#include "gallery/store/gallery_packed_pairs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"

namespace gallery_pairs {
namespace {

// Edits packed pair lists by unpacking them: Split turns a block into views, the change is made on
// that vector, and Rebuild packs a fresh block and frees the old one. The views point into the old
// block, so it must live until Rebuild has copied them. FirstAt, SecondAt and BlockUnits walk the
// block in place instead. WriteCacheRecord and RelocateRecord carry a list to the cache and back
// through a small record that points to the block.
constexpr uint32_t kRecordSize = 4;
constexpr int kTextsPerPair = 2;
constexpr uint32_t kEmptyBlock = 0;

struct Pair {
  std::u16string_view first, second;
};

// The views borrow the block's memory. "en\0Dog\0de\0Hund\0\0" gives (en, Dog) and (de, Hund),
// after which p stands on the last 0 and the loop ends. Only the first text is tested for the end,
// so an empty second text is an ordinary value.
std::vector<Pair> Split(const char16_t* block) {
  std::vector<Pair> pairs;
  if (!block) return pairs;
  const char16_t* p = block;
  while (*p) {
    Pair pair;
    pair.first = GalleryTextView(p);
    p += pair.first.size() + 1;
    pair.second = GalleryTextView(p);
    p += pair.second.size() + 1;
    pairs.push_back(pair);
  }
  return pairs;
}

// A new block of the pairs, stored in *block after the old one is freed.
HRESULT Rebuild(const char16_t** block, const std::vector<Pair>& pairs) {
  if (pairs.empty()) {
    Clear(block);
    return S_OK;
  }
  std::u16string packed;
  for (const Pair& pair : pairs) {
    packed.append(pair.first).push_back(0);
    packed.append(pair.second).push_back(0);
  }
  // This 0 is the empty first text that ends the list: ("en", "Dog") packs to 3 + 4 + 1 = 8 units.
  packed.push_back(0);
  char16_t* made = nullptr;
  const HRESULT hr = AllocGalleryBuffer(packed.size(), &made);
  if (FAILED(hr)) return hr;
  std::memcpy(made, packed.data(), packed.size() * sizeof(char16_t));
  // Freed only now, because the pairs may still view the old block and a failed allocation must
  // leave the caller's list as it was.
  FreeGalleryBuffer(block);
  *block = made;
  return S_OK;
}

}  // namespace

int Count(const char16_t* block) { return static_cast<int>(Split(block).size()); }

const char16_t* FirstAt(const char16_t* block, int index) {
  if (index < 0 || !block) return GetEmptyGalleryText();
  const char16_t* p = block;
  for (int i = 0; *p; ++i) {
    if (i == index) return p;
    p += GalleryTextLength(p) + 1;
    p += GalleryTextLength(p) + 1;
  }
  return GetEmptyGalleryText();
}

const char16_t* SecondAt(const char16_t* block, int index) {
  const char16_t* first = FirstAt(block, index < 0 ? 0 : index);
  if (*first == 0) return GetEmptyGalleryText();  // past the end: a pair's first text is never empty
  return first + GalleryTextLength(first) + 1;
}

size_t BlockUnits(const char16_t* block) {
  if (!block) return 1;
  const char16_t* p = block;
  while (*p) {
    p += GalleryTextLength(p) + 1;
    p += GalleryTextLength(p) + 1;
  }
  return static_cast<size_t>(p - block) + 1;
}

HRESULT Append(const char16_t** block, std::u16string_view first, std::u16string_view second) {
  if (!block || first.empty()) return E_INVALIDARG;
  // A text holding a 0 unit would end its pair early and shift every pair after it.
  if (first.find(u'\0') != first.npos) return E_INVALIDARG;
  // Without a 0, find gives npos and min picks the whole size; "ab\0c" is stored as "ab".
  second = second.substr(0, std::min(second.find(u'\0'), second.size()));
  std::vector<Pair> pairs = Split(*block);
  pairs.push_back({first, second});
  return Rebuild(block, pairs);
}

HRESULT RemoveIndices(const char16_t** block, std::vector<int> indices) {
  if (!block) return E_INVALIDARG;
  // binary_search below needs the indexes in order.
  std::sort(indices.begin(), indices.end());
  std::vector<Pair> pairs = Split(*block), kept;
  for (int i = 0; i < static_cast<int>(pairs.size()); ++i)
    if (!std::binary_search(indices.begin(), indices.end(), i)) kept.push_back(pairs[static_cast<size_t>(i)]);
  // No index matched, so the block stays in place and pointers into it remain valid.
  if (kept.size() == pairs.size()) return S_FALSE;
  return Rebuild(block, kept);
}

HRESULT SetSecondAt(const char16_t** block, int index, std::u16string_view second) {
  if (!block) return E_INVALIDARG;
  std::vector<Pair> pairs = Split(*block);
  if (index < 0 || index >= static_cast<int>(pairs.size())) return E_INVALIDARG;
  // The pair holds only a view of this copy, so it has to outlive the Rebuild call.
  const std::u16string copy(second.substr(0, std::min(second.find(u'\0'), second.size())));
  pairs[static_cast<size_t>(index)].second = copy;
  return Rebuild(block, pairs);
}

void Clear(const char16_t** block) { ClearGalleryText(block); }

HRESULT WriteCacheRecord(CGalleryCacheStream& stream, const char16_t* block) {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  if (FAILED(hr)) return hr;
  if (Count(block) == 0) {
    // The position must be taken before the write below, since that is where the 0 lands.
    hr = stream.PatchPointer(record, 0, stream.Tell());
    return FAILED(hr) ? hr : stream.Write32(kEmptyBlock);
  }
  return stream.WriteBlockAt(record, 0, block, static_cast<uint32_t>(BlockUnits(block) * sizeof(char16_t)));
}

HRESULT RelocateRecord(CGalleryCacheReader& reader, uint32_t offset, const char16_t** block) {
  // Compared with S_OK rather than tested with FAILED, so other success codes are refused too.
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  return reader.ReadPackedTexts(reader.Read32(offset), kTextsPerPair, block);
}

}  // namespace gallery_pairs
