/*
 * Reads a small piece from the start of a Flash file and picks numbers out of it by bit position
 * or by search, without parsing the whole format. Both movie probes go through ReadSwfHeader,
 * which takes plain files as they are and passes "CWS" files to InflateSwfHeader, so the probes
 * see one layout. Bit fields are then read in sequence through a position and an index that the
 * caller owns. The video probe opens its file itself and searches the leading bytes for property
 * names.
 */
#include "core/files/flash_probes.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/win/errors.h"

namespace {

constexpr size_t kSwfPrefix = 8;

// Closes a file descriptor when the scope ends.
class CFileDescriptor {
 public:
  // An empty path gives -1 without a call to open, so callers need only test Get() < 0 for both
  // cases.
  explicit CFileDescriptor(const CFilePath& path)
      : m_fd(path.IsEmpty() ? -1 : ::open(path.FsPath().c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~CFileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Reads up to count bytes; the number read, or -1 when the read call fails.
ssize_t ReadUpTo(int fd, void* buffer, size_t count) {
  // One read may deliver less than asked, so the loop goes on until the count is reached or the
  // file ends. A smaller total therefore means end of file, not failure.
  size_t total = 0;
  while (total < count) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

// Uses errno, so it must run directly after the failed call, before another call can change it.
HRESULT LastSystemError() { return HRESULT_FROM_WIN32(platform::Win32ErrorFromErrno(errno)); }

DWORD ReadSwfBits(const BYTE* bytes, int count, int& bitPosition, int& byteIndex) {
  DWORD value = 0;
  for (int i = 0; i < count; ++i) value = (value << 1) | static_cast<DWORD>(ReadSwfBit(bytes, bitPosition, byteIndex));
  return value;
}

// The big-endian double at bytes truncated toward zero, when an int can hold it.
bool ReadDimension(const BYTE* bytes, int& value) {
  // The bytes 40 74 followed by six zero bytes give 320.0 and so the value 320.
  ULONGLONG bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes[i];
  double number = std::bit_cast<double>(bits);
  // Casting a double outside the range of int is undefined, so such numbers are refused and value
  // keeps what the caller put there.
  if (!std::isfinite(number) || std::fabs(number) >= 2147483648.0) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int ReadSwfBit(const BYTE* bytes, int& bitPosition, int& byteIndex) {
  // Position 1 shifts by 7 and position 8 by 0; after 8 the position wraps to 1 in the next byte.
  // The index is not checked here, so callers must keep it inside their array.
  int bit = (bytes[byteIndex] >> (8 - bitPosition)) & 1;
  if (++bitPosition > 8) {
    bitPosition = 1;
    ++byteIndex;
  }
  return bit;
}

HRESULT InflateSwfHeader(int fd, BYTE header[kSwfHeaderSize]) {
  std::memset(header, 0, kSwfHeaderSize);
  // The prefix is stored uncompressed. Reading exactly 8 bytes leaves the file position at the
  // start of the compressed body, where the loop below goes on.
  if (::lseek(fd, 0, SEEK_SET) < 0 || ReadUpTo(fd, header, kSwfPrefix) < 0) return LastSystemError();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return E_UNEXPECTED;
  zs.next_out = header + kSwfPrefix;
  zs.avail_out = kSwfHeaderSize - kSwfPrefix;
  BYTE input[4096];
  HRESULT hr = S_OK;
  while (zs.avail_out > 0) {
    ssize_t n = ReadUpTo(fd, input, sizeof input);
    if (n < 0) {
      hr = LastSystemError();
      break;
    }
    // Replacing the input each round loses nothing: while output space is left, inflate has used
    // up all it was given.
    zs.next_in = input;
    zs.avail_in = static_cast<uInt>(n);
    int rc = inflate(&zs, Z_NO_FLUSH);
    // A body that ends early is accepted; the bytes it did not fill stay zero from the memset
    // above.
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK || n == 0) {
      hr = E_UNEXPECTED;
      break;
    }
  }
  inflateEnd(&zs);
  if (FAILED(hr)) std::memset(header + kSwfPrefix, 0, kSwfHeaderSize - kSwfPrefix);
  return hr;
}

bool ReadSwfHeader(const CFilePath& path, BYTE header[kSwfHeaderSize]) {
  CFileDescriptor file(path);
  if (file.Get() < 0) return false;
  std::memset(header, 0, kSwfHeaderSize);
  BYTE signature[3] = {};
  if (ReadUpTo(file.Get(), signature, sizeof signature) < 0) return false;
  if (std::memcmp(signature, "CWS", 3) == 0) return SUCCEEDED(InflateSwfHeader(file.Get(), header));
  // The signature test moved the position to 3, so a plain file is rewound first; InflateSwfHeader
  // rewinds by itself.
  return ::lseek(file.Get(), 0, SEEK_SET) == 0 && ReadUpTo(file.Get(), header, kSwfHeaderSize) >= 0;
}

SIZE GetSwfFrameSize(const CFilePath& path) {
  BYTE header[kSwfHeaderSize];
  if (!ReadSwfHeader(path, header)) return SIZE{};
  // The rectangle is a 5-bit field width followed by four fields of that width. With the largest
  // width, 31, that is 129 bits, ending in byte 24, so the reads stay inside the header.
  int bit = 1, index = kSwfPrefix;
  int bits = static_cast<int>(ReadSwfBits(header, 5, bit, index));
  ReadSwfBits(header, bits, bit, index);  // x minimum
  DWORD xMax = ReadSwfBits(header, bits, bit, index);
  ReadSwfBits(header, bits, bit, index);  // y minimum
  DWORD yMax = ReadSwfBits(header, bits, bit, index);
  // A maximum of 11000 gives 550 pixels.
  return SIZE{static_cast<LONG>(xMax / 20), static_cast<LONG>(yMax / 20)};
}

DWORD GetSwfBackgroundColor(const CFilePath& path) {
  constexpr DWORD kWhite = 0xFFFFFF;
  BYTE header[kSwfHeaderSize];
  if (!ReadSwfHeader(path, header)) return kWhite;
  for (size_t i = 0; i + 1 < kSwfHeaderSize; ++i) {
    if (header[i] != 0x43 || header[i + 1] != 0x02) continue;
    // Three colour bytes must follow the pair. A pair at index 27 still fits; the bytes 43 02 FF
    // 80 00 give 0xFF8000.
    if (i + 5 > kSwfHeaderSize) return kWhite;
    return (static_cast<DWORD>(header[i + 2]) << 16) | (header[i + 3] << 8) | header[i + 4];
  }
  return kWhite;
}

SIZE GetFlvVideoSize(const CFilePath& path) {
  CFileDescriptor file(path);
  if (file.Get() < 0) return SIZE{};
  SIZE size{300, 225};
  BYTE signature[4] = {};
  if (ReadUpTo(file.Get(), signature, sizeof signature) != 4 || std::memcmp(signature, "FLV\x01", 4) != 0) return size;
  BYTE bytes[1000];
  ssize_t count = ::lseek(file.Get(), 0, SEEK_SET) == 0 ? ReadUpTo(file.Get(), bytes, sizeof bytes) : -1;
  if (count < 0) return SIZE{};
  const auto n = static_cast<size_t>(count);
  for (size_t i = 0; i < n; ++i) {
    int value = 0;
    // After the 6 letters one byte is skipped, then 8 bytes hold the number, hence 15 in all (14
    // for "width"). The scan does not stop at a match, so a later readable value replaces an
    // earlier one.
    if (i + 6 <= n && std::memcmp(bytes + i, "height", 6) == 0) {
      if (i + 15 <= n && ReadDimension(bytes + i + 7, value)) size.cy = value;
    } else if (i + 5 <= n && std::memcmp(bytes + i, "width", 5) == 0) {
      if (i + 14 <= n && ReadDimension(bytes + i + 6, value)) size.cx = value;
    }
  }
  return size;
}
