// A read-only stream over a legacy XML file stored either as plain text or as one zlib block:
// a file that decompresses as a whole is read from a decompressed temporary copy, any other file
// as it is. The copy lives exactly as long as the stream.
#pragma once

#include <memory>

#include "core/files/compressed_files.h"
#include "core/files/streams.h"

struct ICompressedStream : IStream {
  using Base = IStream;
  static constexpr IID kIID = platform::MakeGuid("{3D8B6E41-72C9-4A05-B1F3-9E2A64C80D17}");
  virtual bool IsExpanded() const = 0;
};

class CReadableCompressedStreamOnFile final : public CStreamBase<ICompressedStream> {
 public:
  CReadableCompressedStreamOnFile(const CFilePath& path, LONGLONG start, LONGLONG length);
  bool IsValid() const { return m_inner != nullptr; }
  bool IsExpanded() const override { return m_expanded->IsExpanded(); }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** clone) override;

 private:
  ~CReadableCompressedStreamOnFile() override;
  CFilePath m_path;
  LONGLONG m_start, m_length;
  std::unique_ptr<CExpandedFile> m_expanded;
  CComPtr<IStream> m_inner;
};

// Null when the file does not exist or cannot be opened.
CComPtr<ICompressedStream> CreateReadableCompressedStreamOnFile(const CFilePath& path);
