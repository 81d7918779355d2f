// Inserting files by their extension, pasted SVG with private movie folders, package import
// (gallery items and documents), reference fix-up, imported page names, picture element text and
// width fitting.
#include "document/content_import.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/media/inserted_files.h"
#include "annotations/wmf/wmf_reader.h"
#include "annotations/wmf/wmf_svg.h"
#include "core/files/compressed_files.h"
#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/attachments.h"
#include "document/manifest.h"
#include "document/page_svg_file.h"
#include "platform/win/text.h"

namespace {

constexpr QLatin1String kPageScheme("page://");
constexpr QLatin1String kAttachmentLinkPrefix("file://attachments/");

bool StartsWithNoCase(const char* value, QLatin1String prefix) {
  return value && QString::fromUtf8(value).startsWith(prefix, Qt::CaseInsensitive);
}

// Replaces the attribute's value by the mapped one when the value (after the prefix) is a key.
void MapAttribute(TiXmlElement* element, const char* name, const CRenameMap& map, QLatin1String prefix = {}) {
  const char* raw = element->Attribute(name);
  if (!raw) return;
  const QString value = QString::fromUtf8(raw);
  if (prefix.size() && value.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0) return;
  const auto found = map.constFind(value.mid(prefix.size()));
  if (found == map.constEnd()) return;
  element->SetAttribute(name, (QString(prefix) + found.value()).toUtf8().toStdString());
}

// The file name a movie gets in its folder: its title as the ANSI code page holds it, without "&"
// ("temp" when nothing is left), the extension, and "_" for every character the page lacks.
QString FlashFileName(const CFilePath& path) {
  QString title = platform::QStr(platform::AnsiToUtf16(platform::Utf16ToAnsi(platform::U16(path.GetTitle()))));
  title.remove(QLatin1Char('&'));
  if (title.isEmpty()) title = QStringLiteral("temp");
  QString name = title + path.GetExtension();
  return name.replace(QLatin1Char('?'), QLatin1Char('_'));
}

constexpr float kPageWidth = 800.0f;
// Metafiles of more units per inch than this are scaled down to 96 dots per inch when they fall
// back to a picture.
constexpr int kMaxPlainMetafileUnitsPerInch = 96;
const QString kFilePrefix = QStringLiteral("file://");
const QString kPageFile = QStringLiteral("page0.svg");
constexpr char kDocumentExtension[] = ".pagora";

bool IsOneOf(const QString& extension, std::initializer_list<const char*> extensions) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const char* candidate) { return extension == QLatin1String(candidate); });
}

void Append(IAnnotation4Base* object, CAnnotationArray* annotations) {
  if (object) annotations->push_back(object);
}

void ReleaseAll(CAnnotationArray& objects) {
  for (IAnnotation4Base* object : objects) object->Release();
  objects.clear();
}

// A file of an unpacked package given by its name in the package's manifest: one plain name of a
// page file inside the fix-up folder, else empty. Stored names may use "\".
CFilePath PackagePageFile(const CFolderPath& fixup, QString name) {
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return CFilePath();
  return ConfinedFileInFolder(fixup, name, true);
}

// Loads a page file of a package (expanded first when it is compressed) and rewrites its
// references; E_INVALIDARG when it does not read as XML.
HRESULT LoadImportedPage(const CFilePath& path, const CRenameMap& map, TiXmlDocument& document) {
  CExpandedFile readable(path);
  if (FAILED(LoadXmlFile(document, readable.GetPath())) || !GetXmlRootElement(&document)) return E_INVALIDARG;
  if (!map.isEmpty()) FixReferences(GetXmlRootElement(&document), map);
  return S_OK;
}

}  // namespace

HRESULT CTempFileManager::ImportFlashFile(const CFilePath& path, QString* token, bool copy) {
  CreateFolderTree(FlashFolder());
  const CFolderPath folder = CreateUniqueNumberedFolder(FlashFolder(), QStringLiteral("flash"));
  if (folder.IsEmpty()) return E_UNEXPECTED;
  const QString name = FlashFileName(path);
  const CFilePath target = folder.Combine(name);
  // A movie that did not arrive must not leave a token that names nothing.
  if (!(copy ? CopyFilePath(path, target, false) : MoveFilePath(path, target))) {
    RemoveFolder(folder);
    return E_UNEXPECTED;
  }
  *token = QStringLiteral("flash/%1/%2").arg(CFilePath(folder).GetName(), name);
  m_flashMap[*token] = target;
  return S_OK;
}

