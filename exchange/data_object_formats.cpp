// Format tests and the readers of text, pictures, the private payloads and file names.
#include "exchange/data_object_formats.h"

#include <QStringList>
#include <cstring>

#include "core/win/dib.h"
#include "exchange/clipboard_formats.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/text.h"

namespace {

// The whole block of a global-memory format.
bool GetBlockBytes(IDataObject* object, UINT format, std::vector<BYTE>* bytes) {
  // Clipboard format numbers are 16 bits wide, so a larger one is refused before the cast below
  // can cut it down to another format: 0x1000D would turn into 0x000D, which is CF_UNICODETEXT.
  if (!object || format == 0 || format > 0xFFFF) return false;
  return GetDataObjectBytes(object, static_cast<CLIPFORMAT>(format), bytes);
}

QString Utf16UpToZero(const std::vector<BYTE>& bytes) {
  std::u16string text;
  // Testing i + 1 against the size keeps the two-byte read inside the block and cannot wrap on an
  // empty one. A block of 5 bytes gives units at 0 and 2, and the odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t c = 0;
    // The block is a plain byte array, so each unit is copied out instead of being read through a
    // char16_t pointer.
    std::memcpy(&c, bytes.data() + i, 2);
    if (c == 0) break;
    text.push_back(c);
  }
  return QString::fromStdU16String(text);
}

std::string BytesUpToZero(const std::vector<BYTE>& bytes) {
  const BYTE* end = static_cast<const BYTE*>(std::memchr(bytes.data(), 0, bytes.size()));
  // Foreign text need not end with a zero, so without one the length is the block's whole size.
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     end ? static_cast<size_t>(end - bytes.data()) : bytes.size());
}

// The extension of a name from its last ".", with the dot; empty without one.
QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  // Only a dot after the last separator counts: "a.b/c" has its dot at 1 and its slash at 3 and
  // gives nothing. With neither present both are -1, which also gives nothing, while ".png" (0
  // against -1) gives the whole name.
  return dot > slash ? name.mid(dot) : QString();
}

bool IsSingleFileOf(IDataObject* object, const QString& extensions) {
  // An object that offers the private format is not treated as a file, even when it names one as
  // well.
  if (IsFormatOffered(object, GetPrivateClipboardFormat())) return false;
  int matches = 0, total = 0;
  // Both counts must be 1: two matching pictures (2 of 2) fail, and so does one picture beside a
  // text file (1 of 2).
  return CountFilesWithExtensions(object, extensions, &matches, &total) != 0 && total == 1 && matches == 1;
}

}  // namespace

DWORD MediumOfFormat(UINT format) {
  // Between processes the window layer carries global memory only, so a stream format is
  // taken in either medium.
  if (format == GetPngClipboardFormat() || format == GetInkSerializedFormat()) return TYMED_ISTREAM | TYMED_HGLOBAL;
  if (format == CF_ENHMETAFILE) return TYMED_ENHMF;
  if (format == CF_METAFILEPICT) return TYMED_MFPICT;
  if (format == CF_BITMAP) return TYMED_GDI;
  // Whatever is not listed above, such as text, CF_DIB, CF_HDROP and the private formats, is asked
  // for in global memory.
  return TYMED_HGLOBAL;
}

bool IsFormatOffered(IDataObject* object, UINT format) {
  if (!object || format == 0 || format > 0xFFFF) return false;
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  etc.tymed = MediumOfFormat(format);
  // The test is for S_OK itself, because S_FALSE is a success code too and must not count as an
  // offer.
  return object->QueryGetData(&etc) == S_OK;
}

// The caller owns the returned block and must free it or hand it on.
HGLOBAL CopyBytesToGlobal(const void* bytes, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count);
  if (!block) return nullptr;
  CGlobalLock locked(block);
  if (!locked) {
    // Nobody else knows the block yet, so a failed lock has to free it here.
    GlobalFree(block);
    return nullptr;
  }
  if (count) std::memcpy(locked.Get(), bytes, count);
  return block;
}

bool HasPreviewPngPath(IDataObject* object) { return IsFormatOffered(object, GetPreviewPngPathFormat()); }

QString GetPreviewPngPath(IDataObject* object) {
  std::vector<BYTE> bytes;
  if (!GetBlockBytes(object, GetPreviewPngPathFormat(), &bytes)) return QString();
  return Utf16UpToZero(bytes);
}

UINT GetInkFormatIfPresent(IDataObject* object) {
  const UINT format = GetInkSerializedFormat();
  return IsFormatOffered(object, format) ? format : 0;
}

