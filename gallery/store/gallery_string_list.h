// The gallery's list of texts: (text, owned flag) pairs in one array that grows by exactly one
// entry per insertion. An owned text is the list's own copy, freed when its entry goes; a borrowed
// one (owned false) is only pointed to and must outlive the list. Indexes are zero-based; reads
// out of range give "" and removals out of range change nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/hresult.h"

class CGalleryCacheReader;
class CGalleryCacheStream;

struct CGalleryStringPair {
  const char16_t* text;
  int32_t owned;
};

class CGalleryStringIterator {
 public:
  CGalleryStringIterator(const CGalleryStringPair* first, const CGalleryStringPair* end)
      : m_first(first), m_end(end), m_current(nullptr) {}
  // Moves to the next entry; false once the end is passed (and from then on).
  bool Next();
  // The current text; "" when not on an entry.
  const char16_t* GetText() const;

 private:
  const CGalleryStringPair* m_first;
  const CGalleryStringPair* m_end;
  const CGalleryStringPair* m_current;
};

struct CGalleryStringList {
  CGalleryStringPair* entries = nullptr;
  uint32_t count = 0;

  uint32_t GetCount() const { return count; }
  const char16_t* GetAt(uint32_t index) const;
  // A null text is stored as "". Owned texts are copied.
  HRESULT Add(const char16_t* text, bool owned);
  HRESULT Add(std::u16string_view text);
  // An index at or beyond the count appends.
  HRESULT InsertAt(uint32_t index, const char16_t* text, bool owned);
  HRESULT RemoveAt(uint32_t index);
  void RemoveAll();
  // Exact code-unit comparison; -1 when absent.
  int IndexOf(const char16_t* text) const;
  bool Contains(const char16_t* text) const { return IndexOf(text) >= 0; }
  // In CompareGalleryText order.
  void Sort();
  CGalleryStringIterator GetIterator() const { return {entries, entries + count}; }

  // The cache record: 8 bytes (entries, count), then count 8-byte pairs, then each text.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream) const;
  // Builds the list stored at offset of the reader's image (see gallery_cache_reader.h).
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryStringList** out);
};

HRESULT CreateGalleryStringList(CGalleryStringList** out);
// Frees owned texts, the array and the record (mapped memory excepted); stores null.
void ReleaseGalleryStringList(CGalleryStringList** list);
