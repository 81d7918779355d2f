// The package manifest and metadata files; see manifest.h for the rules.
#include "document/manifest.h"

#include <tinyxml.h>

#include <QDateTime>
#include <QUuid>
#include <cstdio>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/page_preview.h"
#include "platform/com/com_ptr.h"

const char* const kDocumentMimeType = "application/x-kavratech-pagora";
// Also the text GetPackageKindOfMetadata searches for. The document type above does not contain
// it, so a document's metadata gives PACKAGE_KIND_NONE.
const char* const kGalleryItemMimeType = "application/x-kavratech-galleryitem";
const char* const kTemplatePageMimeType =
    "application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-page=template";
// The UTF-8 form of the character MetadataFillerTitle answers. It stands in for titles,
// descriptions and keywords that have no text, so those elements are not empty.
const char* const kMetadataFiller = "\xEF\xBB\xBF";

QString MetadataFillerTitle() { return QString(QChar(0xFEFF)); }

namespace {

// The published namespaces of the packaging and metadata standards, and our own two.
const char kImsNamespace[] = "http://www.imsglobal.org/xsd/imscp_v1p1";
const char kAdlcpNamespace[] = "http://www.adlnet.org/xsd/adlcp_v1p3";
const char kLomNamespace[] = "http://ltsc.ieee.org/xsd/LOM";
const char kMetadataObjectId[] = "http://www.adlnet.org/metadata/MDO_01";
const char kDocumentNamespace[] = "http://www.kavratech.example/2006-01/pagora";
const char kGalleryNamespace[] = "http://www.kavratech.example/2006-01/gallery";
const char kPackageIdPrefix[] = "http://id.kavratech.example/randomid?id=";

// The markers of the package kinds, in the order they are tried after the gallery-item type.
struct CKindMarker {
  int kind;
  const char* marker;
};
// Row order decides, not the order in the text: the first row found anywhere after the
// gallery-item type wins. kTemplatePageMimeType holds both the "image/" marker and the template
// marker and must give TEMPLATE, and ink on an SVG source must give INK, so the image row has to
// stay below those rows.
constexpr CKindMarker kKindMarkers[] = {
    {PACKAGE_KIND_BACKGROUND, ";x-kavratech-pagora-page=background"},
    {PACKAGE_KIND_TEMPLATE, ";x-kavratech-pagora-page=template"},
    {PACKAGE_KIND_TEXT, ";x-kavratech-pagora-text=yes"},
    {PACKAGE_KIND_INK, ";x-kavratech-pagora-ink=yes"},
    {PACKAGE_KIND_IMAGE, ";x-original-type=image/"},
    {PACKAGE_KIND_FLASH, "application/x-shockwave-flash"},
    {PACKAGE_KIND_FLASH_VIDEO, "flv-application/octet-stream"},
};
const char kSoundMarker[] = ";x-kavratech-pagora-sound=yes";
const char kMp3Marker[] = ";x-original-type=audio/mp3";

// The source types of objects: picture formats by ANNPROP_IMAGE_FORMAT, then the other kinds.
struct CImageFormatType {
  LONG format;
  const char* type;
  bool animated;
};
// Formats 3 and 4 share one type and differ only in the animated flag, which adds its own marker
// to the MIME text.
constexpr CImageFormatType kImageFormatTypes[] = {
    {1, "image/jpeg", false}, {2, "image/png", false},  {3, "image/gif", false},
    {4, "image/gif", true},   {5, "image/tiff", false},
};
const char kSvgSourceType[] = "image/xml+svg";
const char kFlashSourceType[] = "application/x-shockwave-flash";
const char kVideoSourceType[] = "flv-application/octet-stream";
const char kSoundSourceType[] = "audio/mp3";
const char* const kPageScripts[] = {"firstPage();", "lastPage();", "nextPage();", "previousPage();"};

// The working folder's media folders, in the order a file is matched against them.
struct CMediaFolder {
  MediaList list;
  const char* name;
};
constexpr CMediaFolder kMediaFolders[] = {
    {MediaList::AnnotationMetadata, "annotationmetadata"},
    {MediaList::Images, "images"},
    {MediaList::Sounds, "sounds"},
    {MediaList::Flash, "flash"},
    {MediaList::Videos, "videos"},
};

// While this is empty the manifest carries no file-source attribute.
std::string g_fileSource;

QString RealUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
CMetadataTime RealTime() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(),  now.date().day(),
          now.time().hour(), now.time().minute(), now.time().second()};
}
// Neither source is ever null: the setters below put the real one back when given null, so the
// writers call them unchecked.
PackageUuidSource g_uuidSource = &RealUuid;
MetadataTimeSource g_timeSource = &RealTime;