void FixReferences(TiXmlElement* element, const CRenameMap& map) {
  // An explicit stack: imported pages come from outside and may nest deeply.
  std::vector<TiXmlElement*> pending;
  if (element) pending.push_back(element);
  while (!pending.empty()) {
    TiXmlElement* current = pending.back();
    pending.pop_back();
    MapAttribute(current, "xlink:href", map);
    MapAttribute(current, "shortcut", map, kPageScheme);
    // Pages store a text's link in "shortcut" too: a link to a renamed attachment follows it.
    if (StartsWithNoCase(current->Attribute("shortcut"), kAttachmentLinkPrefix)) MapAttribute(current, "shortcut", map);
    MapAttribute(current, "soundtoken", map);
    const size_t firstChild = pending.size();
    for (TiXmlElement* child = current->FirstChildElement(); child; child = child->NextSiblingElement()) {
      pending.push_back(child);
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());  // document order
  }
}

std::vector<QString> ChooseImportedPageNames(const std::vector<QString>& packagePages, QSet<QString>& namesInUse,
                                             CRenameMap& map) {
  std::vector<QString> chosen;
  for (const QString& page : packagePages) {
    const QString name = page.toLower();
    QString target;
    if (!namesInUse.contains(name)) {
      target = name;
    } else {
      for (int i = 0; i <= kMaxImportedPageNumber && target.isEmpty(); ++i) {
        const QString candidate = QStringLiteral("page%1.svg").arg(i);
        if (!namesInUse.contains(candidate)) target = candidate;
      }
      // Keeping the name would make two pages share one file: the page is left out instead.
      if (!target.isEmpty()) map.insert(name, target);
    }
    if (!target.isEmpty()) namesInUse.insert(target);
    chosen.push_back(target);
  }
  return chosen;
}

std::string MakePictureElementText(int width, int height, const QString& token) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->StartElement("image");
  writer->WriteIntAttribute("x", 0);
  writer->WriteIntAttribute("y", 0);
  writer->WriteIntAttribute("width", width);
  writer->WriteIntAttribute("height", height);
  writer->WriteAttributeW("xlink:href", token);
  writer->EndElement("image");
  return writer->GetString();
}

void FitAnnotationsToWidth(const CAnnotationArray& annotations, float width) {
  for (IAnnotation4Base* annotation : annotations) {
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!annotation || FAILED(annotation->GetRect(&left, &top, &right, &bottom))) continue;
    const float objectWidth = right - left;
    if (objectWidth <= width) continue;
    annotation->SetRect(left, top, left + width, top + width * (bottom - top) / objectWidth);
  }
}

// --- inserting files ---

IAnnotation4Base* CTempFileManager::CreatePictureFromFile(const CFilePath& path) {
  QString token;
  if (FAILED(AddFile(path, path.GetTitle(), &token, false))) return nullptr;
  SIZE size{};
  GetImageFileSize(&size, ResolveFileLink(token));
  IAnnotation4Base* picture = nullptr;
  if (FAILED(ParseAnnotationFromSvgText(MakePictureElementText(size.cx, size.cy, token), this, &picture))) {
    return nullptr;
  }
  return picture;
}

