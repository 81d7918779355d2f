// The two XML files every package carries besides its content: "imsmanifest.xml" (the content
// packaging manifest that lists the package's files by resource) and "metadata.xml" (the learning
// object metadata record whose format is the package's MIME type); the MIME type of a gallery item
// made from one object; the recognition of a package's kind from its metadata; and the writing of
// a working folder's manifest, metadata and preview.
//
// Rules: both files are stored formats with fixed bytes. The MIME markers and type names are one
// table (manifest.cpp). New entries and hrefs use "/" between folder and file; readers accept "/"
// and "\". The package identifier and the creation time come from replaceable sources, so tests
// get fixed bytes. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class TiXmlDocument;
struct IAnnotation4Base;
struct INotePageModel;

// Package kinds, the answers of GetPackageKind.
enum : int {
  PACKAGE_KIND_NONE = 0,
  PACKAGE_KIND_TEMPLATE = 1,
  PACKAGE_KIND_BACKGROUND = 2,
  PACKAGE_KIND_TEXT = 3,
  PACKAGE_KIND_INK = 4,
  PACKAGE_KIND_SOUND = 5,
  PACKAGE_KIND_IMAGE = 6,
  PACKAGE_KIND_FLASH = 7,
  PACKAGE_KIND_FLASH_VIDEO = 8,
};

// The MIME texts of packages.
extern const char* const kDocumentMimeType;  // a document's own metadata
extern const char* const kGalleryItemMimeType;
extern const char* const kTemplatePageMimeType;  // a page exported as a template gallery item
// U+FEFF as UTF-8: the title and descriptions of records that have none.
extern const char* const kMetadataFiller;
// The filler as a title. Made with QChar: text made from UTF-8 loses a leading byte-order mark.
QString MetadataFillerTitle();

// The file-source text of every manifest written afterwards (empty: no such attribute).
void SetManifestFileSource(const std::string& text);

// The package identifier (upper-case UUID text) and the local creation time of new metadata
// records; null restores the real ones.
using PackageUuidSource = QString (*)();
void SetPackageUuidSource(PackageUuidSource source);
struct CMetadataTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
using MetadataTimeSource = CMetadataTime (*)();
void SetMetadataTimeSource(MetadataTimeSource source);

// Every list but the two attachment lists holds full paths, written relative to the manifest's
// folder. False when the file cannot be made, the page list is empty or the description list is
// shorter than the reference list.
bool WriteImsManifest(const CFilePath& manifest, const std::vector<QString>& pages, const std::vector<QString>& images,
                      const std::vector<QString>& sounds, const std::vector<QString>& attachmentReferences,
                      const std::vector<QString>& attachmentDescriptions, const std::vector<QString>& flash,
                      const std::vector<QString>& videos, const std::vector<QString>& annotationMetadata);
// False for a missing or malformed file. Hrefs are returned as stored.
bool ReadImsManifest(const CFilePath& manifest, std::vector<QString>* pages, std::vector<QString>* attachmentReferences,
                     std::vector<QString>* attachmentDescriptions);
// The same reading over manifest text already in memory.
bool ReadImsManifestText(const std::string& text, std::vector<QString>* pages,
                         std::vector<QString>* attachmentReferences, std::vector<QString>* attachmentDescriptions);

HRESULT WriteLomMetadataFile(const CFilePath& path, const QString& format, const QString& title);

// The kind that a package's metadata names; PACKAGE_KIND_NONE for anything not recognised.
int GetPackageKind(const CFilePath& package);
// The same search over the bytes of a "metadata.xml".
int GetPackageKindOfMetadata(const std::string& metadata);
void GetAnnotationMimeType(IAnnotation4Base* annotation, QString* text);

// The most that a package's metadata entry, and a gallery item's page entry, are read into memory
// with: far beyond what either holds in a real package, far below what a hostile one may claim.
inline constexpr LONGLONG kMaxMetadataEntryBytes = 16LL << 20;
inline constexpr LONGLONG kMaxPageEntryBytes = 256LL << 20;

// Reads the entry (at most maxBytes) into memory and parses it through the guarded reader; E_FAIL
// when the entry cannot be read or is larger.
HRESULT LoadXmlDocumentFromPackageEntry(const CFilePath& package, const QString& entryName, LONGLONG maxBytes,
                                        TiXmlDocument& document);

// The resource lists of a working folder's manifest, by the first folder of a file's path
// relative to the working folder.
enum class MediaList { None, AnnotationMetadata, Images, Sounds, Flash, Videos };
MediaList ClassifyMediaFile(const CFolderPath& workingFolder, const CFilePath& file);

// What a working folder's manifest lists.
struct CPackageContents {
  std::vector<QString> pages;  // full paths, in page order
  std::vector<QString> attachmentReferences;
  std::vector<QString> attachmentDescriptions;
  std::vector<CFilePath> referencedFiles;  // every file an object refers to, once each
};
// Manifest, metadata and (when there is a first page) "preview.png" of the working folder.
// E_UNEXPECTED when the manifest or the metadata cannot be written.
HRESULT WritePackageFiles(const CFolderPath& workingFolder, const CPackageContents& contents,
                          INotePageModel* firstPage);