std::string Utf8(const QString& text) { return text.toStdString(); }

// The path relative to the manifest's folder (one separator taken off after the folder).
std::string RelativeReference(const QString& folder, const QString& path) {
  // With folder "/tmp/w" and path "/tmp/w/images/a.png", 6 characters and one separator come off,
  // leaving "images/a.png". A folder that already ends in "/" loses no extra character. A path
  // that does not begin with the folder's text is written unchanged.
  if (!folder.isEmpty() && path.size() > folder.size() && path.startsWith(folder, Qt::CaseInsensitive))
    return Utf8(path.mid(folder.size() + (folder.endsWith(u'/') ? 0 : 1)));
  return Utf8(path);
}

// An empty list still writes its resource element, so the manifest has the same set of resources
// whatever the document holds.
void WriteFileList(IKAVRAXMLWriter* writer, const char* identifier, const QString& folder,
                   const std::vector<QString>& files) {
  writer->StartElement("resource");
  writer->WriteAttribute("identifier", identifier);
  for (const QString& file : files) {
    writer->StartElement("file");
    writer->WriteAttribute("href", RelativeReference(folder, file));
    writer->EndElement("file");
  }
  writer->EndElement("resource");
}

// Text from a caller, such as the title, must go through WriteText; raw is used just for the
// filler and the time text, which hold no markup characters.
void WriteLangString(IKAVRAXMLWriter* writer, const char* element, const std::string& text, bool raw) {
  writer->StartElement(element);
  writer->StartElement("lom:string");
  writer->WriteAttribute("language", "en");
  if (raw)
    writer->WriteRawText(text);
  else
    writer->WriteText(text);
  writer->EndElement("lom:string");
  writer->EndElement(element);
}

void WriteSourceValue(IKAVRAXMLWriter* writer, const char* element, const char* value) {
  writer->StartElement(element);
  writer->WriteElementText("lom:source", "LOMv1.0");
  writer->WriteElementText("lom:value", value);
  writer->EndElement(element);
}

// Month, day and times are padded to two digits, so month 3 gives "03"; the month counts from 1,
// as QDate does. No time zone is written: the default source gives local time.
std::string TimeText(const CMetadataTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// A property that cannot be read and an empty one both count as no text. The value is set only
// when the answer is true, and null may be passed to ask just whether there is text.
bool HasText(IAnnotation4Base* annotation, LONG id, QString* value) {
  CStringProp prop(id);
  if (FAILED(annotation->GetProperty(prop)) || prop.Value().isEmpty()) return false;
  if (value) *value = prop.Value();
  return true;
}

// The prefixes are compared with case, and the page scripts must match whole: "nextPage();" is
// "page", while "nextPage()" without the semicolon falls through to "web".
const char* LinkKind(const QString& link) {
  if (link.startsWith(QLatin1String("file://"))) return "shortcut";
  if (link.startsWith(QLatin1String("page://"))) return "page";
  for (const char* script : kPageScripts)
    if (link == QLatin1String(script)) return "page";
  return "web";
}

}  // namespace

