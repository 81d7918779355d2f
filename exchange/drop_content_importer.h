// CDropContentImporter: what a paste, a drop or a list of files brings, turned into page objects
// placed at a point or into pages inserted after a page.
//
// Rules: one importer per operation, on the stack: one import call, at most one insert, then
// its end, which empties and removes its import folder (never the system's or the maker's
// temporary folder). The program's own payloads are read directly; everything else is pasted
// into the import folder as files, converted where a converter exists, and handed to the host
// (the target document's working folder), which makes objects or pages of them.
#pragma once

#include <memory>
#include <vector>

#include "core/files/path.h"
#include "document/interfaces/temp_file_manager.h"
#include "exchange/interfaces/cross_platform_clipboard.h"
#include "exchange/interfaces/file_converter.h"
#include "exchange/interfaces/import_destination.h"

struct IAnnotation4Base;
struct IAttachmentsController;
struct IDataObject;
class CPageSvgContent;
class ZDImage;

class CDropContentImporter {
 public:
  CDropContentImporter(bool boardConnected, DWORD soundMask, DWORD videoMask);
  ~CDropContentImporter();
  CDropContentImporter(const CDropContentImporter&) = delete;
  CDropContentImporter& operator=(const CDropContentImporter&) = delete;

  // For the target document: the import folder is its scratch folder (made with its parents).
  HRESULT ImportFromClipboard(ITempFileManager* host, const CFolderPath& scratchFolder, ICrossPlatformClipboard* reader,
                              IFileConverter* converter);
  // Without a host (gallery items): only files are imported.
  HRESULT ImportFromDataObject(const CFolderPath& folder, ICrossPlatformClipboard* reader, IFileConverter* converter,
                               ZDImage* soundPicture);
  HRESULT ImportFiles(const std::vector<CFilePath>& paths, const CFolderPath& folder, IFileConverter* converter,
                      ZDImage* soundPicture);

  HRESULT InsertAtPoint(int undoKind, float x, float y, IImportDestination* document, int pageIndex, bool centre,
                        bool clamp, std::vector<IAnnotation4Base*>* added);
  HRESULT InsertAsPages(int undoKind, float x, float y, IImportDestination* document, int pageIndex);

  // Each imported object, page and file as a gallery item package in the import folder, the
  // paths appended in that order (exchange/gallery_item_packaging.cpp).
  HRESULT PackageList(std::vector<QString>* paths);
  // The package of one file, built in the package folder and zipped into the target; the source
  // is deleted (its media copied into the package with copy, else moved). E_NOTIMPL for a kind
  // outside 0 to 7.
  HRESULT PackageFile(const CFolderPath& folder, const CFilePath& source, const CFilePath& target, bool copy);

  // Whether the extension (with its dot) is one a converter turns into something importable.
  static bool IsConvertibleExtension(const QString& extension);

  // What the import holds, for the callers that look before inserting.
  const std::vector<CFilePath>& Files() const { return m_files; }
  const std::vector<IAnnotation4Base*>& Annotations() const { return m_annotations; }
  bool IsPositioned() const { return m_bPositioned; }

 private:
  HRESULT ImportPrivate(ICrossPlatformClipboard* reader);
  void ProcessFiles(IFileConverter* converter);
  void AddGalleryCollections(IImportDestination* document);
  void CollectObjects(std::vector<IAnnotation4Base*>* objects);
  void PlaceObjects(float x, float y, bool centre, const RECT* bounds, std::vector<IAnnotation4Base*>* objects);
  // The host's package pages, then the private pages.
  void CollectPages(std::vector<std::unique_ptr<CPageSvgContent>>* pages);
  void InsertPages(int undoKind, IImportDestination* document, int pageIndex,
                   std::vector<std::unique_ptr<CPageSvgContent>>* pages);

  ITempFileManager* m_host = nullptr;
  std::vector<CFilePath> m_files;
  CFolderPath m_importFolder;
  std::vector<IAnnotation4Base*> m_annotations;
  bool m_bPositioned = false;
  ZDImage* m_soundPicture = nullptr;
  std::vector<std::unique_ptr<CPageSvgContent>> m_pages;
  bool m_bBoardConnected;
  DWORD m_soundMask;
  DWORD m_videoMask;
};

// The package kind of a file by its extension (0 picture as it is, 1 picture made PNG, 2
// metafile, 3 sound, 4 Flash video, 5 Flash movie, 6 web link, 7 attached file) and the MIME
// type its metadata names.
int ClassifyFileForPackage(const CFilePath& path, QString* mimeType);

// Each object on a page of its own, scaled down to the page width of 800 when wider.
void MakePagesFromAnnotations(ITempFileManager* services, const std::vector<IAnnotation4Base*>& annotations,
                              std::vector<std::unique_ptr<CPageSvgContent>>* pages);

// The files the data object offers, as attachments (folders left out).
HRESULT DispatchFileList(IAttachmentsController* attachments, IDataObject* object);
