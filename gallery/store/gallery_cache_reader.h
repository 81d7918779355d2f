// Relocating a binary cache image: the records of a cache file (32-bit little-endian fields,
// pointers stored as file offsets) become the gallery's native records.
//
// The native records have 64-bit pointers, so they cannot take the file's place; the reader
// builds them in an arena, one zero-filled block registered as mapped gallery memory
// (CreateGalleryMappedBuffer). Everything in the arena is therefore never freed piecewise: the
// release calls pass over it, lists copy themselves out before they change, and the whole tree
// goes with the arena (DetachArena hands it to the owner, the manifest).
//
// Nothing is trusted. Every record and text is read only after its whole extent was checked to
// lie inside the image; a text must end with its terminator inside the image; every offset is
// 4-aligned; and each byte of the image may belong to one record or text only (Claim), so a
// damaged or hostile file can make no cycle, share no record and cost no more than its size.
// A native record takes twice the bytes of its file record (64-bit pointers), a text no more
// than it did in the file plus at most 6 bytes of alignment before the next record, which is no
// more than 1.5 times its file extent: the arena of kArenaFactor × size + kArenaSlack bytes never
// runs out for the records of this store.
// Folders nest at most kMaxFolderDepth deep, so that a file cannot take the stack of the thread
// that loads it. Any failure is E_POINTER (E_OUTOFMEMORY for a full arena); the caller then drops
// the arena.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/com/hresult.h"

struct CGalleryMappedFile;

// One stored pointer field: 0 stays null (S_FALSE), an offset below the image's size is kept
// (S_OK), anything else is E_POINTER.
HRESULT RelocateGalleryPointer(uint32_t offset, uint32_t size);

class CGalleryCacheReader {
 public:
  static constexpr size_t kArenaFactor = 3;
  static constexpr size_t kArenaSlack = 256;
  static constexpr int kMaxFolderDepth = 512;

  // The image must outlive the reader; it is never written.
  CGalleryCacheReader(const BYTE* image, uint32_t size);
  ~CGalleryCacheReader();
  CGalleryCacheReader(const CGalleryCacheReader&) = delete;
  CGalleryCacheReader& operator=(const CGalleryCacheReader&) = delete;

  // Makes the arena; E_OUTOFMEMORY.
  HRESULT Begin();
  // The arena with every record built so far; the reader forgets it.
  CGalleryMappedFile* DetachArena();

  uint32_t GetSize() const { return m_size; }
  // Claims [offset, offset + bytes) for one record: S_FALSE for offset 0 (no record), E_POINTER
  // when it is unaligned, outside the image or overlaps a claimed byte.
  HRESULT ClaimRecord(uint32_t offset, uint32_t bytes);
  // A 32-bit field of a claimed record.
  uint32_t Read32(uint32_t offset) const;
  // A text stored at offset: its units up to the terminator, which must lie inside the image;
  // copied into the arena. Offset 0 is E_POINTER: the writer stores every text.
  HRESULT ReadText(uint32_t offset, const char16_t** text);
  // A packed block of zero-terminated texts taken `perEntry` at a time, ended by an empty first
  // text ("a\0b\0c\0d\0\0"); offset 0 gives the shared empty text.
  HRESULT ReadPackedTexts(uint32_t offset, int perEntry, const char16_t** block);

  // Around the relocation of one folder: false when it would nest too deep.
  bool EnterFolder() { return ++m_depth <= kMaxFolderDepth; }
  void LeaveFolder() { --m_depth; }

  // Zero-filled native storage in the arena; null when it is full.
  template <class T>
  T* New(size_t count = 1) {
    static_assert(std::is_trivially_destructible_v<T>);
    void* place = Allocate(sizeof(T) * count, alignof(T));
    return place ? new (place) T[count] : nullptr;
  }

 private:
  void* Allocate(size_t bytes, size_t alignment);
  // The length in units of the text at offset, terminator excluded; false when it runs out.
  bool MeasureText(uint32_t offset, uint32_t* units) const;

  const BYTE* m_image;
  uint32_t m_size;
  std::vector<bool> m_claimed;  // one flag per 4-byte unit of the image
  CGalleryMappedFile* m_arena = nullptr;
  size_t m_used = 0;
  int m_depth = 0;
};