void SetManifestFileSource(const std::string& text) { g_fileSource = text; }
void SetPackageUuidSource(PackageUuidSource source) { g_uuidSource = source ? source : &RealUuid; }
void SetMetadataTimeSource(MetadataTimeSource source) { g_timeSource = source ? source : &RealTime; }

bool WriteImsManifest(const CFilePath& manifest, const std::vector<QString>& pages, const std::vector<QString>& images,
                      const std::vector<QString>& sounds, const std::vector<QString>& attachmentReferences,
                      const std::vector<QString>& attachmentDescriptions, const std::vector<QString>& flash,
                      const std::vector<QString>& videos, const std::vector<QString>& annotationMetadata) {
  CComPtr<IKAVRAXMLWriter> writer;
  if (FAILED(CreateXmlFileWriter(manifest, &writer))) return false;
  // The code below takes pages.front() and reads a description for every reference by index, so
  // both conditions must hold before it. Descriptions beyond the last reference are ignored.
  if (pages.empty() || attachmentDescriptions.size() < attachmentReferences.size()) return false;
  const QString folder = manifest.GetFolder().ToString();
  writer->WriteDeclaration();
  writer->StartElement("manifest");
  writer->WriteAttribute("identifier", "id1");
  writer->WriteAttribute("version", "2006-01");
  // The prefix is used before the attribute that declares it; within one start tag XML gives
  // attribute order no meaning, so this is valid.
  if (!g_fileSource.empty()) writer->WriteAttribute("kavrapagora:filesource", g_fileSource);
  writer->WriteAttribute("xmlns", kImsNamespace);
  writer->WriteAttribute("xmlns:adlcp", kAdlcpNamespace);
  writer->WriteAttribute("xmlns:kavrapagora", kDocumentNamespace);
  writer->WriteAttribute("xmlns:kavragallery", kGalleryNamespace);
  writer->StartElement("metadata");
  writer->WriteElementText("schema", "ADL SCORM");
  writer->WriteElementText("schemaversion", "CAM 1.3");
  writer->WriteElementText("adlcp:location", "metadata.xml");
  writer->EndElement("metadata");
  writer->StartElement("organizations");
  writer->EndElement("organizations");
  writer->StartElement("resources");

  writer->StartElement("resource");
  writer->WriteAttribute("identifier", "pages");
  // The resource itself points at the first page, which is listed again among the files below; the
  // order of pages is therefore the order a reader gets back.
  writer->WriteAttribute("href", RelativeReference(folder, pages.front()));
  writer->WriteAttribute("type", "webcontent");
  writer->WriteAttribute("adlcp:scormType", "asset");
  for (const QString& page : pages) {
    writer->StartElement("file");
    writer->WriteAttribute("href", RelativeReference(folder, page));
    writer->EndElement("file");
  }
  writer->EndElement("resource");
  WriteFileList(writer, "images", folder, images);
  WriteFileList(writer, "sounds", folder, sounds);

  writer->StartElement("resource");
  writer->WriteAttribute("identifier", "attachments");
  for (size_t i = 0; i < attachmentReferences.size(); ++i) {
    writer->StartElement("file");
    // Attachment references are written as stored, not made relative to the folder, and
    // ReadManifestDocument hands them back unchanged. Reference and description share an index.
    writer->WriteAttributeW("href", attachmentReferences[i]);
    writer->WriteAttributeW("kavrapagora:description", attachmentDescriptions[i]);
    writer->EndElement("file");
  }
  writer->EndElement("resource");
  WriteFileList(writer, "flash", folder, flash);
  WriteFileList(writer, "videos", folder, videos);
  WriteFileList(writer, "annotationmetadata", folder, annotationMetadata);
  writer->EndElement("resources");
  writer->EndElement("manifest");
  return true;
}

