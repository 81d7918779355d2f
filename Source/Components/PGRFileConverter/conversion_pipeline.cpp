// The conversion of one legacy file by its kind; see conversion_pipeline.h.
#include "Source/Components/PGRFileConverter/conversion_pipeline.h"

#include <memory>

#include "Source/Components/PGRFileConverter/compressed_stream.h"
#include "Source/Components/PGRFileConverter/legacy_document_reader.h"
#include "Source/Components/PGRFileConverter/legacy_gallery.h"
#include "Source/Components/PGRFileConverter/streaming_xml_parser.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "Source/Components/PGRFileConverter/work_folder.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "gallery/store/gallery_collection_builder.h"

namespace {

// Result of a legacy gallery item, template or collection that cannot be read.
constexpr HRESULT kGalleryFileUnreadable = 1;

// A working file, deleted when the conversion returns.
struct CWorkFile {
  CFilePath path;
  // An empty path means no work file was made. One path per conversion is enough, because each
  // work file takes a .vqk name and so matches none of the later branches that would make another.
  ~CWorkFile() {
    if (!path.IsEmpty()) DeleteFileForced(path);
  }
};

// The extension is compared with its dot and without case, so "A.VQK" matches ".vqk".
bool ExtensionIs(const CFilePath& path, const char* extension) {
  return path.GetExtension().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

}  // namespace

// FF FE marks low byte first and FE FF high byte first. A file that cannot be opened or holds
// fewer than two bytes counts as having no mark.
bool HasUtf16ByteOrderMark(const CFilePath& path) {
  FILE* file = OpenFilePath(path, "rb");
  if (!file) return false;
  unsigned char mark[2];
  const bool read = std::fread(mark, 1, 2, file) == 2;
  std::fclose(file);
  return read && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
}

// Swaps each pair in place, so 00 41 becomes 41 00. An odd count is refused before any byte is
// changed.
bool SwapUtf16ByteOrder(char* bytes, size_t count) {
  if (count % 2) return false;
  for (size_t i = 0; i < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
  return true;
}

void ConvertUtf16FileToUtf8(const CFilePath& source, const CFilePath& target) {
  QByteArray bytes;
  ReadWholeFile(source, bytes);
  // High-byte-first text is swapped, mark included, so the loop below has one byte order to
  // handle: FE FF 00 41 becomes FF FE 41 00, which reads as the unit 0x0041.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
    SwapUtf16ByteOrder(bytes.data(), size_t(bytes.size()));
  std::u16string units;
  // Starts at 2 to leave the mark out of the text. The test on at + 1 drops a lone last byte: with
  // 5 bytes the loop reads bytes 2 and 3 and stops at 4.
  for (qsizetype at = 2; at + 1 < bytes.size(); at += 2) {
    const char16_t unit = char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    // A zero unit ends the text, and whatever follows it in the file is dropped.
    if (unit == 0) break;
    units.push_back(unit);
  }
  // The text becomes UTF-8, which is what its relabelled declaration then says.
  std::string narrow = QString::fromStdU16String(units).toStdString();
  // The replacement is five characters long, so the search goes on at + 5, just behind it.
  for (size_t at = narrow.find("UTF-16"); at != std::string::npos; at = narrow.find("UTF-16", at + 5))
    narrow.replace(at, 6, "UTF-8");
  WriteBufferToFile(target, narrow.data(), DWORD(narrow.size()), kSyncScratchFiles);
}

// Decided by the file's name alone; the content is not looked at.
bool IsLegacyBinaryDocument(const CFilePath& path) { return ExtensionIs(path, ".pgr"); }

// Empties the folder first, so nothing from an earlier use gets into the package. On a parse
// failure it returns with the folder half filled, and the callers here hold it in a CWorkFolder
// and do not pass it on.
HRESULT BuildPackageFolder(const CFilePath& legacyXml, const CFolderPath& folder, int kind) {
  DeleteFolderContents(folder);
  CreateFolderTree(folder);
  const auto sub = [&](const char* name) {
    CFolderPath path = folder;
    path.Append(QString::fromLatin1(name));
    return path;
  };
  CVqkPackageConverter converter(folder, sub("images"), sub("sounds"), sub("videos"), sub("attachments"),
                                 sub("annotationmetadata"), kind);
  CComPtr<ICompressedStream> stream = CreateReadableCompressedStreamOnFile(legacyXml);
  CStreamingXmlParser parser;
  // The parser feeds the converter as it reads, so the manifest, metadata and preview have to wait
  // until the whole document has gone through.
  const HRESULT hr = parser.Parse(stream, &converter);
  if (FAILED(hr)) return hr;
  converter.WriteManifestAndMetadata(folder.Combine(QStringLiteral("imsmanifest.xml")),
                                     folder.Combine(QStringLiteral("metadata.xml")));
  converter.WritePreview(folder.Combine(QStringLiteral("preview.png")));
  return S_OK;
}

// The package is laid out in a work folder and zipped only after that succeeded, so a failed
// conversion never reaches the destination. A failed zip is reported as E_FAIL.
HRESULT BuildPackageFile(const CFilePath& legacyXml, const CFilePath& destination, int kind) {
  CWorkFolder work(QStringLiteral("VQKconversion"));
  HRESULT hr = BuildPackageFolder(legacyXml, work.Path(), kind);
  if (SUCCEEDED(hr)) hr = ZipFolder(work.Path(), destination) ? S_OK : E_FAIL;
  return hr;
}

// An unpacked package is built aside and moved into the destination only when it is complete.
static HRESULT BuildPackageIntoFolder(const CFilePath& legacyXml, const CFolderPath& destination, int kind) {
  CWorkFolder work(QStringLiteral("VQKconversion"));
  HRESULT hr = BuildPackageFolder(legacyXml, work.Path(), kind);
  if (FAILED(hr)) return hr;
  // The old contents of the destination are removed only at this point, so a source that fails to
  // convert leaves them alone.
  DeleteFolderContents(destination);
  CreateFolderTree(destination);
  return SUCCEEDED(CopyFolderTree(work.Path(), destination, true)) ? S_OK : E_FAIL;
}

// A collection's items are built into packages of the split's folder, whose parent goes when the
// conversion returns, whatever its result; the packages are then gathered into the destination
// collection package, written whole or not at all.
static HRESULT ConvertLegacyCollection(const CFilePath& source, const CFilePath& destination) {
  const CWorkFolder folder(CFilePath(LegacyCollectionFolder(source)).GetFolder());
  // Parallel lists: documents[i] is built into the package items[i] with kinds[i], so the three
  // must keep the same order and length.
  std::vector<CFilePath> documents, items;
  std::vector<int> kinds;
  // The value 1 is not negative, so SUCCEEDED would accept it and main prints no result line for
  // it, though the process exits with 1. Callers that must stop on it compare with S_OK.
  if (!SplitLegacyCollection(source, documents, items, kinds)) return kGalleryFileUnreadable;
  // This also guarantees the first entry that items.front() needs below.
  if (documents.empty()) return E_INVALIDARG;
  for (size_t i = 0; i < documents.size(); ++i)
    if (const HRESULT hr = BuildPackageFile(documents[i], items[i], kinds[i]); hr != S_OK) return hr;
  // A collection that could not be written is a failed run, not a converted file.
  const HRESULT hr = BuildGalleryCollection(items.front().GetFolder(), items, destination);
  // Other success codes are folded into S_OK, while a failure code is passed on unchanged.
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT ConvertLegacyFile(const CFilePath& givenSource, const QString& destination) {
  // A trailing separator of either kind makes the destination itself the folder to create;
  // otherwise it is the parent. "out/pkg/" creates out/pkg, and "out/pkg.pagora" creates out.
  const bool toFolder = destination.endsWith(u'\\') || destination.endsWith(u'/');
  QString target = destination;
  target.replace(u'\\', u'/');
  const CFolderPath folder = toFolder ? CFolderPath(GetNormalizedFolder(target)) : CFilePath(target).GetFolder();
  if (!folder.IsEmpty()) CreateFolderTree(folder);

  CFilePath source = givenSource;
  CWorkFile work;
  if (HasUtf16ByteOrderMark(source)) {
    work.path = MakeUniqueTempPath(QStringLiteral(".vqk"), QStringLiteral("temporaryvqk"));
    ConvertUtf16FileToUtf8(source, work.path);
    source = work.path;
  }
  int kind = kDocumentPackage;
  // A collection makes its own work folder and several packages, so it leaves here and skips the
  // single-document steps below.
  if (ExtensionIs(source, ".vqc")) return ConvertLegacyCollection(source, CFilePath(target));
  const bool isTemplate = ExtensionIs(source, ".vqt");
  if (isTemplate || ExtensionIs(source, ".vqi")) {
    work.path = MakeUniqueTempPath(QStringLiteral(".vqk"), QStringLiteral("temporaryvqk"));
    const bool converted = isTemplate ? ConvertLegacyTemplate(source, work.path) : ConvertLegacyItem(source, work.path);
    if (!converted) return kGalleryFileUnreadable;
    source = work.path;
    // The source is now a .vqk like any other, so only the kind still tells the package converter
    // that it came from a template or an item.
    kind = isTemplate ? kTemplatePackage : kGalleryItem;
  }
  if (IsLegacyBinaryDocument(source)) {
    work.path = MakeUniqueTempPath(QStringLiteral(".vqk"), QStringLiteral("temporaryvqk"));
    auto reader = std::make_unique<CLegacyDocumentReader>();
    const HRESULT hr = reader->Convert(source, work.path);
    // Compared with S_OK rather than tested with FAILED, so a positive result also ends the
    // conversion.
    if (hr != S_OK) return hr;
    source = work.path;
  }
  if (!ExtensionIs(source, ".vqk")) return S_OK;
  // The destination's extension picks the form: "out/lesson" becomes an unpacked folder,
  // "out/lesson.pagora" a single package file.
  if (CFilePath(target).GetExtension().isEmpty())
    return BuildPackageIntoFolder(source, CFolderPath(GetNormalizedFolder(target)), kind);
  return BuildPackageFile(source, CFilePath(target), kind);
}
