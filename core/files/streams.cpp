/*
 * Provides IStream over a file being written, a file being read and a growing memory block. The
 * writing stream keeps one open FILE from construction and commits it in its destructor. The
 * reading stream holds a path, a size and a position, and opens and closes the file inside each
 * call that touches it. The memory stream appends until GetBuffer or GetText takes its bytes and
 * leaves it empty.
 */
#include "core/files/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/text.h"

CWritableFileStream::CWritableFileStream(const CFilePath& path) { m_open = m_file.Begin(path); }

CWritableFileStream::~CWritableFileStream() {
  if (m_open) m_file.Commit();
}

void CWritableFileStream::SwitchTo(bool reading) {
  // Moving by 0 keeps the offset; runs of reads or of writes skip it.
  if (m_reading != reading) std::fseek(m_file.File(), 0, SEEK_CUR);
  m_reading = reading;
}

HRESULT CWritableFileStream::Read(void* buffer, ULONG count, ULONG* read) {
  if (!buffer || !read) return E_FAIL;
  *read = 0;
  if (!m_open) return E_FAIL;
  SwitchTo(true);
  *read = static_cast<ULONG>(std::fread(buffer, 1, count, m_file.File()));
  return *read > 0 ? S_OK : S_FALSE;
}

HRESULT CWritableFileStream::Write(const void* bytes, ULONG count, ULONG* written) {
  // Stays 0 for a stream that did not open or for null bytes, so the call then fails unless count
  // is 0 too.
  size_t n = 0;
  if (m_open && bytes) {
    SwitchTo(false);
    n = std::fwrite(bytes, 1, count, m_file.File());
  }
  if (written) *written = static_cast<ULONG>(n);
  return n == count ? S_OK : E_FAIL;
}

HRESULT CWritableFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  if (!m_open) return E_FAIL;
  int whence = origin == STREAM_SEEK_CUR ? SEEK_CUR : origin == STREAM_SEEK_END ? SEEK_END : SEEK_SET;
  // The low half is taken as signed: 0xFFFFFFFC from the current position moves back 4 bytes.
  if (std::fseek(m_file.File(), static_cast<LONG>(move.u.LowPart), whence) != 0) return E_FAIL;
  // This fseek already allows either direction next, so a following write needs no further move.
  m_reading = false;
  if (newPosition) {
    long position = std::ftell(m_file.File());
    newPosition->QuadPart = position < 0 ? 0 : static_cast<ULONGLONG>(position);
  }
  return S_OK;
}

CReadableStreamOnFile::CReadableStreamOnFile(const CFilePath& path, LONGLONG size, LONGLONG position)
    : m_path(path), m_size(size), m_position(position) {}

