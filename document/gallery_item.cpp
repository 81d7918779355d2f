// Gallery item packages; see gallery_item.h for the rules.
#include "document/gallery_item.h"

#include <tinyxml.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cmath>
#include <cstring>
#include <memory>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/picture_loading.h"
#include "annotations/text/text_properties.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/manifest.h"
#include "document/page_preview.h"
#include "document/page_svg_file.h"
#include "platform/com/com_ptr.h"

namespace {

// Export writes the page under this entry name, and reading and size probing look for the same
// name, so a change would leave existing items unreadable here.
const QString kPageEntry = QStringLiteral("page0.svg");
const QString kPreviewEntry = QStringLiteral("preview.png");
// A gallery item's preview is a small picture; one of more bytes than this is not shown (as the
// thumbnails do not show a document's).
constexpr LONGLONG kMaxPreviewEntryBytes = 16LL << 20;
// The names tried are the bare prefix, then the prefix with 1 to 999 after it.
constexpr int kMaxScratchFolders = 1000;
// Size probing looks at no more than this many bytes from the start of a page.
constexpr size_t kProbeBytes = 1000;

// The media lists of one package.
struct CMediaLists {
  std::vector<QString> images, sounds, flash, videos, attachments;
};

HRESULT CopyMedia(IAnnotation4Base* annotation, const CFolderPath& folder, CMediaLists& lists) {
  return CopyAnnotationMediaToFolder(annotation, folder, &lists.images, &lists.sounds, &lists.flash, &lists.videos,
                                     &lists.attachments);
}

bool WriteManifest(const CFolderPath& folder, const CMediaLists& lists) {
  std::vector<QString> references, descriptions;
  for (const QString& file : lists.attachments) {
    const QString name = CFilePath(file).GetName();
    references.push_back(QStringLiteral("file://attachments/") + name);
    descriptions.push_back(name);
  }
  return WriteImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), {folder.Combine(kPageEntry).ToString()},
                          lists.images, lists.sounds, references, descriptions, lists.flash, lists.videos, {});
}

// Packing is the last step: its failure is the operation's failure.
HRESULT Pack(const CFolderPath& folder, const CFilePath& package) { return ZipFolder(folder, package) ? S_OK : E_FAIL; }

// Copies each file into the subfolder under its own name unless a file of that name is there;
// the list names the copies.
void CopyFilesInto(const std::vector<CFilePath>& files, const CFolderPath& folder, const QString& subfolder,
                   std::vector<QString>* list) {
  // Without attachments their subfolder is not created, while the images and sounds subfolders are
  // made even when they stay empty.
  if (files.empty() && subfolder == QLatin1String("attachments")) return;
  CFolderPath target = folder;
  target.Append(subfolder);
  CreateFolderTree(target);
  for (const CFilePath& file : files) {
    const CFilePath copy = target.Combine(file.GetName());
    // A file already there counts as copied and is still listed, which lets two objects share one
    // picture. A file that fails to copy is left out of the list and the rest go on.
    if (!FileExists(copy) && !CopyFilePath(file, copy, true)) continue;
    if (list) list->push_back(copy.ToString());
  }
}

