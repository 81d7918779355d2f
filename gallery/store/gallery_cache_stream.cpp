// The cache stream over a COM stream.
#include "gallery/store/gallery_cache_stream.h"

#include <new>

#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_mapped_file.h"

namespace {
// Writes a cache file front to back while filling in pointers afterwards: AppendRecord lays down a
// zeroed record, and WriteBlockAt or WriteTextAt then points one of its fields at the current end
// and appends the data there. All of these go through Write, whose padding keeps the next block
// aligned as long as writing began at a multiple of 4. The position of the underlying stream is
// the shared state, so PatchPointer has to put it back.
constexpr uint32_t kAlignment = 4;
constexpr BYTE kPadding[kAlignment] = {0, 0, 0, 0};

void StoreLittleEndian(uint32_t value, BYTE out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}
}  // namespace

HRESULT CGalleryCacheStream::Open(const CFilePath& path, bool forWriting) {
  Close();
  if (forWriting) {
    if (!CreateFolderTree(path.GetFolder())) return E_FAIL;
    m_stream = CreateFileStream(path);
  } else {
    // A missing file gives a success code with no stream open, so callers must compare with S_OK
    // rather than use SUCCEEDED.
    if (!FileExists(path)) return S_FALSE;
    m_stream = CreateReadableStreamOnFile(path);
  }
  return m_stream ? S_OK : E_FAIL;
}

void CGalleryCacheStream::Attach(IStream* stream) { m_stream = stream; }

void CGalleryCacheStream::Close() { m_stream = nullptr; }

uint32_t CGalleryCacheStream::Tell() const {
  if (!m_stream) return 0;
  ULARGE_INTEGER position;
  position.QuadPart = 0;
  // Moving by 0 from the current position only reports it.
  if (FAILED(m_stream->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_CUR, &position))) return 0;
  return static_cast<uint32_t>(position.QuadPart);
}

HRESULT CGalleryCacheStream::Seek(uint32_t position) {
  if (!m_stream) return E_FAIL;
  return m_stream->Seek(platform::MakeLargeInteger(position), STREAM_SEEK_SET, nullptr);
}

uint32_t CGalleryCacheStream::GetSize() const {
  if (!m_stream) return 0;
  STATSTG stat{};
  if (FAILED(m_stream->Stat(&stat, STATFLAG_NONAME))) return 0;
  return static_cast<uint32_t>(stat.cbSize.QuadPart);
}

HRESULT CGalleryCacheStream::Read(void* buffer, uint32_t count, uint32_t* read, bool exact) {
  if (!read) return E_INVALIDARG;
  *read = 0;
  if (!m_stream) return E_FAIL;
  ULONG got = 0;
  const HRESULT hr = m_stream->Read(buffer, count, &got);
  *read = got;
  if (FAILED(hr)) return hr;
  // The count is already stored, so a caller that gets E_FAIL for a short read can still see how
  // much arrived.
  return exact && got < count ? E_FAIL : S_OK;
}

HRESULT CGalleryCacheStream::Write(const void* bytes, uint32_t count) {
  if (count == 0) return S_OK;
  if (!bytes) return E_INVALIDARG;
  if (!m_stream) return E_FAIL;
  ULONG written = 0;
  HRESULT hr = m_stream->Write(bytes, count, &written);
  if (SUCCEEDED(hr) && written != count) hr = E_FAIL;
  // The outer remainder turns a padding of 4 into 0: count 6 gets 2 bytes, count 8 none.
  const uint32_t padding = (kAlignment - count % kAlignment) % kAlignment;
  if (SUCCEEDED(hr) && padding) {
    hr = m_stream->Write(kPadding, padding, &written);
    if (SUCCEEDED(hr) && written != padding) hr = E_FAIL;
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CGalleryCacheStream::Write32(uint32_t value) {
  BYTE bytes[4];
  StoreLittleEndian(value, bytes);
  return Write(bytes, sizeof bytes);
}

HRESULT CGalleryCacheStream::PatchPointer(uint32_t record, uint32_t field, uint32_t value) {
  const uint32_t back = Tell();
  HRESULT hr = Seek(record + field);
  if (SUCCEEDED(hr)) hr = Write32(value);
  // Goes back even when the patch failed, so that later appends do not land inside the record; the
  // patch's own error is reported first.
  const HRESULT restored = Seek(back);
  return FAILED(hr) ? hr : restored;
}

HRESULT CGalleryCacheStream::WriteBlockAt(uint32_t record, uint32_t field, const void* bytes, uint32_t count) {
  // Tell is taken before the patch moves away, and the patch returns there, so the stored offset
  // is where the block begins.
  const HRESULT hr = PatchPointer(record, field, Tell());
  return FAILED(hr) ? hr : Write(bytes, count);
}

HRESULT CGalleryCacheStream::WriteTextAt(uint32_t record, uint32_t field, const char16_t* text) {
  if (!text) text = GetEmptyGalleryText();
  // Counting the terminator gives even "" two bytes of its own, so its field points at a real
  // text, as ReadText requires.
  const auto bytes = static_cast<uint32_t>((GalleryTextLength(text) + 1) * sizeof(char16_t));
  return WriteBlockAt(record, field, text, bytes);
}

HRESULT CGalleryCacheStream::AppendRecord(uint32_t size, uint32_t* offset) {
  *offset = Tell();
  static constexpr BYTE kZeros[64] = {};
  HRESULT hr = S_OK;
  while (SUCCEEDED(hr) && size) {
    // Full chunks are 64 bytes and need no padding, so only the last one can be padded: size 100
    // is written as 64 and 36.
    const uint32_t chunk = size < sizeof kZeros ? size : static_cast<uint32_t>(sizeof kZeros);
    hr = Write(kZeros, chunk);
    size -= chunk;
  }
  return hr;
}

HRESULT CreateGalleryCacheStream(CGalleryCacheStream** out) {
  if (!out || *out) return E_INVALIDARG;
  *out = new (std::nothrow) CGalleryCacheStream;
  return *out ? S_OK : E_OUTOFMEMORY;
}

void ReleaseGalleryCacheStream(CGalleryCacheStream** stream) {
  if (!stream || !*stream) return;
  if (!IsInMappedGalleryFile(*stream)) delete *stream;
  *stream = nullptr;
}