namespace {

// The scratch path a picture is converted to before it is inserted.
CFilePath ScratchPng(const CFolderPath& scratch, const CFilePath& file) {
  CreateFolderTree(scratch);
  return scratch.MakeUniqueFilePath(file.GetTitle(), QStringLiteral(".png"));
}

// A metafile that makes no metafile object as a PNG of it at 96 dots per inch.
bool ConvertMetafileToPng(const CFilePath& file, const CFilePath& png) {
  const int unitsPerInch = GetMetafileUnitsPerInch(file);
  if (unitsPerInch <= kMaxPlainMetafileUnitsPerInch) return ConvertImageFileToPng(file, png);
  ZDImage* image = nullptr;
  if (FAILED(LoadImageFile(&image, file)) || !image) return false;
  const std::unique_ptr<ZDImage> owned(image);
  const int width = static_cast<int>(image->GetWidth() * 96 / static_cast<UINT>(unitsPerInch));
  const int height = static_cast<int>(image->GetHeight() * 96 / static_cast<UINT>(unitsPerInch));
  return SaveScaledImageFile(image, png, width, height);
}

// The text an internet shortcut's link shows: the address itself when it begins with the file's
// title once the characters that file names cannot hold are gone (the title was made from it),
// else the title.
QString ShortcutText(const QString& address, const QString& title) {
  return RemoveCharsOfSet(address).startsWith(title) ? address : title;
}

}  // namespace

IAnnotation4Base* CTempFileManager::InsertConvertedPicture(const CFilePath& file) {
  const CFilePath png = ScratchPng(m_scratch, file);
  if (!ConvertImageFileToPng(file, png)) return nullptr;
  IAnnotation4Base* picture = CreatePictureFromFile(png);
  if (picture) DeleteFileForced(file);
  return picture;
}

IAnnotation4Base* CTempFileManager::InsertMetafile(const CFilePath& file) {
  IAnnotation4Base* object = nullptr;
  if (SUCCEEDED(ImportWmfFile(this, file, &object, 0)) && object) return object;
  const CFilePath png = ScratchPng(m_scratch, file);
  ConvertMetafileToPng(file, png);
  IAnnotation4Base* picture = FileExists(png) ? CreatePictureFromFile(png) : nullptr;
  DeleteFileForced(file);
  return picture;
}

IAnnotation4Base* CTempFileManager::InsertMedia(const CFilePath& file, const QString& extension) {
  QString token;
  IAnnotation4Base* object = nullptr;
  if (extension == QLatin1String(".swf")) {
    if (SUCCEEDED(ImportFlashFile(file, &token, false))) {
      CreateFlashAnnotationForFile(ResolveFileLink(token), token, this, &object);
    }
  } else if (SUCCEEDED(AddFileByMove(file, file.GetTitle(), &token))) {
    if (extension == QLatin1String(".mp3")) {
      CreateSoundTextAnnotation(token, file.GetTitle(), this, &object);
    } else {
      CreateVideoAnnotationForFile(ResolveFileLink(token), token, this, &object);
    }
  }
  return object;
}

IAnnotation4Base* CTempFileManager::InsertShortcut(const CFilePath& file) {
  IAnnotation4Base* object = nullptr;
  if (file.IsInternetShortcut()) {
    const QString address = ResolveInternetShortcut(file);
    CreateLinkTextAnnotation(address, ShortcutText(address, file.GetTitle()), this, &object);
  } else {
    CreateLinkGroupForFile(ResolveShellLink(file).ToString(), this, &object);
  }
  if (object) DeleteFileForced(file);
  return object;
}

IAnnotation4Base* CTempFileManager::InsertGalleryItem(const CFilePath& file, bool* handled) {
  const int kind = GetPackageKind(file);
  // Template and background items are pages: ImportPackageFile reads them.
  if (kind == PACKAGE_KIND_TEMPLATE || kind == PACKAGE_KIND_BACKGROUND) {
    *handled = true;
    return nullptr;
  }
  IAnnotation4Base* object = nullptr;
  ImportGalleryItem(file, &object);
  if (object) DeleteFileForced(file);
  return object;
}

IAnnotation4Base* CTempFileManager::InsertFile(const CFilePath& file, bool* handled) {
  const QString extension = file.GetExtension().toLower();
  if (IsOneOf(extension, {".jpg", ".jpeg", ".png", ".gif"})) return CreatePictureFromFile(file);
  if (IsOneOf(extension, {".bmp", ".tiff", ".tif", ".dib", ".ppm", ".xbm", ".xpm"})) {
    return InsertConvertedPicture(file);
  }
  if (IsOneOf(extension, {".wmf", ".emf"})) return InsertMetafile(file);
  if (IsOneOf(extension, {".mp3", ".flv", ".swf"})) return InsertMedia(file, extension);
  if (extension == QLatin1String(".galleryitem")) return InsertGalleryItem(file, handled);
  if (file.IsInternetShortcut() || file.IsShellLink()) return InsertShortcut(file);
  // Documents are read as pages by ImportPackageFile.
  *handled = extension == QLatin1String(kDocumentExtension);
  return nullptr;
}