namespace {

// Appends to the caller's lists without clearing them. A document without a root is a failure, but
// one without "resources" succeeds and adds nothing.
bool ReadManifestDocument(const TiXmlDocument& document, std::vector<QString>* pages,
                          std::vector<QString>* attachmentReferences, std::vector<QString>* attachmentDescriptions) {
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return false;
  const TiXmlElement* resources = GetXmlChildElement(root, "resources");
  if (!resources) return true;
  for (const TiXmlElement* resource = resources->FirstChildElement("resource"); resource;
       resource = resource->NextSiblingElement("resource")) {
    // Resources other than these two are passed over: the media lists the writer puts in the
    // manifest are not read back here.
    QString identifier;
    GetXmlAttributeW(resource, "identifier", identifier);
    const bool isPages = identifier.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0;
    const bool isAttachments = identifier.compare(QLatin1String("attachments"), Qt::CaseInsensitive) == 0;
    // Child elements are taken whatever their name. A page without an href is skipped.
    for (const TiXmlElement* file = resource->FirstChildElement(); file; file = file->NextSiblingElement()) {
      QString href, description;
      const bool hasHref = SUCCEEDED(GetXmlAttributeW(file, "href", href));
      if (isPages && hasHref) {
        // Page references are paths inside the package; older writers used "\".
        pages->push_back(href.replace(u'\\', u'/'));
      } else if (isAttachments) {
        // Reference and description are pushed together even when one of the attributes is
        // missing, which leaves an empty string in its place. Skipping one push would shift every
        // later pair.
        GetXmlAttributeW(file, "kavrapagora:description", description);
        attachmentReferences->push_back(href);
        attachmentDescriptions->push_back(description);
      }
    }
  }
  return true;
}

}  // namespace

// For a manifest already in memory; text that does not parse gives false and leaves the lists
// alone.
bool ReadImsManifestText(const std::string& text, std::vector<QString>* pages,
                         std::vector<QString>* attachmentReferences, std::vector<QString>* attachmentDescriptions) {
  TiXmlDocument document;
  if (FAILED(ParseXmlString(document, text))) return false;
  return ReadManifestDocument(document, pages, attachmentReferences, attachmentDescriptions);
}

bool ReadImsManifest(const CFilePath& manifest, std::vector<QString>* pages, std::vector<QString>* attachmentReferences,
                     std::vector<QString>* attachmentDescriptions) {
  TiXmlDocument document;
  if (FAILED(LoadXmlFile(document, manifest))) return false;
  return ReadManifestDocument(document, pages, attachmentReferences, attachmentDescriptions);
}

HRESULT WriteLomMetadataFile(const CFilePath& path, const QString& format, const QString& title) {
  CComPtr<IKAVRAXMLWriter> writer;
  HRESULT hr = CreateXmlFileWriter(path, &writer);
  if (FAILED(hr)) return hr;
  // Read once, so the creation time and the version further down carry the same value.
  const std::string time = TimeText(g_timeSource());
  writer->WriteDeclaration();
  hr = writer->StartElement("lom:lom");
  if (FAILED(hr)) return hr;
  writer->WriteAttribute("xmlns:lom", kLomNamespace);
  writer->WriteAttribute("xmlns:kavragallery", kGalleryNamespace);

  writer->StartElement("lom:metaMetadata");
  writer->StartElement("lom:identifier");
  writer->WriteElementText("lom:catalog", "URI");
  writer->WriteElementText("lom:entry", kMetadataObjectId);
  writer->EndElement("lom:identifier");
  writer->WriteElementText("lom:metadataSchema", "LOMv1.0");
  writer->WriteElementText("lom:metadataSchema", "SCORM_CAM_v1.3");
  writer->EndElement("lom:metaMetadata");

  writer->StartElement("lom:general");
  writer->StartElement("lom:identifier");
  writer->WriteElementText("lom:category", "URI");
  // Each call asks for a new id, so two files written from the same content still differ here.
  writer->WriteElementText("lom:entry", kPackageIdPrefix + Utf8(g_uuidSource()));
  writer->EndElement("lom:identifier");
  WriteLangString(writer, "lom:title", Utf8(title), false);
  WriteLangString(writer, "lom:description", kMetadataFiller, false);
  WriteLangString(writer, "lom:keyword", kMetadataFiller, false);
  writer->EndElement("lom:general");

  writer->StartElement("lom:technical");
  // This is the text that GetPackageKindOfMetadata later tells the kind from, so a gallery item's
  // format must carry the gallery-item type followed by its markers.
  writer->WriteElementText("lom:format", Utf8(format));
  writer->EndElement("lom:technical");

  writer->StartElement("lom:rights");
  WriteSourceValue(writer, "lom:cost", "no");
  WriteSourceValue(writer, "lom:copyrightAndOtherRestrictions", "yes");
  WriteLangString(writer, "lom:description", kMetadataFiller, true);
  writer->EndElement("lom:rights");

  writer->StartElement("lom:lifeCycle");
  writer->WriteElementText("kavragallery:creationdatetime", time);
  WriteLangString(writer, "lom:version", time, true);
  WriteSourceValue(writer, "lom:status", "final");
  writer->EndElement("lom:lifeCycle");
  writer->EndElement("lom:lom");
  return S_OK;
}

