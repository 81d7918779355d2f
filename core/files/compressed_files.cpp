/*
 * Collects written text in a raw scratch file and, when the stream is released, compresses that
 * file into the target; the reverse path inflates a file into a scratch copy that lives as long as
 * its CExpandedFile. Compressed and expanded output goes through CFileReplacement and is committed
 * only after the last byte was produced and written. The stream's constructor decides whether it
 * is usable: after a failure m_open stays false, and the destructor then leaves the target alone.
 */
#include "core/files/compressed_files.h"

#include <zlib.h>

#include <vector>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"

namespace {

// Whether the target can take a file; a missing one is created empty, an existing one keeps its
// content.
bool MakeTargetReady(const CFilePath& target) {
  const bool existed = FileExists(target);
  CFileReplacement probe;
  if (!probe.Begin(target)) return false;
  if (existed) {
    probe.Abandon();
    return true;
  }
  return probe.Commit();
}

}  // namespace

CWritableCompressedFileStream::CWritableCompressedFileStream(const CFilePath& target) : m_target(target) {
  if (target.IsEmpty() || !IsFileWritable(target)) return;
  // The scratch stream comes first, so a failure leaves the target as it was.
  m_rawPath = MakeUniqueTempPath(QStringLiteral(".rawstream"), QStringLiteral("PGRTemp"));
  m_raw = CreateFileStream(m_rawPath);
  if (m_raw && MakeTargetReady(target)) {
    m_open = true;
    return;
  }
  m_raw = nullptr;
  DeleteFileForced(m_rawPath);
}

CWritableCompressedFileStream::~CWritableCompressedFileStream() {
  if (!m_open) return;
  m_raw = nullptr;  // closes the raw file
  // The target may have become read-only since the constructor looked; it is then left as it is
  // and only the scratch file goes.
  if (IsFileWritable(m_target) && !CompressFileTo(m_rawPath, m_target)) {
    // Text that does not compress is stored plain.
    QByteArray plain;
    ReadWholeFile(m_rawPath, plain);
    WriteBufferToFile(m_target, plain.constData(), static_cast<DWORD>(plain.size()));
  }
  DeleteFileForced(m_rawPath);
}

HRESULT CWritableCompressedFileStream::Write(const void* bytes, ULONG count, ULONG* written) {
  if (!m_raw) return E_INVALIDARG;
  HRESULT hr = m_raw->Write(bytes, count, written);
  return FAILED(hr) ? E_INVALIDARG : hr;
}

CComPtr<IStream> CreateCompressedFileStream(const CFilePath& target) {
  return target.IsEmpty() ? CComPtr<IStream>() : AttachIfOpen(new CWritableCompressedFileStream(target));
}

bool CompressFileTo(const CFilePath& source, const CFilePath& target) {
  QByteArray input;
  ReadWholeFile(source, input);
  // Text of 1000 bytes may take up to 1100. compress2 reads size as the capacity and overwrites it
  // with the length used, which is the count written below.
  uLongf size = static_cast<uLongf>(input.size()) + 100;
  std::vector<Bytef> output(size);
  if (compress2(output.data(), &size, reinterpret_cast<const Bytef*>(input.constData()),
                static_cast<uLong>(input.size()), 6) != Z_OK)
    return false;
  CFileReplacement file;
  return file.Begin(target) && file.Write(output.data(), size) && file.Commit();
}

bool ExpandCompressedFile(const CFilePath& source, const CFilePath& target, qint64 maxBytes) {
  QByteArray input;
  if (ReadWholeFile(source, input) == 0) return false;
  // The zeroed allocator fields make zlib use its own default allocation.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(input.size());
  CFileReplacement file;
  bool ok = file.Begin(target);
  std::vector<Bytef> chunk(64 * 1024);
  qint64 total = 0;
  int rc = Z_OK;
  // A pass yields at most 64 KiB, and the total is checked before the chunk is written, so no byte
  // past maxBytes reaches the file.
  while (ok && rc != Z_STREAM_END) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    size_t produced = chunk.size() - zs.avail_out;
    total += static_cast<qint64>(produced);
    // Z_BUF_ERROR here means the input ended before the stream did.
    ok = (rc == Z_OK || rc == Z_STREAM_END) && total <= maxBytes && file.Write(chunk.data(), produced);
  }
  inflateEnd(&zs);
  return ok && file.Commit();
}

CExpandedFile::CExpandedFile(const CFilePath& path) {
  CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".expand"), QStringLiteral("PGRTemp"));
  m_expanded = ExpandCompressedFile(path, scratch);
  if (m_expanded) {
    m_path = scratch;
  } else {
    DeleteFileForced(scratch);
    m_path = path;
  }
}

CExpandedFile::~CExpandedFile() {
  // When nothing was expanded, m_path is the caller's own file and must stay.
  if (m_expanded) DeleteFileForced(m_path);
}