// A Flash movie's or video's whole folder, copied with its subfolders.
void CopyMovieFolder(IAnnotation4Base* annotation, const CFolderPath& folder, std::vector<QString>* list) {
  CStringProp moviePath(ANNPROP_FLASH_FILE_PATH);
  // An object without a movie path adds nothing, and that is no error for the caller.
  if (FAILED(annotation->GetProperty(moviePath)) || moviePath.Value().isEmpty()) return;
  const CFolderPath source = CFilePath(moviePath.Value()).GetFolder();
  if (source.IsEmpty() || !IsDirectoryPath(CFilePath(source))) return;
  CFolderPath target = folder;
  // A Flash movie in a folder named clip lands in flash/clip, while a video in such a folder lands
  // in clip directly under the package folder.
  if (annotation->GetKind() == ANNKIND_FLASH) target.Append(QStringLiteral("flash"));
  target.Append(QDir(source.ToString()).dirName());
  if (FAILED(CopyFolderTree(source, target, false))) return;
  // The listing walks the target and not the source, so the manifest gets the paths of the copies,
  // those in subfolders and hidden ones included.
  QDirIterator it(target.ToString(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (list) list->push_back(file);
  }
}

// The decimal number of the attribute in the probed bytes; 0 when it is not there.
int ProbeAttribute(const char* bytes, size_t count, size_t from, const char* name) {
  const size_t length = std::strlen(name);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (size_t i = from; i + length <= count; ++i) {
    // The name must follow a blank, so a search for width passes over stroke-width. The test of i
    // against 0 comes before the look at the byte in front, which would otherwise lie outside the
    // buffer.
    if (std::memcmp(bytes + i, name, length) != 0 || i == 0 || !blank(bytes[i - 1])) continue;
    size_t j = i + length;
    while (j < count && blank(bytes[j])) ++j;
    // Anything but an equals sign here means a longer name or a bare word, and the search goes on
    // from the next byte.
    if (j >= count || bytes[j] != '=') continue;
    ++j;
    while (j < count && blank(bytes[j])) ++j;
    if (j >= count || bytes[j] != '"') continue;
    ++j;
    int value = 0;
    // Digits are taken only while the value is below 100000000, so it ends at 999999999 at most
    // and cannot overflow an int. Reading stops at the first other character: "800.5" and "800px"
    // both give 800.
    while (j < count && bytes[j] >= '0' && bytes[j] <= '9' && value < 100000000)
      value = value * 10 + (bytes[j++] - '0');
    // A quoted value that does not start with a digit gives 0, which callers cannot tell from a
    // missing attribute.
    return value;
  }
  return 0;
}

// The objects read carry references that the caller must release. The callers here do so after a
// failure too, since reading may stop with some objects already in the array.
HRESULT ReadPageObjects(const CFilePath& package, CAnnotationArray* objects) {
  TiXmlDocument document;
  HRESULT hr = LoadXmlDocumentFromPackageEntry(package, kPageEntry, kMaxPageEntryBytes, document);
  if (FAILED(hr)) return hr;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return E_FAIL;
  return ReadAnnotationElement(*objects, root, nullptr);
}

// Clearing the array after the releases keeps it from holding pointers that are no longer owned,
// and makes a second call harmless.
void ReleaseAll(CAnnotationArray& objects) {
  for (IAnnotation4Base* object : objects) object->Release();
  objects.clear();
}

// The one text object of a text item (a new reference).
HRESULT ReadSingleTextObject(const CFilePath& package, IAnnotation4Base** text) {
  if (GetPackageKind(package) != PACKAGE_KIND_TEXT) return E_INVALIDARG;
  CAnnotationArray read;
  HRESULT hr = ReadPageObjects(package, &read);
  // The count is tested first, so front() is not called on an empty array. A page with two texts
  // is refused just like one with none.
  if (SUCCEEDED(hr)) hr = read.size() == 1 && IsTextAnnotation(read.front()) ? S_OK : E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    *text = read.front();
    // The reference now belongs to the caller. Emptying the array keeps the ReleaseAll below from
    // releasing it as well; on failure the array is still full and everything is released.
    read.clear();
  }
  ReleaseAll(read);
  return hr;
}

