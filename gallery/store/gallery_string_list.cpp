// The gallery's list of texts.
#include "gallery/store/gallery_string_list.h"

#include <algorithm>
#include <new>
#include <string>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_model.h"

namespace {
// Keeps an array of text pointers, each with an ownership flag, and saves it to and rebuilds it
// from a cache image. Both Add forms go through InsertAt, which copies owned texts and grows the
// array. RemoveAt and RemoveAll free texts through FreeEntryText, which goes by the flag.
// WriteCacheRecord and Relocate are a pair and must agree on the field offsets and on the two
// sizes set here.
constexpr uint32_t kRecordSize = 8;
constexpr uint32_t kPairSize = 8;

void FreeEntryText(CGalleryStringPair& pair) {
  if (pair.owned) FreeGalleryBuffer(&pair.text);
  pair.text = nullptr;
}
}  // namespace

// A null m_current means not started and m_end means finished, so the end stays the end. A null
// array is finished from the first call.
bool CGalleryStringIterator::Next() {
  if (!m_first || m_current == m_end) return false;
  m_current = m_current ? m_current + 1 : m_first;
  return m_current != m_end;
}

const char16_t* CGalleryStringIterator::GetText() const {
  return m_current && m_current != m_end ? m_current->text : GetEmptyGalleryText();
}

const char16_t* CGalleryStringList::GetAt(uint32_t index) const {
  return index < count && entries ? entries[index].text : GetEmptyGalleryText();
}

HRESULT CGalleryStringList::Add(const char16_t* text, bool owned) { return InsertAt(count, text, owned); }

HRESULT CGalleryStringList::Add(std::u16string_view text) {
  // A view need not end in zero, which the pointer form of InsertAt needs. InsertAt makes the
  // list's own copy, so this one may go on return.
  const std::u16string copy(text);
  return InsertAt(count, copy.c_str(), true);
}

HRESULT CGalleryStringList::InsertAt(uint32_t index, const char16_t* text, bool owned) {
  if (!text) {
    // The shared empty text is not the list's to free, so owned is cleared here, and again below
    // when SetGalleryText gives back that same text.
    text = GetEmptyGalleryText();
    owned = false;
  }
  const char16_t* stored = text;
  if (owned) {
    stored = nullptr;
    const HRESULT hr = SetGalleryText(&stored, text);
    if (FAILED(hr)) return hr;
    if (stored == GetEmptyGalleryText()) owned = false;
  }
  // The array grows after the text is copied and count rises last, so a failure leaves the count
  // as it was, and a failed growth frees the copy just made.
  const HRESULT hr = ResizeGalleryBuffer(count, count + 1, &entries);
  if (FAILED(hr)) {
    if (owned) FreeGalleryBuffer(&stored);
    return hr;
  }
  if (index > count) index = count;
  // Moves from the back because the ranges overlap. With 3 entries and index 1, entry 2 goes to 3
  // and entry 1 to 2, which frees slot 1.
  std::move_backward(entries + index, entries + count, entries + count + 1);
  entries[index] = {stored, owned ? 1 : 0};
  ++count;
  return S_OK;
}

HRESULT CGalleryStringList::RemoveAt(uint32_t index) {
  if (index >= count) return S_FALSE;
  // Kept aside because the removal closes the gap over this slot. The text is freed only once the
  // removal has succeeded.
  CGalleryStringPair removed = entries[index];
  const HRESULT hr = RemoveGalleryBufferAt(index, count, &entries);
  if (FAILED(hr)) return hr;
  FreeEntryText(removed);
  --count;
  return S_OK;
}

void CGalleryStringList::RemoveAll() {
  // The texts go first, since their pointers are in the array that is freed next.
  for (uint32_t i = 0; i < count; ++i) FreeEntryText(entries[i]);
  FreeGalleryBuffer(&entries);
  count = 0;
}

int CGalleryStringList::IndexOf(const char16_t* text) const {
  const std::u16string_view wanted = GalleryTextView(text);
  for (uint32_t i = 0; i < count; ++i)
    if (GalleryTextView(entries[i].text) == wanted) return static_cast<int>(i);
  return -1;
}

void CGalleryStringList::Sort() {
  if (count < 2) return;
  // An array inside a mapped file goes through ResizeGalleryBuffer at its present size before it
  // is sorted; if that fails, the order stays as it was.
  if (IsInMappedGalleryFile(entries) && FAILED(ResizeGalleryBuffer(count, count, &entries))) return;
  std::stable_sort(entries, entries + count, [](const CGalleryStringPair& a, const CGalleryStringPair& b) {
    return CompareGalleryText(a.text, b.text) < 0;
  });
}

HRESULT CGalleryStringList::WriteCacheRecord(CGalleryCacheStream& stream) const {
  uint32_t record = 0;
  HRESULT hr = stream.AppendRecord(kRecordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, 4, count);
  if (FAILED(hr) || count == 0) return hr;
  uint32_t pairs = 0;
  hr = stream.PatchPointer(record, 0, stream.Tell());
  // All pairs are reserved before the first text is written, so pair i is at pairs + i * 8; three
  // entries reserve 24 bytes.
  if (SUCCEEDED(hr)) hr = stream.AppendRecord(kPairSize * count, &pairs);
  for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
    hr = stream.PatchPointer(pairs + i * kPairSize, 4, static_cast<uint32_t>(entries[i].owned));
    if (SUCCEEDED(hr)) hr = stream.WriteTextAt(pairs + i * kPairSize, 0, entries[i].text);
  }
  return hr;
}

HRESULT CGalleryStringList::Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryStringList** out) {
  *out = nullptr;
  if (reader.ClaimRecord(offset, kRecordSize) != S_OK) return E_POINTER;
  auto* list = reader.New<CGalleryStringList>();
  if (!list) return E_OUTOFMEMORY;
  const uint32_t pairs = reader.Read32(offset), n = reader.Read32(offset + 4);
  if (n) {
    // The division keeps n * 8 from wrapping in 32 bits: n = 0x20000001 would give 8 and claim a
    // single pair.
    if (n > reader.GetSize() / kPairSize || reader.ClaimRecord(pairs, n * kPairSize) != S_OK) return E_POINTER;
    // A stored pair holds a 32-bit offset where CGalleryStringPair holds a pointer, so the array
    // is built anew instead of pointing into the image.
    list->entries = reader.New<CGalleryStringPair>(n);
    if (!list->entries) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < n; ++i) {
      // The flag as stored: the texts are mapped and never freed whatever it says.
      list->entries[i].owned = static_cast<int32_t>(reader.Read32(pairs + i * kPairSize + 4));
      const HRESULT hr = reader.ReadText(reader.Read32(pairs + i * kPairSize), &list->entries[i].text);
      if (FAILED(hr)) return hr;
    }
    // Set after the loop, as *out is, so a text that cannot be read leaves the caller with null.
    list->count = n;
  }
  *out = list;
  return S_OK;
}

HRESULT CreateGalleryStringList(CGalleryStringList** out) {
  // A pointer that already holds a list is refused, since overwriting it would lose that list.
  if (!out || *out) return E_INVALIDARG;
  CGalleryStringList* list = nullptr;
  const HRESULT hr = AllocGalleryBuffer(1, &list);
  if (FAILED(hr)) return hr;
  *out = list;
  return S_OK;
}

void ReleaseGalleryStringList(CGalleryStringList** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();  // frees the heap texts of a mapped list that changed since it was read
  FreeGalleryBuffer(list);
}
