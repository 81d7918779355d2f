// The one implementation of the gallery's lists of node pointers (items, folders, and later
// organizations and manifests). A list owns its array, never the nodes. Growth is a policy:
// exactly one slot per insertion, or the capacity chain 0, 16, 64, 256, 4096, 16384 and then
// 4096 more at a time. An index at or beyond the count reads as null; removals there change
// nothing. Iterators read the array directly: the list must not change while it is iterated.
#pragma once

#include <cstdint>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_object.h"

class CGalleryCacheReader;
class CGalleryCacheStream;

enum class EGalleryListGrowth { kExact, kChain };

// The capacity after a full list of `capacity` slots grows.
uint32_t NextGalleryListCapacity(uint32_t capacity);

template <class T>
class CGalleryNodeIterator {
 public:
  CGalleryNodeIterator(T* const* first, T* const* end) : m_first(first), m_end(end) {}
  // Advances; false once the end is passed (and from then on).
  bool Next() {
    if (!m_first || m_current == m_end) return false;
    m_current = m_current ? m_current + 1 : m_first;
    return m_current != m_end;
  }
  // The current node; null when not on an entry.
  T* Current() const { return m_current && m_current != m_end ? *m_current : nullptr; }

 private:
  T* const* m_first;
  T* const* m_end;
  T* const* m_current = nullptr;
};

template <class T, EGalleryListGrowth kGrowth>
struct CGalleryPointerList {
  T** entries;
  uint32_t count;
  uint32_t capacity;  // equal to count for the exact growth

  uint32_t GetCount() const { return count; }
  T* GetAt(uint32_t index) const { return index < count && entries ? entries[index] : nullptr; }

  // E_INVALIDARG for null; a failed growth leaves the list as it was.
  HRESULT Add(T* node) {
    if (!node) return E_INVALIDARG;
    if (count == capacity || !entries) {
      const uint32_t grown = kGrowth == EGalleryListGrowth::kChain ? NextGalleryListCapacity(capacity) : count + 1;
      const HRESULT hr = ResizeGalleryBuffer(count, grown, &entries);
      if (FAILED(hr)) return hr;
      capacity = grown;
    }
    entries[count++] = node;
    return S_OK;
  }

  // S_FALSE for an index out of range. The later entries move down; the capacity drops to 0
  // when the last entry goes.
  HRESULT RemoveAt(uint32_t index) {
    if (index >= count) return S_FALSE;
    if (count == 1) {
      RemoveAll();
      return S_OK;
    }
    const uint32_t span = kGrowth == EGalleryListGrowth::kChain ? capacity : count;
    const HRESULT hr = RemoveGalleryBufferAt(index, span, &entries);
    if (FAILED(hr)) return hr;
    --count;
    if (kGrowth == EGalleryListGrowth::kExact) capacity = count;
    return S_OK;
  }

  void RemoveAll() {
    FreeGalleryBuffer(&entries);
    count = capacity = 0;
  }

  int IndexOf(const T* node) const {
    for (uint32_t i = 0; i < count; ++i)
      if (entries[i] == node) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T* node) const { return IndexOf(node) >= 0; }

  // The first node whose metadata identifier compares 0 under CompareGalleryText; a null text
  // finds nothing.
  int IndexOfIdentifier(const char16_t* identifier) const {
    if (!identifier) return -1;
    for (uint32_t i = 0; i < count; ++i)
      if (CompareGalleryText(identifier, CGalleryObject::GetIdentifier(entries[i])) == 0) return static_cast<int>(i);
    return -1;
  }
  T* FindByIdentifier(const char16_t* identifier) const {
    const int index = IndexOfIdentifier(identifier);
    return index < 0 ? nullptr : entries[index];
  }
  bool ContainsIdentifier(const char16_t* identifier) const { return IndexOfIdentifier(identifier) >= 0; }

  CGalleryNodeIterator<T> GetIterator() const {
    return entries ? CGalleryNodeIterator<T>(entries, entries + count) : CGalleryNodeIterator<T>(nullptr, nullptr);
  }
};

// A null list gives an empty iteration.
template <class List>
auto GetGalleryListIterator(const List* list) -> decltype(list->GetIterator()) {
  return list ? list->GetIterator() : decltype(list->GetIterator())(nullptr, nullptr);
}

// The list records' factory, release and check, once for every list kind: a zeroed record;
// the array and the record freed (mapped memory excepted), the nodes left alone; storage present
// unless empty and, when deep, every node passing isValidNode(node, true).
template <class List>
HRESULT CreateGalleryPointerList(List** out) {
  if (!out || *out) return E_INVALIDARG;
  return AllocGalleryBuffer(1, out) == S_OK ? S_OK : E_OUTOFMEMORY;
}

template <class List>
void ReleaseGalleryPointerList(List** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();
  FreeGalleryBuffer(list);
}

template <class List, class IsValidNode>
bool IsValidGalleryPointerList(const List* list, bool deep, IsValidNode isValidNode) {
  if (!list || (list->count && !list->entries)) return false;
  if (!deep) return true;
  for (uint32_t i = 0; i < list->count; ++i)
    if (!isValidNode(list->entries[i], true)) return false;
  return true;
}
