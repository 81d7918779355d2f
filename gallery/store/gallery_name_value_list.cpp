// The name/value list over a packed pair buffer.
#include "gallery/store/gallery_name_value_list.h"

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_packed_pairs.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_text.h"

// Keeps name/value pairs as consecutive 0-terminated texts in one block, where an empty name marks
// the end. The list's edits and index lookups hand its block pointer to gallery_pairs, while the
// iterator walks the same characters directly with its own copy of that pointer. An edit may
// replace the block, so iterators and text pointers taken earlier must not be used after one. A
// new list starts on the shared empty text rather than null, and one loaded from a cache gets its
// block from the reader.
bool CGalleryNameValueIterator::Next() {
  if (m_done || !m_block) return false;
  const char16_t* next = m_current ? m_current : m_block;
  if (m_current) {
    // Skips the name, then the value, each with its 0. For the pair "a", "12" that is 2 + 3 = 5
    // characters.
    next += GalleryTextLength(next) + 1;
    next += GalleryTextLength(next) + 1;
  }
  if (!*next) {
    // Without this flag the null m_current would make the next call start again at the first pair.
    m_done = true;
    m_current = nullptr;
    return false;
  }
  m_current = next;
  return true;
}

const char16_t* CGalleryNameValueIterator::GetName() const { return m_current ? m_current : GetEmptyGalleryText(); }

const char16_t* CGalleryNameValueIterator::GetValue() const {
  return m_current ? m_current + GalleryTextLength(m_current) + 1 : GetEmptyGalleryText();
}

void CGalleryNameValueList::Clear() { gallery_pairs::Clear(&block); }

int CGalleryNameValueList::GetCount() const { return gallery_pairs::Count(block); }

const char16_t* CGalleryNameValueList::GetNameAt(int index) const { return gallery_pairs::FirstAt(block, index); }

const char16_t* CGalleryNameValueList::GetValueAt(int index) const { return gallery_pairs::SecondAt(block, index); }

int CGalleryNameValueList::IndexOf(std::u16string_view name) const {
  // An empty name is the end mark of the block, so it can't be the name of a stored pair.
  if (name.empty()) return -1;
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GalleryTextView(GetNameAt(i)) == name) return i;
  return -1;
}

// A missing name and a stored empty value look the same here; ContainsName tells them apart.
const char16_t* CGalleryNameValueList::GetValue(std::u16string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? GetEmptyGalleryText() : GetValueAt(index);
}

HRESULT CGalleryNameValueList::Add(std::u16string_view name, std::u16string_view value) {
  return gallery_pairs::Append(&block, name, value);
}

HRESULT CGalleryNameValueList::Set(std::u16string_view name, std::u16string_view value) {
  if (name.empty()) return E_INVALIDARG;
  const std::u16string keptName(name), keptValue(value);  // either may point into the block
  // A new name gives -1, which RemoveAt ignores. A replaced pair moves to the end of the list.
  RemoveAt(IndexOf(keptName));
  return Add(keptName, keptValue);
}

void CGalleryNameValueList::RemoveAt(int index) {
  if (index >= 0) gallery_pairs::RemoveIndices(&block, {index});
}

HRESULT CGalleryNameValueList::AddAll(const CGalleryNameValueList& other) {
  // The count is taken once, so adding a list to itself doubles it and then stops.
  const int n = other.GetCount();
  if (n == 0) return S_FALSE;
  for (int i = 0; i < n; ++i) {
    // Copies, because Add may move the block these texts point into when other is this list.
    const std::u16string name(GalleryTextView(other.GetNameAt(i))), value(GalleryTextView(other.GetValueAt(i)));
    const HRESULT hr = Add(name, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CGalleryNameValueList::AddFromText(const char16_t* text, const char16_t* separators) {
  CGalleryStringList* tokens = nullptr;
  HRESULT hr = CreateGalleryStringList(&tokens);
  if (FAILED(hr)) return hr;
  SplitGalleryString(text, tokens, separators, 0);
  hr = S_FALSE;
  // Writing i + 1 on the left avoids an unsigned wrap for zero tokens. An unpaired last token is
  // dropped: five tokens give the pairs 0-1 and 2-3.
  for (uint32_t i = 0; i + 1 < tokens->GetCount(); i += 2) {
    const HRESULT added = Add(GalleryTextView(tokens->GetAt(i)), GalleryTextView(tokens->GetAt(i + 1)));
    if (FAILED(added)) {
      hr = added;
      // Leaves the loop instead of returning, so that the tokens are still released. Pairs added
      // before the failure stay.
      break;
    }
    hr = S_OK;
  }
  ReleaseGalleryStringList(&tokens);
  return hr;
}

void CGalleryNameValueList::AppendNamesTo(std::vector<std::u16string>& names) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) names.emplace_back(GalleryTextView(GetNameAt(i)));
}

// Even an empty list points to a text, so null means the record was not set up.
bool CGalleryNameValueList::IsValid() const { return block != nullptr; }

HRESULT CGalleryNameValueList::WriteCacheRecord(CGalleryCacheStream& stream) const {
  return gallery_pairs::WriteCacheRecord(stream, block);
}

HRESULT CGalleryNameValueList::Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryNameValueList** out) {
  *out = nullptr;
  auto* list = reader.New<CGalleryNameValueList>();
  if (!list) return E_OUTOFMEMORY;
  const HRESULT hr = gallery_pairs::RelocateRecord(reader, offset, &list->block);
  if (FAILED(hr)) return hr;
  *out = list;
  return S_OK;
}

HRESULT CreateGalleryNameValueList(CGalleryNameValueList** out) {
  // Refusing a pointer already in use keeps a live list from being overwritten and lost.
  if (!out || *out) return E_INVALIDARG;
  CGalleryNameValueList* list = nullptr;
  const HRESULT hr = AllocGalleryBuffer(1, &list);
  if (FAILED(hr)) return hr;
  list->block = GetEmptyGalleryText();
  *out = list;
  return S_OK;
}

void ReleaseGalleryNameValueList(CGalleryNameValueList** list) {
  if (!list || !*list) return;
  (*list)->Clear();
  FreeGalleryBuffer(list);
}
