// The stream through which the binary manifest cache is written and read: blocks appended at the
// end, each padded with zero bytes to a multiple of 4, and 32-bit fields patched afterwards at
// (record offset + field offset). Every record of the cache is little-endian with 32-bit fields;
// a pointer field holds the file offset of what it points to, 0 for none.
#pragma once

#include <cstdint>

#include "core/files/path.h"
#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"

class CGalleryCacheStream {
 public:
  // Closes any open stream. For writing: creates the path's folder (E_FAIL when it cannot) and a
  // new file. For reading: S_FALSE when the file does not exist. E_FAIL when no stream results.
  HRESULT Open(const CFilePath& path, bool forWriting);
  // Works on a stream the caller made (a memory stream in the tests and the fuzz target).
  void Attach(IStream* stream);
  void Close();
  bool IsOpen() const { return m_stream != nullptr; }

  // The current position (0 when the query fails).
  uint32_t Tell() const;
  HRESULT Seek(uint32_t position);
  // The size from the stream's statistics (0 on failure).
  uint32_t GetSize() const;
  // E_INVALIDARG for a null out pointer; with exact set, fewer bytes than asked is E_FAIL.
  HRESULT Read(void* buffer, uint32_t count, uint32_t* read, bool exact);
  // The bytes, then zero bytes up to a multiple of 4; nothing for count 0; E_INVALIDARG for null
  // bytes with a non-zero count.
  HRESULT Write(const void* bytes, uint32_t count);
  HRESULT Write32(uint32_t value);
  // Writes value at record + field and returns to the position it left.
  HRESULT PatchPointer(uint32_t record, uint32_t field, uint32_t value);
  // Patches record + field with the current position, then appends the block there.
  HRESULT WriteBlockAt(uint32_t record, uint32_t field, const void* bytes, uint32_t count);
  // The same for a zero-terminated text, its terminator included (null writes "").
  HRESULT WriteTextAt(uint32_t record, uint32_t field, const char16_t* text);
  // Appends a record of `size` zero bytes and gives its offset.
  HRESULT AppendRecord(uint32_t size, uint32_t* offset);

  IStream* GetStream() const { return m_stream; }

 private:
  CComPtr<IStream> m_stream;
};

HRESULT CreateGalleryCacheStream(CGalleryCacheStream** out);
// Closes the stream and frees the object; stores null.
void ReleaseGalleryCacheStream(CGalleryCacheStream** stream);