IAnnotation4Base* CTempFileManager::AttachFile(const CFilePath& file) {
  // A file already consumed (a metafile whose fallback failed) would leave an empty undo step.
  if (!m_attachments || !FileExists(file)) return nullptr;
  QString name;
  m_attachments->AddAttachment(&name, file, false);
  if (name.isEmpty()) return nullptr;
  IAnnotation4Base* link = nullptr;
  CreateLinkTextAnnotation(kFilePrefix + name, file.GetName(), this, &link);
  return link;
}

HRESULT CTempFileManager::InsertFileByExtension(const std::vector<CFilePath>& files, CAnnotationArray* annotations) {
  for (const CFilePath& file : files) {
    bool handled = false;
    IAnnotation4Base* object = InsertFile(file, &handled);
    Append(object, annotations);
    if (!object && !handled) Append(AttachFile(file), annotations);
  }
  FitAnnotationsToWidth(*annotations, kPageWidth);
  return S_OK;
}

HRESULT CTempFileManager::InsertFileCopies(const std::vector<CFilePath>& files, CAnnotationArray* annotations) {
  std::vector<CFilePath> copies;
  for (const CFilePath& file : files) {
    CreateFolderTree(m_scratch);
    const CFilePath copy = m_scratch.MakeUniqueFilePath(file.GetTitle(), file.GetExtension());
    CopyFilePath(file, copy, true);
    copies.push_back(copy);
  }
  return InsertFileByExtension(copies, annotations);
}

// --- pasted SVG ---

void CTempFileManager::CopyFlashFolders(TiXmlElement* element) {
  if (!element) return;
  for (TiXmlElement* child = element->FirstChildElement("flash"); child; child = child->NextSiblingElement("flash")) {
    const char* reference = child->Attribute("xlink:href");
    if (!reference) continue;
    const CFilePath movie = ResolveFileLink(QString::fromUtf8(reference));
    const CFolderPath movieFolder = movie.GetFolder();
    // Only a movie's own folder is copied: a reference that resolves into another folder of the
    // working folder (pictures, attachments) must not copy that whole folder.
    if (movie.IsEmpty() || !FileExists(movie) || !CFilePath(movieFolder).GetFolder().EqualsNoCase(m_flash)) continue;
    const CFolderPath copy = CreateUniqueNumberedFolder(m_flash, QStringLiteral("flash"));
    if (copy.IsEmpty() || FAILED(CopyFolderTree(movieFolder, copy, false))) continue;
    const QString token = QStringLiteral("flash/%1/%2").arg(CFilePath(copy).GetName(), movie.GetName());
    m_flashMap[token] = copy.Combine(movie.GetName());
    child->SetAttribute("xlink:href", token.toUtf8().toStdString());
  }
}

HRESULT CTempFileManager::ReadAnnotationElement(TiXmlElement* element, CAnnotationArray* annotations) {
  if (!element || !annotations) return E_POINTER;
  CopyFlashFolders(element);
  return ::ReadAnnotationElement(*annotations, element, this);
}

HRESULT CTempFileManager::ReadPageElement(TiXmlElement* element, std::unique_ptr<CPageSvgContent>* record) {
  if (!element || !record) return E_POINTER;
  CopyFlashFolders(element);
  auto content = std::make_unique<CPageSvgContent>(this);
  const HRESULT hr = content->ReadRoot(element);
  if (FAILED(hr)) return hr;
  *record = std::move(content);
  return S_OK;
}

// --- packages ---