// The file of the one object of the kind that the working folder made from a copy of the item.
HRESULT GetSingleObjectFile(const CFilePath& package, int packageKind, LONG objectKind, ITempFileManager* files,
                            CFilePath* path) {
  if (!files || GetPackageKind(package) != packageKind) return E_INVALIDARG;
  CAnnotationArray objects;
  // The item is inserted through the working folder, so the path found below is that of a file the
  // folder manages and not of an entry in the package.
  HRESULT hr = files->InsertFileCopies({package}, &objects);
  if (SUCCEEDED(hr)) hr = objects.size() == 1 && objects.front()->GetKind() == objectKind ? S_OK : E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    CStringProp token(ANNPROP_FILE_TOKEN);
    // Only S_OK counts as having a token; another success code leaves the path empty and ends in
    // E_INVALIDARG.
    const CFilePath file =
        objects.front()->GetProperty(token) == S_OK ? files->ResolveFileLink(token.Value()) : CFilePath();
    hr = !file.IsEmpty() && FileExists(file) ? S_OK : E_INVALIDARG;
    // The caller's path is written only once the file is known to exist, so it is unchanged after
    // a failure.
    if (SUCCEEDED(hr)) *path = file;
  }
  ReleaseAll(objects);
  return hr;
}

}  // namespace

CScopedTempFolder::CScopedTempFolder(const QString& prefix) {
  // A folder of our own, made exclusively: an existing name (another instance's, or anything
  // planted there) is never reused.
  const CFolderPath root = GetTempRootFolder();
  for (int i = 0; i < kMaxScratchFolders; ++i) {
    const QString name = i == 0 ? prefix : prefix + QString::number(i);
    const QString path = QDir(root.ToString()).filePath(name);
    // mkdir fails on a name that exists, so testing and taking the name are one step with no gap
    // between them. The permissions give access to the owner alone.
    if (QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
      m_folder = CFolderPath(path);
      return;
    }
  }
}

CScopedTempFolder::~CScopedTempFolder() {
  // When no folder could be made the path is empty, and nothing may be deleted then.
  if (!m_folder.IsEmpty()) DeleteFolderTree(m_folder);
}

// The result is S_OK on every path, a null annotation included. Files that could not be copied
// show only by their absence from the lists, and a list may be null when the caller does not need
// the names.
HRESULT CopyAnnotationMediaToFolder(IAnnotation4Base* annotation, const CFolderPath& folder,
                                    std::vector<QString>* images, std::vector<QString>* sounds,
                                    std::vector<QString>* flashFiles, std::vector<QString>* videoFiles,
                                    std::vector<QString>* attachmentFiles) {
  if (!annotation) return S_OK;
  const LONG kind = annotation->GetKind();
  // For movies and videos the whole folder is copied, whereas the pictures, sounds and attachments
  // below are copied file by file.
  if (kind == ANNKIND_FLASH) CopyMovieFolder(annotation, folder, flashFiles);
  if (kind == ANNKIND_FLASH_VIDEO) CopyMovieFolder(annotation, folder, videoFiles);
  std::vector<CFilePath> pictures, soundFiles, attachments;
  CollectReferencedFiles(annotation, pictures, soundFiles, attachments);
  CopyFilesInto(pictures, folder, QStringLiteral("images"), images);
  CopyFilesInto(soundFiles, folder, QStringLiteral("sounds"), sounds);
  CopyFilesInto(attachments, folder, QStringLiteral("attachments"), attachmentFiles);
  return S_OK;
}

