// ISequentialStream and IStream with their Windows contract, and a memory stream over a global
// memory block (CreateStreamOnHGlobal).
#pragma once

#include "platform/com/unknown.h"
#include "platform/win/global_memory.h"

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };

enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 };

enum STGC : DWORD { STGC_DEFAULT = 0, STGC_OVERWRITE = 1, STGC_ONLYIFCURRENT = 2 };

constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;

// What Stat tells of a stream. pwcsName is task memory that the caller frees with
// CoTaskMemFree; it is null when STATFLAG_NONAME is asked or the stream has no name.
struct STATSTG {
  LPOLESTR pwcsName = nullptr;
  DWORD type = 0;
  ULARGE_INTEGER cbSize{};
  FILETIME mtime{};
  FILETIME ctime{};
  FILETIME atime{};
  DWORD grfMode = 0;
  DWORD grfLocksSupported = 0;
  CLSID clsid{};
  DWORD grfStateBits = 0;
  DWORD reserved = 0;
};

struct ISequentialStream : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  // Reads up to cb bytes; fewer at the end of the stream. *read (when given) receives the count.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* read) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
  using Base = ISequentialStream;
  static constexpr IID kIID = platform::MakeGuid("{0000000C-0000-0000-C000-000000000046}");
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD statFlag) = 0;
  virtual HRESULT Clone(IStream** clone) = 0;
};
using LPSTREAM = IStream*;

inline constexpr IID IID_ISequentialStream = ISequentialStream::kIID;
inline constexpr IID IID_IStream = IStream::kIID;

// A read-write stream over a global memory block. With a null block a new one is made.
// The stream's size starts at the block's size; writing past the end grows the block.
// With deleteOnRelease the block is freed when the last stream over it (clones included)
// is released.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem);

namespace platform {

// Helpers for callers that work with plain numbers.
inline LARGE_INTEGER MakeLargeInteger(LONGLONG v) {
  LARGE_INTEGER li;
  li.QuadPart = v;
  return li;
}
inline ULARGE_INTEGER MakeULargeInteger(ULONGLONG v) {
  ULARGE_INTEGER li;
  li.QuadPart = v;
  return li;
}

// A CopyTo for streams that have no faster way: reads from source in chunks and writes to
// target, as the system's streams do.
HRESULT CopyStreamTo(IStream* source, IStream* target, ULONGLONG cb, ULARGE_INTEGER* read,
                     ULARGE_INTEGER* written);

}  // namespace platform