UINT GetRichTextFormat(IDataObject* object) {
  if (!IsFormatOffered(object, CF_TEXT)) return 0;
  // The richest format comes first, so a source with RTF and wide text keeps its formatting.
  // CF_TEXT is already known to be offered and is the answer when none of these is.
  for (UINT format :
       {GetRtfWithoutObjectsFormat(), GetRtfFormat(), GetRichEditTextAndObjectsFormat(), UINT{CF_UNICODETEXT}})
    if (IsFormatOffered(object, format)) return format;
  return CF_TEXT;
}

QString GetRichTextFromDataObject(UINT format, IDataObject* object) {
  const bool eightBit = format == CF_TEXT || format == GetRtfFormat() || format == GetRtfWithoutObjectsFormat() ||
                        format == GetRichEditTextAndObjectsFormat();
  // Any other format is refused before its data is asked for.
  if (format != CF_UNICODETEXT && !eightBit) return QString();
  std::vector<BYTE> bytes;
  if (!GetBlockBytes(object, format, &bytes)) return QString();
  if (!eightBit) return Utf16UpToZero(bytes);
  // RTF is only decoded here, not interpreted: the caller gets its control words as text.
  return QString::fromStdU16String(platform::AnsiToUtf16(BytesUpToZero(bytes)));
}

HGLOBAL GetDibFromDataObject(IDataObject* object) {
  std::vector<BYTE> bytes;
  if (!GetBlockBytes(object, CF_DIB, &bytes)) return nullptr;
  // A block from another program is only passed on when its header and pixels are all there.
  CPackedDibLayout layout;
  if (!ReadPackedDibLayout(bytes.data(), bytes.size(), &layout)) return nullptr;
  // The result is a fresh copy that belongs to the caller and does not depend on the source
  // object.
  return CopyBytesToGlobal(bytes.data(), bytes.size());
}

bool GetDataObjectText(IDataObject* object, UINT format, std::string* text) {
  std::vector<BYTE> bytes;
  // On failure *text keeps its old value, so callers must look at the result.
  if (!text || !GetBlockBytes(object, format, &bytes)) return false;
  *text = BytesUpToZero(bytes);
  return true;
}

bool IsFromThisProcess(IDataObject* object) {
  std::vector<BYTE> bytes;
  if (!GetBlockBytes(object, GetProcessIdClipboardFormat(), &bytes)) return false;
  bool ok = false;
  const qlonglong id = Utf16UpToZero(bytes).toLongLong(&ok);
  // The number is written out again before comparing, so its spelling does not matter: "0042"
  // becomes 42 and then "42". Text that is not a number leaves ok false and counts as foreign.
  return ok && QString::number(id) == CurrentProcessIdText();
}

UINT GetPrivateFormatIfSameProcess(IDataObject* object) {
  const UINT format = GetPrivateClipboardFormat();
  // Both tests must pass: private data from another process gives 0 even though the format is
  // offered.
  return IsFromThisProcess(object) && IsFormatOffered(object, format) ? format : 0;
}

UINT GetPrivatePageFormatIfSameProcess(IDataObject* object) {
  const UINT format = GetPrivatePageClipboardFormat();
  return IsFromThisProcess(object) && IsFormatOffered(object, format) ? format : 0;
}

UINT GetImageFormat(IDataObject* object) {
  // The order is the preference: a source with both PNG and CF_DIB is read as PNG.
  for (UINT format : {GetPngClipboardFormat(), UINT{CF_ENHMETAFILE}, UINT{CF_METAFILEPICT}, UINT{CF_DIB}})
    if (IsFormatOffered(object, format)) return format;
  return 0;
}

UINT GetOfferedFileNames(IDataObject* object, std::vector<QString>* names) {
  if (!names) return 0;
  names->clear();
  std::vector<BYTE> bytes;
  std::vector<CVirtualFileEntry> entries;
  const UINT descriptor = GetFileGroupDescriptorFormat();
  // An unreadable descriptor is not an error here; the CF_HDROP list is tried next.
  if (GetBlockBytes(object, descriptor, &bytes) && ReadFileGroupDescriptor(bytes.data(), bytes.size(), &entries)) {
    for (const CVirtualFileEntry& entry : entries) names->push_back(entry.name);
    return descriptor;
  }
  // GetDroppedFiles appends, so it relies on names having been emptied above.
  if (SUCCEEDED(GetDroppedFiles(object, names))) return CF_HDROP;
  names->clear();
  return 0;
}

