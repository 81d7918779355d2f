// The relocating reader of cache images.
#include "gallery/store/gallery_cache_reader.h"

#include <bit>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_mapped_file.h"

// Turns the texts of a cache image into arena copies and hands out arena room for its records,
// until the whole arena is given away. Begin has to come first, since New gives null without an
// arena. A text is measured, then claimed, then copied, so a bad offset is refused before any
// arena room is spent on it. The claim flags and the arena's fill mark are the state that the
// calls share.
static_assert(std::endian::native == std::endian::little, "cache texts are read as stored");

namespace {
constexpr uint32_t kUnit = 4;
}

HRESULT RelocateGalleryPointer(uint32_t offset, uint32_t size) {
  if (offset == 0) return S_FALSE;
  return offset < size ? S_OK : E_POINTER;
}

CGalleryCacheReader::CGalleryCacheReader(const BYTE* image, uint32_t size)
    : m_image(image), m_size(image ? size : 0), m_claimed((m_size + kUnit - 1) / kUnit, false) {}

CGalleryCacheReader::~CGalleryCacheReader() { ReleaseGalleryMappedFile(&m_arena); }

HRESULT CGalleryCacheReader::Begin() {
  ReleaseGalleryMappedFile(&m_arena);
  m_used = 0;
  return CreateGalleryMappedBuffer(kArenaFactor * m_size + kArenaSlack, &m_arena);
}

CGalleryMappedFile* CGalleryCacheReader::DetachArena() {
  CGalleryMappedFile* arena = m_arena;
  // Forgetting the arena here keeps the destructor from releasing what the caller now owns.
  m_arena = nullptr;
  return arena;
}

// Tests the whole extent before marking any of it, so a refused claim leaves the flags unchanged.
// For offset 100 and 10 bytes, first is 25 and last is 28: units 25 to 27 are taken, the two
// padding bytes included.
HRESULT CGalleryCacheReader::ClaimRecord(uint32_t offset, uint32_t bytes) {
  if (offset == 0) return S_FALSE;
  if (offset % kUnit || offset >= m_size || bytes > m_size - offset) return E_POINTER;
  const uint32_t first = offset / kUnit;
  const uint32_t last = (offset + bytes + kUnit - 1) / kUnit;  // one past, padding included
  for (uint32_t unit = first; unit < last; ++unit)
    if (m_claimed[unit]) return E_POINTER;
  for (uint32_t unit = first; unit < last; ++unit) m_claimed[unit] = true;
  return S_OK;
}

uint32_t CGalleryCacheReader::Read32(uint32_t offset) const {
  // Out of range reads as 0, which a pointer field takes as "none".
  if (offset > m_size || m_size - offset < 4) return 0;
  const BYTE* p = m_image + offset;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool CGalleryCacheReader::MeasureText(uint32_t offset, uint32_t* units) const {
  uint32_t n = 0;
  for (uint32_t at = offset; m_size - at >= sizeof(char16_t); at += sizeof(char16_t), ++n) {
    if (m_image[at] == 0 && m_image[at + 1] == 0) {
      *units = n;
      return true;
    }
  }
  return false;
}

HRESULT CGalleryCacheReader::ReadText(uint32_t offset, const char16_t** text) {
  uint32_t units = 0;
  if (offset == 0 || offset % kUnit || offset >= m_size || !MeasureText(offset, &units)) return E_POINTER;
  HRESULT hr = ClaimRecord(offset, (units + 1) * sizeof(char16_t));
  if (hr != S_OK) return E_POINTER;
  if (units == 0) {
    *text = GetEmptyGalleryText();
    return S_OK;
  }
  auto* copy = New<char16_t>(units + 1);
  if (!copy) return E_OUTOFMEMORY;
  // Leaves out the terminator and counts on the arena's zero fill for it.
  std::memcpy(copy, m_image + offset, units * sizeof(char16_t));
  *text = copy;
  return S_OK;
}

HRESULT CGalleryCacheReader::ReadPackedTexts(uint32_t offset, int perEntry, const char16_t** block) {
  if (offset == 0) {
    *block = GetEmptyGalleryText();
    return S_OK;
  }
  if (offset % kUnit || offset >= m_size) return E_POINTER;
  // Walk entry by entry; each text of an entry must end inside the image.
  uint32_t at = offset;
  // Only an empty first text ends the walk; an empty later text of an entry is kept as data. With
  // perEntry 2, "a\0b\0\0" at offset 100 moves at to 104, 108 and 110, so bytes is 10.
  for (;;) {
    uint32_t units = 0;
    if (!MeasureText(at, &units)) return E_POINTER;
    at += (units + 1) * sizeof(char16_t);
    if (units == 0) break;
    for (int rest = 1; rest < perEntry; ++rest) {
      if (!MeasureText(at, &units)) return E_POINTER;
      at += (units + 1) * sizeof(char16_t);
    }
  }
  const uint32_t bytes = at - offset;
  if (ClaimRecord(offset, bytes) != S_OK) return E_POINTER;
  if (bytes == sizeof(char16_t)) {
    *block = GetEmptyGalleryText();
    return S_OK;
  }
  auto* copy = New<char16_t>(bytes / sizeof(char16_t));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, m_image + offset, bytes);
  *block = copy;
  return S_OK;
}

void* CGalleryCacheReader::Allocate(size_t bytes, size_t alignment) {
  if (!m_arena || !m_arena->data) return nullptr;
  // Rounds up to the alignment: with 10 bytes used and alignment 8, the block starts at 16.
  size_t start = (m_used + alignment - 1) / alignment * alignment;
  if (start > m_arena->size || bytes > m_arena->size - start) return nullptr;
  m_used = start + bytes;
  return m_arena->data + start;
}
