// Gallery item packages (".galleryitem"): a small package in a document's layout ("page0.svg",
// "preview.png", "imsmanifest.xml", "metadata.xml" and the media folders) that carries one object
// or one page between lessons, the gallery, the clipboard and the content import; and what the
// rest of the program reads back from one (kind, preview with its page size, single objects).
//
// Rules: an item is assembled in a private scratch folder made exclusively under the per-user
// temporary root and removed with everything in it on every path. A failed packing is reported,
// never a package that was not written. Entry names use "/"; lookups accept "/" and "\". Media
// that cannot be copied are left out of the package silently. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "annotations/annotation_props.h"
#include "core/files/path.h"
#include "platform/com/hresult.h"

class ZDBitmap;
class ZDImage;
struct IAnnotation4Base;
struct ITempFileManager;

// A private folder made for one operation, deleted with its contents when the value goes.
class CScopedTempFolder {
 public:
  explicit CScopedTempFolder(const QString& prefix);
  ~CScopedTempFolder();
  CScopedTempFolder(const CScopedTempFolder&) = delete;
  CScopedTempFolder& operator=(const CScopedTempFolder&) = delete;
  bool IsValid() const { return !m_folder.IsEmpty(); }
  const CFolderPath& Folder() const { return m_folder; }

 private:
  CFolderPath m_folder;
};

HRESULT ExportAnnotationAsGalleryItem(IAnnotation4Base* annotation, const CFilePath& package);
// The package writer behind a page template: page text, the objects whose media go along, and the
// preview image.
HRESULT ExportPageAsGalleryItem(const CFilePath& package, const std::string& pageText, const CAnnotationArray& objects,
                                ZDBitmap* preview);
// Copies the object's media into the folder's "images", "sounds", "attachments" and "flash"
// folders (a Flash video's folder at the top level) and names the copies in the lists.
HRESULT CopyAnnotationMediaToFolder(IAnnotation4Base* annotation, const CFolderPath& folder,
                                    std::vector<QString>* images, std::vector<QString>* sounds,
                                    std::vector<QString>* flashFiles, std::vector<QString>* videoFiles,
                                    std::vector<QString>* attachmentFiles);
// Replaces the text of the first "lom:format" in the file.
HRESULT UpdateMetadataFormat(const CFilePath& metadata, const QString& format);
// The "width" and "height" of the root of "page0.svg", from its first 1000 bytes.
bool ProbePageSize(const CFilePath& package, int* width, int* height);
// The same over the first bytes of a page.
void ProbePageSizeInText(const char* bytes, size_t count, int* width, int* height);
// The package's "preview.png" (the caller deletes it), or null; with fit set, scaled to the page
// size plus its 26-pixel frame times the scale when its width differs.
ZDImage* LoadPackagePreviewImage(const CFilePath& package, bool fitToPage, float scale);
// Makes the annotation layer's pictures of ".galleryitem" files use the function above (the
// annotation layer cannot call the document model itself). Every document does it on creation.
void InstallPackagePreviewLoader();

// Copies the package's first sound into the working folder under the package's name; the token
// is answered when that worked. S_OK in any case.
HRESULT ImportPackageSound(const CFilePath& package, ITempFileManager* files, QString* token);

// Readers of items that carry one object; E_INVALIDARG for another kind of item, or a page with
// another number or kind of objects.
HRESULT ReadInkGalleryItem(const CFilePath& package, CAnnotationArray* objects);
HRESULT ReadTextGalleryItemText(const CFilePath& package, QString* text);
// The rich text of the item's text object.
HRESULT ReadTextGalleryItemRichText(const CFilePath& package, std::string* richText);
// The object's file in the working folder, after the working folder inserted a copy of the item.
HRESULT GetImageGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path);
HRESULT GetFlashGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path);
HRESULT GetVideoGalleryItemFile(const CFilePath& package, ITempFileManager* files, CFilePath* path);
