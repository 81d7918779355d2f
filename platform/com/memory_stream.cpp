/*
 * Implements IStream over a block of global memory. Each stream keeps its own position, while the
 * block is shared with its clones, so bytes written or a size set through one are seen by the
 * others. No length is stored: GlobalSize of the block is the end of the stream. A private
 * interface lets the block be found again from a stream, and the copy loop at the end works
 * between any two streams through Read and Write.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"
#include "platform/win/errors.h"

namespace {

// The block shared by a stream and its clones.
struct SharedBlock {
  HGLOBAL mem = nullptr;
  bool deleteOnRelease = false;
  // Runs when the last stream sharing the block goes, so a clone can outlive the stream it came
  // from.
  ~SharedBlock() {
    if (deleteOnRelease) GlobalFree(mem);
  }
};

// Marks the streams of this file so GetHGlobalFromStream can find their block.
struct IHGlobalStream : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{6F0E8C2B-5A14-4C59-9E0D-7B0C1D7E9A31}");
  virtual HGLOBAL Block() const = 0;
};

class CHGlobalStream final : public CUnknownImpl<IStream, IHGlobalStream> {
 public:
  explicit CHGlobalStream(std::shared_ptr<SharedBlock> block) : m_block(std::move(block)) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
    if (read) *read = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    ULONGLONG size = GlobalSize(m_block->mem);
    ULONG n = 0;
    // The position may lie past the end, so it is compared before the unsigned subtraction. With
    // 10 bytes, position 8 and cb 5, n is 2; at the end it is 0 and the result is still S_OK.
    if (m_pos < size) n = static_cast<ULONG>(std::min<ULONGLONG>(cb, size - m_pos));
    if (n) {
      CGlobalLock data(m_block->mem);
      if (!data) return E_OUTOFMEMORY;
      std::memcpy(pv, data.Get() + m_pos, n);
    }
    m_pos += n;
    if (read) *read = n;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    // Writing nothing returns before the resize, so it does not grow the block even when the
    // position is past the end.
    if (cb == 0) return S_OK;
    ULONGLONG end = m_pos + cb;
    if (end > GlobalSize(m_block->mem) && !GlobalReAlloc(m_block->mem, end, GMEM_MOVEABLE))
      return STG_E_MEDIUMFULL;
    // Locked only after the resize, which may move the memory. The position advances only once the
    // bytes are in.
    CGlobalLock data(m_block->mem);
    if (!data) return E_OUTOFMEMORY;
    std::memcpy(data.Get() + m_pos, pv, cb);
    m_pos = end;
    if (written) *written = cb;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_pos); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(GlobalSize(m_block->mem)); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    // A target past the end is allowed, one below zero is not: with 10 bytes, -3 from the end
    // gives 7 and -11 fails. On failure the position stays as it was.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    m_pos = static_cast<ULONGLONG>(target);
    if (newPosition) newPosition->QuadPart = m_pos;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    if (newSize.QuadPart > SIZE_MAX) return STG_E_MEDIUMFULL;
    // Positions are not adjusted, so after a shrink a stream may stand past the end and read
    // nothing.
    if (!GlobalReAlloc(m_block->mem, static_cast<SIZE_T>(newSize.QuadPart), GMEM_MOVEABLE))
      return STG_E_MEDIUMFULL;
    return S_OK;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    return platform::CopyStreamTo(this, target, cb.QuadPart, read, written);
  }

  // Writes go straight to the block: Commit has nothing left to do, and Revert takes nothing back.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = GlobalSize(m_block->mem);
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    // Shares the block rather than copying its bytes; only the position is separate from here on.
    auto* copy = new CHGlobalStream(m_block);
    copy->m_pos = m_pos;
    *clone = copy;
    return S_OK;
  }

  HGLOBAL Block() const override { return m_block->mem; }

 private:
  std::shared_ptr<SharedBlock> m_block;
  ULONGLONG m_pos = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!mem) {
    mem = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!mem) return E_OUTOFMEMORY;
  } else {
    // GlobalSize gives 0 for an empty block as well as a bad handle. Clearing the last error first
    // keeps an old one from making an empty block look invalid.
    SetLastError(NO_ERROR);
    if (GlobalSize(mem) == 0 && GetLastError() == ERROR_INVALID_HANDLE) return E_INVALIDARG;
  }
  auto block = std::make_shared<SharedBlock>();
  block->mem = mem;
  block->deleteOnRelease = deleteOnRelease != FALSE;
  *stream = new CHGlobalStream(std::move(block));
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem) {
  if (!mem) return E_INVALIDARG;
  *mem = nullptr;
  if (!stream) return E_INVALIDARG;
  CComPtr<IHGlobalStream> hs;
  // A stream of another implementation does not know this IID and ends here. The handle given back
  // stays under the stream's ownership when deleteOnRelease was set.
  if (FAILED(stream->QueryInterface(IHGlobalStream::kIID, reinterpret_cast<void**>(&hs)))) return E_INVALIDARG;
  *mem = hs->Block();
  return S_OK;
}

namespace platform {

HRESULT CopyStreamTo(IStream* source, IStream* target, ULONGLONG cb, ULARGE_INTEGER* read,
                     ULARGE_INTEGER* written) {
  if (read) read->QuadPart = 0;
  if (written) written->QuadPart = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  BYTE buffer[64 * 1024];
  ULONGLONG totalRead = 0, totalWritten = 0;
  HRESULT hr = S_OK;
  while (totalRead < cb) {
    ULONG chunk = static_cast<ULONG>(std::min<ULONGLONG>(sizeof buffer, cb - totalRead));
    ULONG got = 0;
    // Going through a buffer means no lock on the source is held during Write, so the target may
    // be a clone that resizes the same block.
    hr = source->Read(buffer, chunk, &got);
    if (FAILED(hr) || got == 0) break;
    totalRead += got;
    ULONG put = 0;
    hr = target->Write(buffer, got, &put);
    totalWritten += put;
    if (FAILED(hr)) break;
    // A short write that reports success still ends the copy as a failure. totalRead then counts
    // the whole chunk and totalWritten only what arrived.
    if (put < got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
  }
  if (read) read->QuadPart = totalRead;
  if (written) written->QuadPart = totalWritten;
  // Reaching the source's end before cb bytes is success, and other success codes become S_OK.
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace platform