// Searches the metadata as plain text without parsing it. Only what follows the gallery-item type
// is looked at, so a marker before it has no effect. A type followed by
// ";x-original-type=image/png" and nothing more misses the first four rows and gives IMAGE.
int GetPackageKindOfMetadata(const std::string& metadata) {
  const size_t type = metadata.find(kGalleryItemMimeType);
  if (type == std::string::npos) return PACKAGE_KIND_NONE;
  const size_t start = type + std::char_traits<char>::length(kGalleryItemMimeType);
  for (const CKindMarker& marker : kKindMarkers)
    if (metadata.find(marker.marker, start) != std::string::npos) return marker.kind;
  // Tried last and needs both markers. A picture with a sound gives SOUND, because
  // GetAnnotationMimeType replaces its image type with audio/mp3; a text object with a sound has
  // already matched the text row and stays TEXT.
  if (metadata.find(kSoundMarker, start) != std::string::npos && metadata.find(kMp3Marker, start) != std::string::npos)
    return PACKAGE_KIND_SOUND;
  return PACKAGE_KIND_NONE;
}

int GetPackageKind(const CFilePath& package) {
  QByteArray bytes;
  // A package without readable metadata, or with an entry the size limit makes ReadZipEntry
  // refuse, gives the same answer as one of no known kind.
  if (!ReadZipEntry(package, QStringLiteral("metadata.xml"), bytes, kMaxMetadataEntryBytes)) return PACKAGE_KIND_NONE;
  return GetPackageKindOfMetadata(bytes.toStdString());
}

// Collects the source type and flags first and joins them at the end. The markers must keep the
// spelling the kind table looks for, or the item is no longer recognised when it is read back.
void GetAnnotationMimeType(IAnnotation4Base* annotation, QString* text) {
  std::string source = kSvgSourceType;
  bool animated = false, sound = false;
  const LONG kind = annotation->GetKind();
  if (kind == ANNKIND_PICTURE) {
    CLongProp format(ANNPROP_IMAGE_FORMAT);
    // A picture whose format cannot be read or is not in the table keeps the SVG source type set
    // at the start.
    if (SUCCEEDED(annotation->GetProperty(format))) {
      for (const CImageFormatType& row : kImageFormatTypes) {
        if (row.format == format.Value()) {
          source = row.type;
          animated = row.animated;
        }
      }
    }
  } else if (kind == ANNKIND_FLASH) {
    source = kFlashSourceType;
  } else if (kind == ANNKIND_FLASH_VIDEO) {
    source = kVideoSourceType;
  }
  // Comes after the kind was examined because a sound overrides its source type: even a Flash
  // object with a sound is written as audio/mp3. The animated flag is kept, so an animated GIF
  // with a sound carries both markers.
  if (HasText(annotation, ANNPROP_SOUND, nullptr)) {
    source = kSoundSourceType;
    sound = true;
  }
  QString link;
  const bool linked = HasText(annotation, ANNPROP_LINK, &link);

  std::string mime = std::string(kGalleryItemMimeType) + ";x-original-type=" + source;
  if (animated) mime += ";x-kavratech-pagora-animation=yes";
  if (sound) mime += kSoundMarker;
  if (linked) mime += std::string(";x-kavratech-pagora-link=") + LinkKind(link);
  if (IsPenInkOnly(annotation)) mime += ";x-kavratech-pagora-ink=yes";
  if (kind == ANNKIND_TEXT) mime += ";x-kavratech-pagora-text=yes";
  *text = QString::fromStdString(mime);
}

