// The readable stream over a plain or zlib-compressed legacy XML file; see compressed_stream.h.
#include "Source/Components/PGRFileConverter/compressed_stream.h"

// Opens the file named by the expanded-file object and forwards reads, seeks, copies and status
// queries to that inner stream. A length of 0 opens it at the start offset with no stated end. Any
// other length passes the end offset and then the start, so start 100 and length 50 give 150 and
// 100, and needs an existing file. Without an inner stream the forwarding methods return
// E_INVALIDARG, and the factory uses the same state to return null.
CReadableCompressedStreamOnFile::CReadableCompressedStreamOnFile(const CFilePath& path, LONGLONG start, LONGLONG length)
    : m_path(path), m_start(start), m_length(length), m_expanded(std::make_unique<CExpandedFile>(path)) {
  const CFilePath& source = m_expanded->GetPath();
  if (m_length == 0) {
    m_inner = CreateReadableStreamOnFileAt(source, m_start);
  } else if (FileExists(source)) {
    m_inner.Attach(new CReadableStreamOnFile(source, m_start + m_length, m_start));
  }
}

CReadableCompressedStreamOnFile::~CReadableCompressedStreamOnFile() {
  m_inner = nullptr;  // the copy goes only once nothing reads it
  m_expanded.reset();
}

HRESULT CReadableCompressedStreamOnFile::Read(void* buffer, ULONG count, ULONG* read) {
  return m_inner ? m_inner->Read(buffer, count, read) : E_INVALIDARG;
}

HRESULT CReadableCompressedStreamOnFile::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  return m_inner ? m_inner->Seek(move, origin, newPosition) : E_INVALIDARG;
}

HRESULT CReadableCompressedStreamOnFile::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                                ULARGE_INTEGER* written) {
  return m_inner ? m_inner->CopyTo(target, count, read, written) : E_INVALIDARG;
}

HRESULT CReadableCompressedStreamOnFile::Stat(STATSTG* stat, DWORD flags) {
  return m_inner ? m_inner->Stat(stat, flags) : E_INVALIDARG;
}

HRESULT CReadableCompressedStreamOnFile::Clone(IStream** clone) {
  // The clone is built again from the original path and range, so it owns its own CExpandedFile
  // and neither stream depends on the other's lifetime.
  if (!clone) return E_POINTER;
  *clone = new CReadableCompressedStreamOnFile(m_path, m_start, m_length);
  return S_OK;
}

CComPtr<ICompressedStream> CreateReadableCompressedStreamOnFile(const CFilePath& path) {
  CComPtr<ICompressedStream> result;
  if (!FileExists(path)) return result;
  // The destructor is private, so a stream that failed to open has to go through Release.
  auto* stream = new CReadableCompressedStreamOnFile(path, 0, 0);
  if (stream->IsValid())
    result.Attach(stream);
  else
    stream->Release();
  return result;
}