// Everything is first laid out in a scratch folder and zipped at the end, so a failure before
// packing leaves the target package untouched. The scratch folder is deleted on every return by
// its destructor.
HRESULT ExportAnnotationAsGalleryItem(IAnnotation4Base* annotation, const CFilePath& package) {
  if (!annotation) return E_INVALIDARG;
  CScopedTempFolder scratch(QStringLiteral("kavragallery"));
  if (!scratch.IsValid()) return E_FAIL;
  const CFolderPath& folder = scratch.Folder();
  HRESULT hr = WriteAnnotationAsSvgDocument(annotation, folder.Combine(kPageEntry), 5);
  if (FAILED(hr)) return hr;
  CMediaLists lists;
  hr = CopyMedia(annotation, folder, lists);
  if (FAILED(hr)) return hr;
  std::unique_ptr<ZDBitmap> preview(RenderAnnotationToBitmap(annotation, 128, 128, true));
  // The preview is optional: when rendering gives nothing, or saving fails, the item is packed
  // without holding up the export.
  if (preview) SaveImageFile(preview.get(), folder.Combine(kPreviewEntry), nullptr);
  if (!WriteManifest(folder, lists)) return E_FAIL;

  QString mime;
  GetAnnotationMimeType(annotation, &mime);
  const CFilePath metadata = folder.Combine(QStringLiteral("metadata.xml"));
  CStringProp ownMetadata(ANNPROP_METADATA_RESOLVED);
  // The object's own metadata is copied into the scratch folder before its format is changed, so
  // the original stays as it was. If there is none or the copy fails, a fresh file is written
  // instead.
  if (SUCCEEDED(annotation->GetProperty(ownMetadata)) && !ownMetadata.Value().isEmpty() &&
      CopyFilePath(CFilePath(ownMetadata.Value()), metadata, false)) {
    UpdateMetadataFormat(metadata, mime);
  } else {
    hr = WriteLomMetadataFile(metadata, mime, MetadataFillerTitle());
    if (FAILED(hr)) return hr;
  }
  return Pack(folder, package);
}

// The page arrives as finished text, and the objects serve only to find the media it refers to.
// The preview may be null and stays the caller's.
HRESULT ExportPageAsGalleryItem(const CFilePath& package, const std::string& pageText, const CAnnotationArray& objects,
                                ZDBitmap* preview) {
  CScopedTempFolder scratch(QStringLiteral("kavragallery"));
  if (!scratch.IsValid()) return E_FAIL;
  const CFolderPath& folder = scratch.Folder();
  HRESULT hr = WriteBufferToFile(folder.Combine(kPageEntry), pageText.data(), static_cast<DWORD>(pageText.size()));
  if (FAILED(hr)) return hr;
  if (preview) SaveImageFile(preview, folder.Combine(kPreviewEntry), nullptr);
  CMediaLists lists;
  // Objects sharing a file find the first copy in place, so the package holds it once.
  for (IAnnotation4Base* object : objects) CopyMedia(object, folder, lists);
  if (!WriteManifest(folder, lists)) return E_FAIL;
  hr = WriteLomMetadataFile(folder.Combine(QStringLiteral("metadata.xml")), QString::fromLatin1(kTemplatePageMimeType),
                            MetadataFillerTitle());
  if (FAILED(hr)) return hr;
  return Pack(folder, package);
}

HRESULT CPageSvgContent::ExportAsGalleryItem(const CFilePath& package) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  Write(writer, 5, 1);
  const std::string text = writer->GetString();
  CAnnotationArray all = objects;
  // The backgrounds are kept apart from the page's objects, so they are added here; otherwise
  // their pictures would be missing from the package.
  if (nonRepeatingBackground) all.push_back(nonRepeatingBackground);
  if (repeatingBackground) all.push_back(repeatingBackground);
  ZDBitmap preview(128, 96, Gdiplus::PixelFormat32bppARGB);
  {
    ZDGraphicsContext context(&preview);
    // At 0.16 an area of 800 by 600 page units fills the 128 by 96 bitmap; whatever lies beyond it
    // is cut off.
    context.ScaleTransform(0.16f, 0.16f);
    DrawPageContent(&context, false, false, objects, backgroundColor, kPageFileDefaultHeight, nonRepeatingBackground,
                    repeatingBackground);
  }
  return ExportPageAsGalleryItem(package, text, all, &preview);
}

