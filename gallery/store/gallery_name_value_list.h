// A list of (name, value) texts in one packed buffer (gallery_packed_pairs.h), used for the
// program requirements of metadata and the gallery's list of installed programs. Names compare
// exactly (case-sensitive); adding does not look for an existing name, so duplicates can occur.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

class CGalleryCacheReader;
class CGalleryCacheStream;

class CGalleryNameValueIterator {
 public:
  explicit CGalleryNameValueIterator(const char16_t* block) : m_block(block) {}
  bool Next();
  // The empty text outside the pairs.
  const char16_t* GetName() const;
  const char16_t* GetValue() const;

 private:
  const char16_t* m_block;
  const char16_t* m_current = nullptr;
  bool m_done = false;
};

struct CGalleryNameValueList {
  const char16_t* block;  // the shared empty text when empty

  // Frees the block (the list is then empty).
  void Clear();
  void Reset() { Clear(); }
  int GetCount() const;
  const char16_t* GetNameAt(int index) const;
  const char16_t* GetValueAt(int index) const;
  // -1 when absent or for an empty name.
  int IndexOf(std::u16string_view name) const;
  bool ContainsName(std::u16string_view name) const { return IndexOf(name) >= 0; }
  // The first pair's value, or the empty text.
  const char16_t* GetValue(std::u16string_view name) const;

  // E_INVALIDARG for an empty name; a null value is stored as "".
  HRESULT Add(std::u16string_view name, std::u16string_view value);
  // Removes the first pair of the name, then appends.
  HRESULT Set(std::u16string_view name, std::u16string_view value);
  void RemoveAt(int index);
  // S_FALSE when the other list is empty.
  HRESULT AddAll(const CGalleryNameValueList& other);
  // Splits with SplitGalleryString and adds the tokens two by two; S_FALSE when no pair was added.
  HRESULT AddFromText(const char16_t* text, const char16_t* separators);
  void AppendNamesTo(std::vector<std::u16string>& names) const;
  CGalleryNameValueIterator GetIterator() const { return CGalleryNameValueIterator(block); }

  bool IsValid() const;
  // A 4-byte record pointing to the block, written with its closing 0 (an empty list writes a
  // 4-byte zero block).
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryNameValueList** out);
};

// E_INVALIDARG for a null or non-empty out pointer; E_OUTOFMEMORY.
HRESULT CreateGalleryNameValueList(CGalleryNameValueList** out);
void ReleaseGalleryNameValueList(CGalleryNameValueList** list);