UINT CountFilesWithExtensions(IDataObject* object, const QString& extensions, int* matches, int* total) {
  std::vector<QString> names;
  const UINT format = GetOfferedFileNames(object, &names);
  // Skipping empty parts keeps a stray ";" from adding an empty extension to the list.
  const QStringList wanted = extensions.split(u';', Qt::SkipEmptyParts);
  int matched = 0;
  for (const QString& name : names) {
    const QString extension = ExtensionOf(name);
    if (!extension.isEmpty() && wanted.contains(extension, Qt::CaseInsensitive)) ++matched;
  }
  if (matches) *matches = matched;
  if (total) *total = static_cast<int>(names.size());
  // The counts are set even when the result is 0. For "a.PNG", "b.txt" and "c" against
  // ".png;.gif", matches is 1 and total 3; against ".swf" they are 0 and 3, and the result is 0.
  return matched > 0 ? format : 0;
}

UINT GetUrlFromDataObject(IDataObject* object) {
  if (IsFormatOffered(object, GetUrlClipboardFormat())) return GetUrlClipboardFormat();
  // One matching name among several files is enough here, unlike in the IsSingle tests.
  return CountFilesWithExtensions(object, QStringLiteral(".URL"), nullptr, nullptr);
}

UINT HasFileDrop(IDataObject* object) {
  // A query is enough for CF_HDROP; names are read only when it is not offered.
  if (IsFormatOffered(object, CF_HDROP)) return CF_HDROP;
  std::vector<QString> names;
  return GetOfferedFileNames(object, &names);
}

bool IsSingleImageFile(IDataObject* object) {
  return IsSingleFileOf(object, QStringLiteral(".png;.jpg;.jpeg;.gif;.wmf"));
}
bool IsSingleFlashFile(IDataObject* object) { return IsSingleFileOf(object, QStringLiteral(".swf")); }
bool IsSingleFlashVideoFile(IDataObject* object) { return IsSingleFileOf(object, QStringLiteral(".flv")); }

QString BuildSoundExtensionList(DWORD mask) {
  QStringList list;
  // This entry carries its own ";", so the joined list stays flat: mask 0x30000 gives
  // ".aif;.aiff;.mp3;.wav", and mask 0 gives ".mp3" alone.
  if (mask & 0x10000) list << QStringLiteral(".aif;.aiff");
  list << QStringLiteral(".mp3");
  if (mask & 0x20000) list << QStringLiteral(".wav");
  if (mask & 0x40000) list << QStringLiteral(".wma");
  return list.join(u';');
}

bool IsSingleSoundFile(IDataObject* object, DWORD mask) {
  return IsSingleFileOf(object, BuildSoundExtensionList(mask));
}

HRESULT GetDroppedFiles(IDataObject* object, std::vector<QString>* paths) {
  if (!object || !paths) return E_INVALIDARG;
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  STGMEDIUM medium;
  const HRESULT hr = object->GetData(&etc, &medium);
  // A failed GetData hands over no medium, so there is nothing to release on this path.
  if (FAILED(hr)) return hr;
  // The block's own reader keeps to its size and refuses a list without its closing zeros.
  std::vector<QString> read;
  const bool ok = medium.tymed == TYMED_HGLOBAL && ReadDropFilesBlock(medium.hGlobal, &read);
  // The paths have been copied out by now, and releasing before the check covers the refused block
  // as well.
  ReleaseStgMedium(&medium);
  if (!ok) return E_INVALIDARG;
  // Paths are appended only once the whole list has been read, so a refused block leaves the
  // caller's vector as it was.
  paths->insert(paths->end(), read.begin(), read.end());
  return S_OK;
}

void InstallDataObjectReaders() {
  // The table is filled through a reference, so the assignments reach the shared one and not a
  // copy.
  CDataObjectReaders& readers = DataObjectReaders();
  readers.hasPreviewPngPath = &HasPreviewPngPath;
  readers.getPreviewPngPath = &GetPreviewPngPath;
  readers.getInkFormatIfPresent = &GetInkFormatIfPresent;
  readers.createInkAnnotationsFromDataObject = &CreateInkAnnotationsFromDataObject;
  readers.getRichTextFormat = &GetRichTextFormat;
  readers.createTextAnnotationFromDataObject = &CreateTextAnnotationFromDataObject;
  readers.getDibFromDataObject = &GetDibFromDataObject;
  readers.getDroppedFiles = &GetDroppedFiles;
}