// The file is edited as bytes and not parsed, so all but the format value stays exactly as it was.
// A file without the element, an empty one included, gives E_FAIL.
HRESULT UpdateMetadataFormat(const CFilePath& metadata, const QString& format) {
  QByteArray bytes;
  ReadWholeFile(metadata, bytes);
  const qsizetype tag = bytes.indexOf("lom:format");
  if (tag < 0) return E_FAIL;
  // The search for the closing bracket starts at the tag name, which steps over attributes the tag
  // may have.
  const qsizetype open = bytes.indexOf('>', tag);
  if (open < 0) return E_FAIL;
  const qsizetype close = bytes.indexOf("</lom:format", open);
  if (close < 0 || close <= open) return E_FAIL;
  const QByteArray value = format.toUtf8();
  // An equal value needs no write, so the file is left alone.
  if (bytes.mid(open + 1, close - open - 1) == value) return S_OK;
  // For <lom:format>image/png</lom:format> only image/png between the two tags is replaced.
  const QByteArray updated = bytes.left(open + 1) + value + bytes.mid(close);
  const CFilePath copy = metadata.GetFolder().MakeUniqueFilePath(metadata.GetTitle(), metadata.GetExtension());
  if (SUCCEEDED(WriteBufferToFile(copy, updated.constData(), static_cast<DWORD>(updated.size())))) {
    CopyFilePath(copy, metadata, false);
    DeleteFileForced(copy);
  }
  return S_OK;
}

void ProbePageSizeInText(const char* bytes, size_t count, int* width, int* height) {
  *width = 0;
  *height = 0;
  count = std::min(count, kProbeBytes);
  // The opening tag must start before byte 980, which leaves some of the 1000 bytes for its
  // attributes.
  const size_t searchEnd = std::min(count, kProbeBytes - 20);
  size_t svg = std::string::npos;
  for (size_t i = 0; i + 4 <= count && i < searchEnd; ++i) {
    if (std::memcmp(bytes + i, "<svg", 4) == 0) {
      svg = i;
      break;
    }
  }
  if (svg == std::string::npos) return;
  *width = ProbeAttribute(bytes, count, svg + 5, "width");
  // The search starts five bytes on, past "<svg" and the blank after it; that blank is still the
  // byte in front of a first attribute. Height is read only when a width was found, so a width of
  // 0 comes with a height of 0.
  if (*width != 0) *height = ProbeAttribute(bytes, count, svg + 5, "height");
}

bool ProbePageSize(const CFilePath& package, int* width, int* height) {
  // The zero fill matters: the length is found below by looking for the first zero byte, and
  // strnlen stops at the buffer's end when the page fills it.
  char bytes[kProbeBytes] = {};
  if (!ExtractZipEntryToMemory(package, kPageEntry, bytes, kProbeBytes)) return false;
  // The copy does not say how much it read; a page never holds zero bytes before its end.
  const size_t count = strnlen(bytes, kProbeBytes);
  ProbePageSizeInText(bytes, count, width, height);
  // True means only that the entry was read; the width and height may still be 0.
  return true;
}

// The caller owns the image returned and must delete it; null means there was no preview or it
// could not be loaded.
ZDImage* LoadPackagePreviewImage(const CFilePath& package, bool fitToPage, float scale) {
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("pgrdroppreviewimage"));
  ZDImage* image = nullptr;
  const bool extracted = ExtractZipEntryToFile(package, kPreviewEntry, scratch, kMaxPreviewEntryBytes, false);
  if (extracted) LoadImageFile(&image, scratch);
  DeleteFileForced(scratch);  // the picture is in memory; the scratch copy is not left behind
  if (!image) return nullptr;
  int width = 0, height = 0;
  if (fitToPage && ProbePageSize(package, &width, &height)) {
    // A page of 800 by 600 gives 826 by 626, and with a scale of 0.5 a bitmap of 413 by 313. Only
    // the width is compared, so a preview already 826 wide is returned as it came.
    const int targetWidth = width + 26, targetHeight = height + 26;
    if (static_cast<int>(image->GetWidth()) != targetWidth) {
      ZDBitmap* scaled = CreateScaledBitmap(static_cast<INT>(std::lround(targetWidth * scale)),
                                            static_cast<INT>(std::lround(targetHeight * scale)), image);
      if (scaled) {
        // The scaled bitmap takes the place of the loaded one, which has no other owner. If
        // scaling gives nothing, the loaded image is returned instead.
        delete image;
        return scaled;
      }
    }
  }
  return image;
}