// The caller closes the returned file; after a failed seek it is closed here.
FILE* CReadableStreamOnFile::OpenAtPosition() const {
  FILE* file = OpenFilePath(m_path, "rb");
  if (file && fseeko(file, m_position, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

HRESULT CReadableStreamOnFile::Read(void* buffer, ULONG count, ULONG* read) {
  if (!buffer || !read) return E_FAIL;
  *read = 0;
  FILE* file = OpenAtPosition();
  if (!file) return E_FAIL;
  *read = static_cast<ULONG>(std::fread(buffer, 1, count, file));
  std::fclose(file);
  // No handle survives the call, so the position for the next one has to be kept here.
  m_position += *read;
  return *read > 0 ? S_OK : S_FALSE;
}

HRESULT CReadableStreamOnFile::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  LONGLONG base;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = m_position; break;
    case STREAM_SEEK_END: base = m_size; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  // A sum that does not fit lies beyond any end.
  LONGLONG position;
  // With size 100 and position 90, a move of 20 from the current position gives 110 and is
  // refused, leaving the position at 101; a move of 10 reaches 100, the end itself, and is
  // accepted.
  if (__builtin_add_overflow(base, move.QuadPart, &position) || position < 0 || position > m_size) {
    m_position = m_size + 1;
    return STG_E_INVALIDFUNCTION;
  }
  m_position = position;
  if (newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(position);
  // Opening the file tests that the position can be reached. The new position is already stored,
  // so it stays even when this fails.
  FILE* file = OpenFilePath(m_path, "rb");
  if (!file) return E_UNEXPECTED;
  bool sought = fseeko(file, position, SEEK_SET) == 0;
  if (sought && newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(ftello(file));
  std::fclose(file);
  return sought ? S_OK : E_INVALIDARG;
}

HRESULT CReadableStreamOnFile::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER*, ULARGE_INTEGER* written) {
  FILE* file = OpenAtPosition();
  if (!file) return E_FAIL;
  constexpr size_t kChunk = 20000;
  std::vector<BYTE> buffer(kChunk);
  ULONGLONG remaining = count.QuadPart, total = 0;
  HRESULT hr = S_OK;
  while (remaining > 0) {
    // A count of 50000 is read as 20000, 20000 and 10000 bytes.
    size_t n = std::fread(buffer.data(), 1, static_cast<size_t>(std::min<ULONGLONG>(remaining, kChunk)), file);
    if (n == 0) {
      hr = E_FAIL;
      break;
    }
    ULONG put = 0;
    // Without a target the bytes are still read, but total stays 0. The loop counts down by bytes
    // read, while total adds up what the target reports.
    if (target) target->Write(buffer.data(), static_cast<ULONG>(n), &put);
    total += put;
    remaining -= n;
  }
  std::fclose(file);
  if (SUCCEEDED(hr) && written) written->QuadPart = total;
  return hr;
}

HRESULT CReadableStreamOnFile::Stat(STATSTG* stat, DWORD flags) {
  if (!stat) return STG_E_INVALIDPOINTER;
  // Saved before the structure is cleared, so a caller that asks for no name gets its own pointer
  // back.
  LPOLESTR name = stat->pwcsName;
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = static_cast<ULONGLONG>(m_size);
  if (flags & STATFLAG_NONAME) {
    stat->pwcsName = name;
  } else {
    // The name is a lone terminator, allocated with CoTaskMemAlloc because the caller frees it
    // under COM rules.
    stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(WCHAR)));
    if (!stat->pwcsName) return E_OUTOFMEMORY;
    stat->pwcsName[0] = 0;
  }
  return S_OK;
}

// The clone starts at the same position and then moves independently. Its size is measured afresh,
// and it fails when the file no longer opens.
HRESULT CReadableStreamOnFile::Clone(IStream** clone) {
  if (!clone) return E_POINTER;
  *clone = CreateReadableStreamOnFileAt(m_path, m_position).Detach();
  return *clone ? S_OK : E_FAIL;
}

HRESULT CWriteableBufferStream::Write(const void* bytes, ULONG count, ULONG* written) {
  if (count > 0 && bytes) {
    DWORD needed = m_size + count;
    // A first write of 10 bytes allocates 4010. One byte more than those 4010 gives the larger of
    // 8011 and 8020. Limiting the old capacity before doubling keeps the product within a DWORD.
    if (needed > m_capacity) {
      // Grows by at least the 4000 bytes beyond what is needed, and doubles for large texts, so
      // many small writes do not copy the buffer over and over.
      DWORD capacity = std::max<DWORD>(needed + 4000, std::min<DWORD>(m_capacity, 0x40000000) * 2);
      // Not zeroed first: every byte up to the size is written before it is read.
      auto grown = std::make_unique_for_overwrite<BYTE[]>(capacity);
      if (m_size) std::memcpy(grown.get(), m_buffer.get(), m_size);
      m_buffer = std::move(grown);
      m_capacity = capacity;
    }
    std::memcpy(m_buffer.get() + m_size, bytes, count);
    m_size = needed;
  }
  if (written) *written = count;
  return S_OK;
}

// Clearing both counts makes the next write allocate again. Call GetSize first if the length is
// needed, as it is 0 afterwards.
std::unique_ptr<BYTE[]> CWriteableBufferStream::GetBuffer() {
  m_size = 0;
  m_capacity = 0;
  return std::move(m_buffer);
}

std::string CWriteableBufferStream::GetText() {
  const BYTE zero = 0;
  // The added zero ends the string and guarantees a buffer even when nothing was written, which
  // then gives an empty text.
  Write(&zero, 1, nullptr);
  std::unique_ptr<BYTE[]> buffer = GetBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.get()));
}

CComPtr<IStream> CreateFileStream(const CFilePath& path) {
  return path.IsEmpty() ? CComPtr<IStream>() : AttachIfOpen(new CWritableFileStream(path));
}

CComPtr<IStream> CreateReadableStreamOnFile(const CFilePath& path) { return CreateReadableStreamOnFileAt(path, 0); }

CComPtr<IStream> CreateReadableStreamOnFileAt(const CFilePath& path, LONGLONG position) {
  CComPtr<IStream> stream;
  // On Linux a directory can be opened for reading with fopen, so it is ruled out first.
  FILE* file = IsDirectoryPath(path) ? nullptr : OpenFilePath(path, "rb");
  if (!file) return stream;
  LONGLONG size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : 0;
  std::fclose(file);
  stream.Attach(new CReadableStreamOnFile(path, size, position));
  return stream;
}

CComPtr<IStreamOnBuffer> CreateBufferStream() {
  CComPtr<IStreamOnBuffer> stream;
  stream.Attach(new CWriteableBufferStream());
  return stream;
}

QString Utf8ToWide(std::string_view text) { return platform::QStr(platform::Utf8ToUtf16(text)); }

QString AnsiToWide(std::string_view text) { return platform::QStr(platform::AnsiToUtf16(text)); }

std::string WideToUtf8(const QString& text) { return platform::Utf16ToUtf8(platform::U16(text)); }