HRESULT CTempFileManager::ImportPackageContents(const CFilePath& package, CRenameMap* map) {
  DeleteFolderContents(m_fixup);
  CreateFolderTree(m_fixup);
  // A package that does not come out whole would bring its pages in with their media missing.
  if (!UnzipAll(package, m_fixup)) {
    DeleteFolderContents(m_fixup);
    return E_INVALIDARG;
  }
  const auto sub = [this](const char* name) {
    CFolderPath folder = m_fixup;
    folder.Append(QString::fromLatin1(name));
    return folder;
  };
  HRESULT hr = ImportMediaFolder(sub("images"), map);
  if (SUCCEEDED(hr)) hr = ImportAttachmentFolder(sub("attachments"), map);
  if (SUCCEEDED(hr)) hr = ImportMediaFolder(sub("sounds"), map);
  if (SUCCEEDED(hr)) hr = ImportMediaFolder(sub("videos"), map);
  if (SUCCEEDED(hr)) hr = ImportFlashFolders(sub("flash"), map);
  return hr;
}

HRESULT CTempFileManager::ImportMediaFolder(const CFolderPath& folder, CRenameMap* map) {
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  const QString folderName = CFilePath(folder).GetName();
  for (const CFilePath& file : files) {
    QString token;
    const HRESULT hr = AddFileByMove(file, file.GetTitle(), &token);
    if (FAILED(hr)) return hr;
    const QString old = QStringLiteral("%1/%2").arg(folderName, file.GetName());
    if (old.compare(token, Qt::CaseInsensitive) != 0) map->insert(old, token);
  }
  return S_OK;
}

HRESULT CTempFileManager::ImportAttachmentFolder(const CFolderPath& folder, CRenameMap* map) {
  if (!m_attachments) return S_OK;
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("*"), files);
  for (const CFilePath& file : files) {
    // Adding a link file would copy the file it names, a path the package chose: a package's
    // file links come in as links through its manifest instead.
    if (file.IsShellLink()) continue;
    QString name;
    m_attachments->AddAttachment(&name, file, true);
    if (name.isEmpty()) continue;
    const QString link = kFilePrefix + name;
    const QString old = QStringLiteral("file://attachments/%1").arg(file.GetName());
    if (old.compare(link, Qt::CaseInsensitive) != 0) map->insert(old, link);
  }
  return S_OK;
}

HRESULT CTempFileManager::ImportFlashFolders(const CFolderPath& folder, CRenameMap* map) {
  std::vector<CFolderPath> movies;
  folder.ListSubfolders(QStringLiteral("*"), movies, false);
  for (const CFolderPath& movie : movies) {
    const QString oldName = CFilePath(movie).GetName();
    const CFolderPath placed = CreateUniqueNumberedFolder(m_flash, oldName);
    if (placed.IsEmpty()) continue;
    CopyFolderTree(movie, placed, true);
    const QString newName = CFilePath(placed).GetName();
    std::vector<CFilePath> files;
    placed.ListFiles(QStringLiteral("*.swf"), files);
    for (const CFilePath& file : files) {
      const QString token = QStringLiteral("flash/%1/%2").arg(newName, file.GetName());
      m_flashMap[token] = file;
      const QString old = QStringLiteral("flash/%1/%2").arg(oldName, file.GetName());
      if (old != token) map->insert(old, token);
    }
  }
  return S_OK;
}

HRESULT CTempFileManager::LoadGalleryItemPage(const CFilePath& package, TiXmlDocument& document) {
  CRenameMap map;
  const HRESULT hr = ImportPackageContents(package, &map);
  if (FAILED(hr)) return hr;
  const CFilePath page = ConfinedFileInFolder(m_fixup, kPageFile, true);
  if (page.IsEmpty()) return E_INVALIDARG;
  return LoadImportedPage(page, map, document);
}

