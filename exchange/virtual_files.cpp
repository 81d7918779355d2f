// The shell's virtual files: the file-group descriptor and the "FileContents" it announces,
// written to disk for the importer.
//
// A drag source from another program chooses both the names and the bytes, so a name keeps
// only its last component without reserved characters, and a block in global memory (whose
// allocation may be larger than the file) is cut to the size the descriptor gives.
#include <QDebug>
#include <algorithm>
#include <cstring>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_formats.h"
#include "platform/com/stream.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kDescriptorSize = 332;
constexpr size_t kNameOffset = 72;
constexpr size_t kNameBytes = 260;
constexpr size_t kSizeHighOffset = 64;
constexpr size_t kSizeLowOffset = 68;
constexpr DWORD FD_FILESIZE = 0x40;

DWORD ReadWord(const BYTE* at) {
  DWORD value = 0;
  std::memcpy(&value, at, 4);
  return value;
}

// Splits a name at its last "." into title and extension (with the dot).
void SplitName(const QString& name, QString* title, QString* extension) {
  const qsizetype dot = name.lastIndexOf(u'.');
  *title = dot > 0 ? name.left(dot) : name;
  *extension = dot > 0 ? name.mid(dot) : QString();
}

// The whole stream, read to its end (its Stat size is only a hint from the source).
bool ReadStream(IStream* stream, std::vector<BYTE>* bytes) {
  BYTE chunk[65536];
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(hr)) return false;
    if (read == 0) return true;
    bytes->insert(bytes->end(), chunk, chunk + read);
  }
}

// The bytes of item index: from a stream, else from global memory cut to the descriptor's size.
HRESULT GetFileContents(IDataObject* object, LONG index, const CVirtualFileEntry& entry, std::vector<BYTE>* bytes) {
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(GetFileContentsFormat());
  etc.lindex = index;
  etc.tymed = TYMED_ISTREAM;
  STGMEDIUM medium;
  HRESULT hr = object->GetData(&etc, &medium);
  if (SUCCEEDED(hr) && medium.tymed == TYMED_ISTREAM && medium.pstm) {
    const bool ok = ReadStream(medium.pstm, bytes);
    ReleaseStgMedium(&medium);
    return ok ? S_OK : E_FAIL;
  }
  ReleaseStgMedium(&medium);
  etc.tymed = TYMED_HGLOBAL;
  hr = object->GetData(&etc, &medium);
  if (FAILED(hr)) return hr;
  {
    CGlobalLock locked(medium.hGlobal);
    size_t size = medium.tymed == TYMED_HGLOBAL ? locked.Size() : 0;
    if (entry.hasSize) size = static_cast<size_t>(std::min<ULONGLONG>(size, entry.size));
    if (size) bytes->assign(locked.Get(), locked.Get() + size);
  }
  ReleaseStgMedium(&medium);
  return S_OK;
}

}  // namespace

bool ReadFileGroupDescriptor(const BYTE* bytes, size_t size, std::vector<CVirtualFileEntry>* entries) {
  if (!bytes || !entries || size < 4) return false;
  entries->clear();
  const DWORD count = ReadWord(bytes);
  if (count > (size - 4) / kDescriptorSize) return false;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* descriptor = bytes + 4 + static_cast<size_t>(i) * kDescriptorSize;
    const char* name = reinterpret_cast<const char*>(descriptor + kNameOffset);
    CVirtualFileEntry entry;
    entry.name = QString::fromStdU16String(platform::AnsiToUtf16(std::string(name, strnlen(name, kNameBytes))));
    entry.hasSize = (ReadWord(descriptor) & FD_FILESIZE) != 0;
    entry.size =
        (static_cast<ULONGLONG>(ReadWord(descriptor + kSizeHighOffset)) << 32) | ReadWord(descriptor + kSizeLowOffset);
    entries->push_back(entry);
  }
  return true;
}

QString SanitiseVirtualFileName(const QString& name) {
  // A folder part or a drive names somewhere else than the folder the files go to.
  const qsizetype cut = std::max({name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'), name.lastIndexOf(u':')});
  QString last = name.mid(cut + 1);
  static const QString kReserved = QStringLiteral("<>:\"/\\|?*");
  last.removeIf([](QChar c) { return c.unicode() < 0x20 || kReserved.contains(c); });
  last = last.trimmed();
  if (last.isEmpty() || last == u"." || last == u"..") return QString();
  return last;
}

HRESULT SaveVirtualFiles(const CFolderPath& folder, std::vector<QString>* paths, IDataObject* object) {
  if (!object || !paths) return E_INVALIDARG;
  std::vector<BYTE> block;
  std::vector<CVirtualFileEntry> entries;
  if (!GetDataObjectBytes(object, static_cast<CLIPFORMAT>(GetFileGroupDescriptorFormat()), &block))
    return DV_E_FORMATETC;
  if (!ReadFileGroupDescriptor(block.data(), block.size(), &entries)) return E_INVALIDARG;
  size_t refused = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const QString name = SanitiseVirtualFileName(entries[i].name);
    if (name.isEmpty()) {
      qWarning() << "A dropped file with the name" << entries[i].name << "was refused";
      ++refused;
      continue;
    }
    QString title, extension;
    SplitName(name, &title, &extension);
    const CFilePath target = folder.ToString().isEmpty() ? MakeUniqueTempPath(extension, title)
                                                         : folder.MakeUniqueFilePath(title, extension);
    paths->push_back(target);
    std::vector<BYTE> bytes;
    const HRESULT hr = GetFileContents(object, static_cast<LONG>(i), entries[i], &bytes);
    if (FAILED(hr)) return hr;
    // A file that cannot be written stays out of the import, as an empty one would.
    CFileReplacement file;
    if (file.Begin(target) && file.Write(bytes.data(), bytes.size())) file.Commit(-1, -1, false);
  }
  return refused && refused == entries.size() ? E_INVALIDARG : S_OK;
}