void InstallPackagePreviewLoader() { SetPackagePreviewLoader(&LoadPackagePreviewImage); }

// All or nothing: the caller's array gets the objects only after each one has passed the ink test,
// and what it already held stays in front.
HRESULT ReadInkGalleryItem(const CFilePath& package, CAnnotationArray* objects) {
  if (GetPackageKind(package) != PACKAGE_KIND_INK) return E_INVALIDARG;
  CAnnotationArray read;
  HRESULT hr = ReadPageObjects(package, &read);
  if (FAILED(hr)) {
    ReleaseAll(read);
    return hr;
  }
  for (IAnnotation4Base* object : read) {
    if (!IsPenInkOnly(object)) {
      ReleaseAll(read);
      return E_INVALIDARG;
    }
  }
  // The references move to the caller along with the pointers, so the local array is not released
  // here.
  objects->insert(objects->end(), read.begin(), read.end());
  return S_OK;
}

HRESULT ReadTextGalleryItemText(const CFilePath& package, QString* text) {
  IAnnotation4Base* object = nullptr;
  HRESULT hr = ReadSingleTextObject(package, &object);
  if (FAILED(hr)) return hr;
  CStringProp plain(ANNPROP_PLAIN_TEXT);
  hr = object->GetProperty(plain);
  if (SUCCEEDED(hr)) *text = plain.Value();
  // The text was copied out above, so the reference can go whether or not the property was read.
  object->Release();
  return hr;
}

HRESULT ReadTextGalleryItemRichText(const CFilePath& package, std::string* richText) {
  IAnnotation4Base* object = nullptr;
  HRESULT hr = ReadSingleTextObject(package, &object);
  if (FAILED(hr)) return hr;
  CTextPropertiesPtr properties;
  hr = object->GetProperty(properties);
  // The pointer is taken over before the result is checked, so the copy is freed on every path.
  std::unique_ptr<CTextProperties> owned(properties.Value());  // the reader hands out a copy
  // A successful read without properties is turned into a failure, which protects the access on
  // the next line.
  if (SUCCEEDED(hr)) hr = owned ? S_OK : E_FAIL;
  if (SUCCEEDED(hr)) *richText = owned->GetRtf();
  object->Release();
  return hr;
}

// The result is S_OK even when no sound was found; the token is then left as the caller set it, so
// it should be initialised before the call.
HRESULT ImportPackageSound(const CFilePath& package, ITempFileManager* files, QString* token) {
  QString base = package.GetName();
  const int cut = base.indexOf(QStringLiteral(".galleryitem"));
  // Bell.galleryitem becomes Bell, the base of the temporary file's name. A name that starts with
  // the extension is kept whole, so the base does not become empty.
  if (cut > 0) base = base.left(cut);
  const CFilePath sound = MakeUniqueTempPath(QStringLiteral(".mp3"), base);
  if (files && ExtractFirstSoundEntry(package, sound) && FileExists(sound)) {
    files->AddFileByCopy(sound, sound.GetTitle(), token);
  }
  DeleteFileForced(sound);  // the working folder holds its own copy
  return S_OK;
}

// Both the package's kind and the kind of its single object must match, here and in the two
// methods below; either mismatch gives E_INVALIDARG.
HRESULT GetImageGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path) {
  return GetSingleObjectFile(package, PACKAGE_KIND_IMAGE, ANNKIND_PICTURE, files, path);
}

HRESULT GetFlashGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path) {
  return GetSingleObjectFile(package, PACKAGE_KIND_FLASH, ANNKIND_FLASH, files, path);
}

HRESULT GetVideoGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path) {
  return GetSingleObjectFile(package, PACKAGE_KIND_FLASH_VIDEO, ANNKIND_FLASH_VIDEO, files, path);
}