HRESULT CTempFileManager::ImportGalleryItem(const CFilePath& package, IAnnotation4Base** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  TiXmlDocument document;
  HRESULT hr = LoadGalleryItemPage(package, document);
  if (FAILED(hr)) return hr;
  CAnnotationArray objects;
  hr = ::ReadAnnotationElement(objects, GetXmlRootElement(&document), this);
  if (SUCCEEDED(hr) && objects.size() != 1) hr = E_INVALIDARG;
  if (FAILED(hr)) {
    ReleaseAll(objects);
    return hr;
  }
  *object = objects.front();
  QString token;
  if (const CFilePath metadata = ConfinedFileInFolder(m_fixup, QStringLiteral("metadata.xml"), true);
      !metadata.IsEmpty()) {
    hr = AddFileByMove(metadata, QStringLiteral("metadata"), &token);
    if (FAILED(hr)) return hr;
  }
  (*object)->SetProperty(CStringProp(ANNPROP_METADATA_TOKEN, token));
  return S_OK;
}

HRESULT CTempFileManager::ImportGalleryPage(const CFilePath& package, int kind,
                                            std::unique_ptr<CPageSvgContent>* record) {
  TiXmlDocument document;
  HRESULT hr = LoadGalleryItemPage(package, document);
  if (FAILED(hr)) return hr;
  auto content = std::make_unique<CPageSvgContent>(this);
  content->backgroundPage = kind == PACKAGE_KIND_BACKGROUND;
  hr = content->ReadRoot(GetXmlRootElement(&document));
  if (SUCCEEDED(hr)) *record = std::move(content);
  return hr;
}

HRESULT CTempFileManager::ImportDocumentPages(const CFilePath& package, CPageRecordList* records) {
  CRenameMap map;
  HRESULT hr = ImportPackageContents(package, &map);
  if (FAILED(hr)) return hr;

  // Every page file of the working folder counts as taken, also one an earlier import kept under
  // a name of its own.
  QSet<QString> namesInUse;
  std::vector<CFilePath> existing;
  m_root.ListFiles(QStringLiteral("*.svg"), existing);
  for (const CFilePath& file : existing) namesInUse.insert(file.GetName().toLower());

  std::vector<QString> listed, references, descriptions;
  if (!ReadImsManifest(m_fixup.Combine(QStringLiteral("imsmanifest.xml")), &listed, &references, &descriptions)) {
    listed.clear();
    references.clear();
    descriptions.clear();
    std::vector<CFilePath> pages;
    m_fixup.ListFiles(QStringLiteral("page*.svg"), pages);
    for (const CFilePath& page : pages) listed.push_back(page.GetName());
  }
  if (auto* attachments = dynamic_cast<CAttachmentsController*>(m_attachments)) {
    std::vector<AttachmentManifestEntry> entries;
    for (size_t i = 0; i < references.size() && i < descriptions.size(); ++i) {
      entries.emplace_back(references[i], descriptions[i]);
    }
    attachments->AddLinksFromManifest(entries);
  }

  std::vector<CFilePath> files;
  std::vector<QString> names;
  for (const QString& name : listed) {
    const CFilePath file = PackagePageFile(m_fixup, name);
    if (file.IsEmpty()) continue;
    files.push_back(file);
    names.push_back(file.GetName());
  }
  const std::vector<QString> chosen = ChooseImportedPageNames(names, namesInUse, map);
  for (size_t i = 0; i < files.size(); ++i) {
    if (chosen[i].isEmpty()) continue;
    TiXmlDocument document;
    if (FAILED(LoadImportedPage(files[i], map, document))) continue;
    auto content = std::make_unique<CPageSvgContent>(this);
    if (FAILED(content->ReadRoot(GetXmlRootElement(&document)))) continue;
    content->pageName = chosen[i];
    records->push_back(std::move(content));
  }
  return S_OK;
}

int CTempFileManager::ImportPackageFile(const std::vector<CFilePath>& files, CPageRecordList* records) {
  for (const CFilePath& file : files) {
    const QString extension = file.GetExtension().toLower();
    if (extension == QLatin1String(".galleryitem")) {
      const int kind = GetPackageKind(file);
      if (kind != PACKAGE_KIND_TEMPLATE && kind != PACKAGE_KIND_BACKGROUND) continue;
      std::unique_ptr<CPageSvgContent> record;
      if (SUCCEEDED(ImportGalleryPage(file, kind, &record))) records->push_back(std::move(record));
    } else if (extension == QLatin1String(kDocumentExtension)) {
      ImportDocumentPages(file, records);
    }
  }
  return static_cast<int>(files.size());
}
