/*
 * Keeps byte blocks on the C heap and hands out the address of a block's control record as its
 * handle. GlobalAlloc enters the record in one set of live blocks and GlobalFree takes it out; the
 * calls between look the handle up there first, so a value that is not in the set is never
 * dereferenced. One mutex guards the set and the records in it. The handle stays the same when the
 * bytes move.
 */
#include "platform/win/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/win/errors.h"

namespace {

struct GlobalBlock {
  BYTE* data = nullptr;
  SIZE_T size = 0;
  SIZE_T capacity = 0;
  UINT locks = 0;
};

std::mutex g_mutex;
// Callers hold g_mutex. The set is never deleted, so it stays usable while static objects are
// destroyed at exit.
std::unordered_set<GlobalBlock*>& LiveBlocks() {
  static auto* blocks = new std::unordered_set<GlobalBlock*>();
  return *blocks;
}

// The block behind a handle, or null (with the last error set) when the handle is not live.
GlobalBlock* Lookup(HGLOBAL mem) {
  auto* block = reinterpret_cast<GlobalBlock*>(mem);
  if (!block || !LiveBlocks().count(block)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return block;
}

// Capacity only grows: 100 bytes for an empty block step through 16, 32 and 64 to 128, and
// shrinking just lowers size.
bool Resize(GlobalBlock* block, SIZE_T bytes, bool zero) {
  if (bytes > block->capacity) {
    // Blocks grow geometrically so that a stream written piece by piece stays linear.
    SIZE_T capacity = block->capacity ? block->capacity : 16;
    while (capacity < bytes) capacity = capacity > (SIZE_MAX / 2) ? bytes : capacity * 2;
    // The bytes may move here, which ends the use of pointers from an earlier GlobalLock. On
    // failure realloc keeps the old bytes, and the block is unchanged.
    auto* data = static_cast<BYTE*>(std::realloc(block->data, capacity));
    if (!data) return false;
    block->data = data;
    block->capacity = capacity;
  }
  // Counts from the old size, not the capacity, so bytes left behind by an earlier shrink are
  // cleared too.
  if (zero && bytes > block->size) std::memset(block->data + block->size, 0, bytes - block->size);
  block->size = bytes;
  return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto* block = new GlobalBlock();
  if (!Resize(block, bytes, (flags & GMEM_ZEROINIT) != 0)) {
    delete block;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard lock(g_mutex);
  LiveBlocks().insert(block);
  return reinterpret_cast<HGLOBAL>(block);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  if (!block) return nullptr;
  if (flags & GMEM_MODIFY) return mem;
  if (!Resize(block, bytes, (flags & GMEM_ZEROINIT) != 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  if (!block) return nullptr;
  // As on the system, a block of zero bytes has no address.
  if (block->size == 0) return nullptr;
  ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  if (!block) return FALSE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED_COMPAT);
    return FALSE;
  }
  --block->locks;
  // FALSE means either the last unlock or a failure; NO_ERROR marks the former.
  SetLastError(NO_ERROR);
  return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  // The mask keeps a count from ever equalling 0x8000, the answer for a handle that is not live.
  return block ? (block->locks & 0xFF) : 0x8000;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  std::lock_guard lock(g_mutex);
  GlobalBlock* block = Lookup(mem);
  if (!block) return mem;
  LiveBlocks().erase(block);
  std::free(block->data);
  delete block;
  return nullptr;
}