// E_FAIL means the entry could not be read within maxBytes; any other failure comes from the XML
// parser.
HRESULT LoadXmlDocumentFromPackageEntry(const CFilePath& package, const QString& entryName, LONGLONG maxBytes,
                                        TiXmlDocument& document) {
  QByteArray bytes;
  if (!ReadZipEntry(package, entryName, bytes, maxBytes)) return E_FAIL;
  return ParseXmlString(document, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

MediaList ClassifyMediaFile(const CFolderPath& workingFolder, const CFilePath& file) {
  // Only the first folder below the working folder counts: the working folder's own path may
  // hold any of the names (a user called "images", say).
  QString root = workingFolder.ToString();
  // The closing separator keeps a neighbour out: with "/tmp/w" as working folder,
  // "/tmp/w2/images/a.png" must not count as inside.
  if (!root.endsWith(u'/')) root += u'/';
  QString path = file.ToString();
  path.replace(u'\\', u'/');
  if (!path.startsWith(root)) return MediaList::None;
  const QString relative = path.mid(root.size());
  const qsizetype slash = relative.indexOf(u'/');
  // A file directly in the working folder, such as "page0.svg", has no separator left and belongs
  // to no list; a doubled separator gives 0 and is refused as well.
  if (slash <= 0) return MediaList::None;
  const QString first = relative.left(slash);
  // The whole folder name is compared, without case: "Images/a.png" is an image, "images2/a.png"
  // is not. The root above is compared with case.
  for (const CMediaFolder& folder : kMediaFolders)
    if (first.compare(QLatin1String(folder.name), Qt::CaseInsensitive) == 0) return folder.list;
  return MediaList::None;
}

HRESULT WritePackageFiles(const CFolderPath& workingFolder, const CPackageContents& contents,
                          INotePageModel* firstPage) {
  std::vector<QString> images, sounds, flash, videos, metadata;
  for (const CFilePath& file : contents.referencedFiles) {
    switch (ClassifyMediaFile(workingFolder, file)) {
      case MediaList::AnnotationMetadata: metadata.push_back(file.ToString()); break;
      case MediaList::Images: images.push_back(file.ToString()); break;
      case MediaList::Sounds: sounds.push_back(file.ToString()); break;
      case MediaList::Flash: flash.push_back(file.ToString()); break;
      case MediaList::Videos: videos.push_back(file.ToString()); break;
      // Pages and attachments come from their own lists in contents, so a referenced file outside
      // the media folders is left out here.
      case MediaList::None: break;
    }
  }
  if (!WriteImsManifest(workingFolder.Combine(QStringLiteral("imsmanifest.xml")), contents.pages, images, sounds,
                        contents.attachmentReferences, contents.attachmentDescriptions, flash, videos, metadata))
    return E_UNEXPECTED;
  if (FAILED(WriteLomMetadataFile(workingFolder.Combine(QStringLiteral("metadata.xml")),
                                  QString::fromLatin1(kDocumentMimeType), MetadataFillerTitle())))
    return E_UNEXPECTED;
  // The preview is optional: without a first page none is drawn, and its outcome does not change
  // the answer.
  if (firstPage) ExportPageImage(firstPage, workingFolder.Combine(QStringLiteral("preview.png")), 200, 200, true);
  return S_OK;
}
