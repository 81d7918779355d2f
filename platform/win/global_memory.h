// Global memory: a movable byte block behind a handle, locked to reach its bytes. The clipboard,
// drag and drop and memory streams pass data in these blocks.
#pragma once

#include "platform/win/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// The block's bytes are reached only through GlobalLock, also for GMEM_FIXED blocks.
// Invalid handles are detected and answered with ERROR_INVALID_HANDLE.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // null on success, the handle on failure
UINT GlobalFlags(HGLOBAL mem);    // the lock count in the low byte

// Scoped lock of a global block.
class CGlobalLock {
 public:
  explicit CGlobalLock(HGLOBAL mem) : m_mem(mem), m_data(GlobalLock(mem)) {}
  ~CGlobalLock() {
    if (m_data) GlobalUnlock(m_mem);
  }
  CGlobalLock(const CGlobalLock&) = delete;
  CGlobalLock& operator=(const CGlobalLock&) = delete;
  template <class T = BYTE>
  T* Get() const {
    return static_cast<T*>(m_data);
  }
  SIZE_T Size() const { return m_data ? GlobalSize(m_mem) : 0; }
  explicit operator bool() const { return m_data != nullptr; }

 private:
  HGLOBAL m_mem;
  void* m_data;
};
