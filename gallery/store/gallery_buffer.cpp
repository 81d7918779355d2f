// The gallery's heap blocks and the shared empty text.
#include "gallery/store/gallery_buffer.h"

#include <cstdlib>
#include <cstring>

#include "gallery/store/gallery_mapped_file.h"

namespace {
constexpr char16_t kByteOrderMark = 0xFEFF;
constinit const char16_t kEmptyText[1] = {0};

bool IsShared(const void* block) { return block == kEmptyText; }
}  // namespace

const char16_t* GetEmptyGalleryText() { return kEmptyText; }

// A text that holds just a byte order mark counts as empty too, though its length is 1.
bool IsEmptyGalleryText(const char16_t* text) {
  return !text || text[0] == 0 || (text[0] == kByteOrderMark && text[1] == 0);
}

// Tells a missing text from an empty one: a field emptied by ClearGalleryText points to the shared
// empty text, so it is present and empty at once.
bool IsGalleryTextPresent(const char16_t* text) { return text != nullptr; }

size_t GalleryTextLength(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

std::u16string_view GalleryTextView(const char16_t* text) {
  return text ? std::u16string_view(text, GalleryTextLength(text)) : std::u16string_view();
}

HRESULT AllocGalleryBufferRaw(size_t count, size_t size, void** block) {
  // Refuses to overwrite a pointer that still holds a block, which would leak it.
  if (!block || (*block && !IsShared(*block))) return E_INVALIDARG;
  const size_t bytes = count * size;
  // Dividing back reveals a wrapped product. With 64-bit sizes, 2^61 + 1 elements of 8 bytes
  // multiply to 8, and 8 / 8 is not the count, so the call fails.
  if (bytes == 0 || (size != 0 && bytes / size != count)) {
    *block = nullptr;
    return bytes == 0 ? S_FALSE : E_OUTOFMEMORY;
  }
  void* made = std::calloc(count, size);
  if (!made) return E_OUTOFMEMORY;
  *block = made;
  return S_OK;
}

void FreeGalleryBufferRaw(void** block) {
  if (!block) return;
  if (!IsInMappedGalleryFile(*block)) std::free(*block);
  *block = nullptr;
}

// The old block is given up only after the new one exists, so a failed allocation leaves it
// intact. Growing from 3 to 5 elements copies 3 and leaves the last 2 zero.
HRESULT ResizeGalleryBufferRaw(size_t oldCount, size_t newCount, size_t size, void** block) {
  if (!block) return E_INVALIDARG;
  if (newCount == 0 || size == 0) {
    FreeGalleryBufferRaw(block);
    return S_OK;
  }
  void* made = nullptr;
  const HRESULT hr = AllocGalleryBufferRaw(newCount, size, &made);
  if (FAILED(hr)) return hr;
  const size_t kept = oldCount < newCount ? oldCount : newCount;
  if (kept && *block && !IsShared(*block)) std::memcpy(made, *block, kept * size);
  FreeGalleryBufferRaw(block);
  *block = made;
  return S_OK;
}

HRESULT RemoveGalleryBufferAtRaw(size_t index, size_t count, size_t size, void** block) {
  if (!block) return E_INVALIDARG;
  if (index >= count || !*block) return S_FALSE;
  if (count == 1) {
    FreeGalleryBufferRaw(block);
    return S_OK;
  }
  if (IsInMappedGalleryFile(*block)) {
    // Mapped memory is never changed in place: the list moves to a heap block of its own.
    const HRESULT hr = ResizeGalleryBufferRaw(count, count, size, block);
    if (FAILED(hr)) return hr;
  }
  BYTE* bytes = static_cast<BYTE*>(*block);
  // Removing index 1 of 4 elements of 8 bytes moves 16 bytes from offset 16 to 8, then clears
  // bytes 24 to 31. The block keeps its size, so the caller must lower its own count.
  std::memmove(bytes + index * size, bytes + (index + 1) * size, (count - index - 1) * size);
  std::memset(bytes + (count - 1) * size, 0, size);
  return S_OK;
}

HRESULT SetGalleryText(const char16_t** field, std::u16string_view text) {
  if (!field) return E_INVALIDARG;
  if (text.empty()) {
    ClearGalleryText(field);
    return S_OK;
  }
  char16_t* made = nullptr;
  const HRESULT hr = AllocGalleryBuffer(text.size() + 1, &made);
  if (FAILED(hr)) return hr;
  // Copying before the old block is freed lets the text be a view into the field's own value. The
  // terminating zero is not written here; it comes from the zeroed extra element.
  std::memcpy(made, text.data(), text.size() * sizeof(char16_t));
  FreeGalleryBuffer(field);
  *field = made;
  return S_OK;
}

HRESULT SetGalleryText(const char16_t** field, const char16_t* text) {
  return SetGalleryText(field, GalleryTextView(text));
}

void ClearGalleryText(const char16_t** field) {
  if (!field) return;
  FreeGalleryBuffer(field);
  *field = kEmptyText;
}
