// The heap blocks of the gallery model: every text field of a node and every array is one block
// made and freed by these helpers, and one shared empty text stands for every unset text.
//
// Rules every gallery type keeps:
// - Texts are UTF-16 code units (char16_t), zero-terminated; never wchar_t (32 bits here), since
//   packed buffers, the cache file and the djb2 names depend on 16-bit units.
// - An unset text field holds the shared empty text (GetEmptyGalleryText), never null; readers
//   treat null, "" and the single character U+FEFF alike as empty (IsEmptyGalleryText), because
//   the gallery's XML writers write an empty text as U+FEFF.
// - Memory inside a mapped cache (IsInMappedGalleryFile) and the shared empty text are never
//   freed: FreeGalleryBuffer passes over them, and ResizeGalleryBuffer copies such a block out
//   before it changes, so code need not know where a tree came from.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/com/hresult.h"

// The one shared empty text: "" (a single 0 unit), never freed.
const char16_t* GetEmptyGalleryText();

// Null, "" or the single character U+FEFF.
bool IsEmptyGalleryText(const char16_t* text);
// Any non-null text (the structural checks of a loaded tree ask for this).
bool IsGalleryTextPresent(const char16_t* text);
// Code units before the terminator; 0 for null.
size_t GalleryTextLength(const char16_t* text);
// The text as a view; empty for null.
std::u16string_view GalleryTextView(const char16_t* text);

// count × size zero-filled bytes into *block. E_INVALIDARG when *block already holds a block other
// than the shared empty text; S_FALSE (and null) for a zero size; E_OUTOFMEMORY.
HRESULT AllocGalleryBufferRaw(size_t count, size_t size, void** block);
// Frees *block unless it is null, the shared empty text or mapped memory; stores null.
void FreeGalleryBufferRaw(void** block);
// A new block of newCount × size zero-filled bytes holding the first oldCount × size bytes of the
// old one, which is freed (mapped memory is left alone). newCount 0 frees and returns S_OK; with
// oldCount 0 any old block is freed and a fresh one made.
HRESULT ResizeGalleryBufferRaw(size_t oldCount, size_t newCount, size_t size, void** block);
// Removes element index of count by moving the later ones down and zeroing the freed last slot;
// S_FALSE and no change for an index not below count; removing the only element frees the block.
// A block in mapped memory is copied out first.
HRESULT RemoveGalleryBufferAtRaw(size_t index, size_t count, size_t size, void** block);

template <class T>
HRESULT AllocGalleryBuffer(size_t count, T** block) {
  void* raw = const_cast<void*>(static_cast<const void*>(*block));
  const HRESULT hr = AllocGalleryBufferRaw(count, sizeof(T), &raw);
  *block = static_cast<T*>(raw);
  return hr;
}
template <class T>
void FreeGalleryBuffer(T** block) {
  void* raw = const_cast<void*>(static_cast<const void*>(*block));
  FreeGalleryBufferRaw(&raw);
  *block = nullptr;
}
template <class T>
HRESULT ResizeGalleryBuffer(size_t oldCount, size_t newCount, T** block) {
  void* raw = const_cast<void*>(static_cast<const void*>(*block));
  const HRESULT hr = ResizeGalleryBufferRaw(oldCount, newCount, sizeof(T), &raw);
  *block = static_cast<T*>(raw);
  return hr;
}
template <class T>
HRESULT RemoveGalleryBufferAt(size_t index, size_t count, T** block) {
  void* raw = const_cast<void*>(static_cast<const void*>(*block));
  const HRESULT hr = RemoveGalleryBufferAtRaw(index, count, sizeof(T), &raw);
  *block = static_cast<T*>(raw);
  return hr;
}

// Copies text into a new block stored in *field after freeing the old one; null or "" stores the
// shared empty text. E_INVALIDARG for a null field, E_OUTOFMEMORY (the old text then stays).
HRESULT SetGalleryText(const char16_t** field, const char16_t* text);
HRESULT SetGalleryText(const char16_t** field, std::u16string_view text);
// Frees the block and stores the shared empty text.
void ClearGalleryText(const char16_t** field);
