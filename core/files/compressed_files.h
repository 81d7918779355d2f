// Files stored as one bare zlib stream (RFC 1950) of their whole content: a write stream that
// compresses into its target when it is released, and the expansion of such a file into a scratch
// copy, falling back to the file itself when it is not compressed.
#pragma once

#include "core/files/path.h"
#include "core/files/streams.h"

// Expanded files larger than this are refused: crafted input cannot fill the disk or memory.
constexpr qint64 kMaxExpandedFileSize = qint64(1) << 30;

// A write-only stream that collects the text in a raw scratch file; the last Release compresses
// it into the target (or stores it plain when it does not compress into its length + 100 bytes).
class CWritableCompressedFileStream final : public CStreamBase<IStream> {
 public:
  explicit CWritableCompressedFileStream(const CFilePath& target);
  bool IsOpen() const { return m_open; }
  // E_INVALIDARG when there is no raw stream or its write fails.
  HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;

 private:
  ~CWritableCompressedFileStream() override;

  CFilePath m_target;
  CFilePath m_rawPath;
  CComPtr<IStream> m_raw;
  bool m_open = false;
};

// Null for an empty path, a read-only target, or when the scratch file or the target cannot be made.
CComPtr<IStream> CreateCompressedFileStream(const CFilePath& target);

// Compresses the whole source (at level 6) into the target; false when it does not fit into the
// source's length + 100 bytes or the target cannot be written.
bool CompressFileTo(const CFilePath& source, const CFilePath& target);
// Expands a compressed file into the target, which is made only when the whole stream expanded
// within maxBytes.
bool ExpandCompressedFile(const CFilePath& source, const CFilePath& target, qint64 maxBytes = kMaxExpandedFileSize);

// The readable form of a file: its expanded scratch copy (deleted with the value) when the file
// is compressed, else the file itself.
class CExpandedFile {
 public:
  explicit CExpandedFile(const CFilePath& path);
  ~CExpandedFile();
  CExpandedFile(const CExpandedFile&) = delete;
  CExpandedFile& operator=(const CExpandedFile&) = delete;

  bool IsExpanded() const { return m_expanded; }
  const CFilePath& GetPath() const { return m_path; }

 private:
  bool m_expanded = false;
  CFilePath m_path;
};
