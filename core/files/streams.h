// COM streams over files and memory, and the text conversions between narrow and wide strings.
//
// - CWritableFileStream: a new file, readable and writable; an existing file of that name keeps its
//   content until the last Release puts the new one in its place.
// - CReadableStreamOnFile: an existing file, reopened for every call, so no handle stays open
//   between calls and the file can be handed to other consumers.
// - CWriteableBufferStream: a growable memory buffer, read out once through IStreamOnBuffer.
// Operations a class does not offer answer E_NOTIMPL.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"

// A write stream into memory whose bytes are handed over once.
struct IStreamOnBuffer : IStream {
  using Base = IStream;
  static constexpr IID kIID = platform::MakeGuid("{5B0C51E2-3F7A-4C1D-8E2B-6A4D9F1C7E30}");
  // The number of bytes written.
  virtual DWORD GetSize() = 0;
  // Hands the buffer over; the stream holds none afterwards (a later write starts a new one).
  virtual std::unique_ptr<BYTE[]> GetBuffer() = 0;
  // Hands the bytes over as a narrow string, up to the first zero byte.
  virtual std::string GetText() = 0;
};

// The IStream operations that none of the streams here offer.
template <class Interface>
class CStreamBase : public CUnknownImpl<Interface> {
 public:
  HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

class CWritableFileStream final : public CStreamBase<IStream> {
 public:
  explicit CWritableFileStream(const CFilePath& path);
  bool IsOpen() const { return m_open; }
  // The open file (null when it did not open); it is put in place at the last Release.
  FILE* GetFile() const { return m_file.File(); }

  // S_OK when at least one byte was read, S_FALSE when none; E_FAIL for a null buffer or count.
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  // S_OK when every byte was written, else E_FAIL.
  HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;
  // Only the low 32 bits of the move are used; an origin other than current or end counts from
  // the start. E_FAIL when the seek fails.
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;

 private:
  ~CWritableFileStream() override;
  // stdio needs a positioning call between writing and reading.
  void SwitchTo(bool reading);

  CFileReplacement m_file;
  bool m_open = false;
  bool m_reading = false;
};

class CReadableStreamOnFile final : public CStreamBase<IStream> {
 public:
  CReadableStreamOnFile(const CFilePath& path, LONGLONG size, LONGLONG position);

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  // STG_E_INVALIDFUNCTION for another origin, and for a position below 0 or beyond the end (the
  // position then lies past the end, so reads give nothing).
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  // Copies count bytes from the position (which does not move); E_FAIL when the file ends first,
  // with what was read already written.
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** clone) override;

 private:
  FILE* OpenAtPosition() const;

  CFilePath m_path;
  LONGLONG m_size;
  LONGLONG m_position;
};

class CWriteableBufferStream final : public CStreamBase<IStreamOnBuffer> {
 public:
  CWriteableBufferStream() = default;
  // Appends; always S_OK.
  HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;
  DWORD GetSize() override { return m_size; }
  std::unique_ptr<BYTE[]> GetBuffer() override;
  std::string GetText() override;

 private:
  std::unique_ptr<BYTE[]> m_buffer;
  DWORD m_capacity = 0;
  DWORD m_size = 0;
};

// The stream when it opened, else null (and the stream released).
template <class Stream>
CComPtr<IStream> AttachIfOpen(Stream* stream) {
  CComPtr<IStream> result;
  if (stream->IsOpen()) {
    result.Attach(stream);
  } else {
    stream->Release();
  }
  return result;
}

// Null for an empty path or a file that cannot be created.
CComPtr<IStream> CreateFileStream(const CFilePath& path);
// Null when the file cannot be opened for reading.
CComPtr<IStream> CreateReadableStreamOnFile(const CFilePath& path);
CComPtr<IStream> CreateReadableStreamOnFileAt(const CFilePath& path, LONGLONG position);
CComPtr<IStreamOnBuffer> CreateBufferStream();

// Invalid sequences become U+FFFD.
QString Utf8ToWide(std::string_view text);
// From the ANSI code page (Windows-1252).
QString AnsiToWide(std::string_view text);
std::string WideToUtf8(const QString& text);
