// CTempFileManager: the manager of the document's working folder while it is open. It knows the
// fixed subfolders, gives every media file a token ("images/cat.png", "flash/flash2/quiz.swf") that
// pages store in place of a path, turns tokens and attachment links back into paths, keeps the
// pictures it has registered in memory (trimmed when idle), prepares playback folders for videos
// and lists the files the pages still refer to. Also the atomic choice of a new working folder.
//
// Rules: tokens compare exactly. Every reference that comes from a document (a page, a manifest, a
// movie) resolves only to a plain file name inside its folder, and the canonical result stays
// inside the working folder; anything else resolves to an empty path. A file added twice is stored
// once: equal size and checksum are only the quick test, the bytes decide. The destructor deletes
// the whole working folder. UI thread only.
#pragma once

#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "document/interfaces/temp_file_manager_ex.h"
#include "platform/com/guid.h"
#include "platform/win/types.h"

class CPageSvgContent;
class TiXmlDocument;
class TiXmlElement;
struct IAnnotation4Base;
struct IAttachmentsController;

// References of an imported package to the references the same content has in this document.
using CRenameMap = QHash<QString, QString>;

// The idle limits of the picture cache: pictures unused for longer lose their loaded form.
inline constexpr DWORD kImageIdleLimitMs = 120000;
inline constexpr DWORD kImageIdleLimitBusyMs = 1000;
// More loads than this count as busy.
inline constexpr int kImageLoadCountBusy = 5;
inline constexpr int kImageThumbnailWidth = 80;
inline constexpr int kImageThumbnailHeight = 60;

// The player properties used when the player folder has none.
extern const char kBuiltInVideoPlayerProperties[];

// Makes and answers base/name, else the first of base/name1, base/name2 ... that this call could
// create itself (two instances choosing at once never share one); empty when none can be made.
CFolderPath CreateUniqueNumberedFolder(const CFolderPath& base, const QString& name);

// The path of a plain file name (no folder part, not "." or "..") inside the folder, when its
// canonical form (symbolic links resolved) still lies inside the folder's; empty otherwise. With
// mustExist the file must exist and be no folder.
CFilePath ConfinedFileInFolder(const CFolderPath& folder, const QString& name, bool mustExist);

// Same size, same quick checksum and then the same bytes.
bool FilesHaveSameContent(const CFilePath& a, const CFilePath& b);

class CTempFileManager final : public ITempFileManagerEx {
 public:
  CTempFileManager(IAttachmentsController* attachments, const CFolderPath& root, const QString& mediaPath1,
                   const QString& mediaPath2);
  ~CTempFileManager() override;
  CTempFileManager(const CTempFileManager&) = delete;
  CTempFileManager& operator=(const CTempFileManager&) = delete;

  // ITempFileManager
  CFilePath ResolveFileLink(const QString& reference) override;
  HRESULT AddFile(const CFilePath& source, const QString& title, QString* token, bool copy) override;
  ZDImage* GetImage(const QString& token) override;
  ZDImage* GetPreviewImage(const QString& token) override;
  HRESULT ImportVideo(const QString& videoToken, CFilePath* playerMovie, QString* propertiesText,
                      const QString& currentProperties) override;
  bool HoldsFlashMovies() const override { return !m_flashMap.empty(); }
  CFolderPath GetWorkingFolder() const override { return m_root; }
  // Content import (content_import.cpp).
  HRESULT InsertFileByExtension(const std::vector<CFilePath>& files,
                                std::vector<IAnnotation4Base*>* annotations) override;
  HRESULT InsertFileCopies(const std::vector<CFilePath>& files, std::vector<IAnnotation4Base*>* annotations) override;
  int ImportPackageFile(const std::vector<CFilePath>& files, CPageRecordList* records) override;
  HRESULT ReadAnnotationElement(TiXmlElement* element, std::vector<IAnnotation4Base*>* annotations) override;
  HRESULT ReadPageElement(TiXmlElement* element, std::unique_ptr<CPageSvgContent>* record) override;

  // ITempFileManagerEx
  HRESULT AddFileByCopy(const CFilePath& path, const QString& title, QString* token) override {
    return AddFile(path, title, token, true);
  }
  HRESULT AddFileByMove(const CFilePath& path, const QString& title, QString* token) override {
    return AddFile(path, title, token, false);
  }
  ZDBitmap* GetImageThumbnail(const QString& token) override;
  int GetImageFrameInfo(const QString& token, GUID* dimension) override;
  LONG GetFrameDelay(const QString& token, int frame) override;
  void GetScratchFolder(CFolderPath* folder) override { *folder = m_scratch; }
  void TrimImageCache() override;
  void CollectReferencedFiles(IPageListModel* pages, std::vector<CFilePath>* files,
                              std::vector<CFolderPath>* flashFolders) override;

  // Registers the files of an unpacked package: images, sounds, videos, Flash movies, metadata.
  void RegisterExistingFiles();
  // A free path for a new media file in the folder of its extension (unknown ones: images).
  CFilePath MakeUniqueName(const QString& title, const QString& extension) const;
  // The token of the registered file whose bytes equal the file's; empty when none.
  QString FindImageByContent(const CFilePath& path) const;
  // A Flash movie copied (or moved) into a folder of its own under the flash folder
  // (content_import.cpp). E_UNEXPECTED when no folder can be made or the file cannot be placed.
  HRESULT ImportFlashFile(const CFilePath& path, QString* token, bool copy);
  // Registers a file of the working folder under "folder/name" and answers the token.
  QString RegisterFile(const CFilePath& path);

  // Content import (content_import.cpp). An imported package is unpacked into the fix-up folder,
  // its media, attachments and movies are moved into the working folder, and the rename map takes
  // every reference the package's pages write to the reference the same content has here. A
  // package that cannot be extracted whole is refused (E_INVALIDARG): its pages would come in
  // with media missing.
  //
  // A picture object of the file (moved into the images folder), or null.
  IAnnotation4Base* CreatePictureFromFile(const CFilePath& path);
  // Gives every "flash" child of the element that names a movie of the flash folder a copy of the
  // movie's folder, and the child's "xlink:href" the new token.
  void CopyFlashFolders(TiXmlElement* element);
  HRESULT ImportPackageContents(const CFilePath& package, CRenameMap* map);
  HRESULT ImportMediaFolder(const CFolderPath& folder, CRenameMap* map);
  HRESULT ImportAttachmentFolder(const CFolderPath& folder, CRenameMap* map);
  HRESULT ImportFlashFolders(const CFolderPath& folder, CRenameMap* map);
  // A gallery item holding one object: the object (one reference) with its metadata token.
  HRESULT ImportGalleryItem(const CFilePath& package, IAnnotation4Base** object);
  // A template (kind 1) or background (kind 2) gallery item as a page; the caller has read the kind.
  HRESULT ImportGalleryPage(const CFilePath& package, int kind, std::unique_ptr<CPageSvgContent>* record);
  // Every page of another document, named so that no two pages share a file.
  HRESULT ImportDocumentPages(const CFilePath& package, CPageRecordList* records);
  const CFolderPath& FixupFolder() const { return m_fixup; }
  const CFolderPath& ScratchFolder() const { return m_scratch; }

  const CFolderPath& Root() const { return m_root; }
  const CFolderPath& ImagesFolder() const { return m_images; }
  const CFolderPath& FlashFolder() const { return m_flash; }
  const CFolderPath& PlayingVideosFolder() const { return m_playingVideos; }
  int LoadCount() const { return m_loadCount; }
  IAttachmentsController* AttachmentsController() const { return m_attachments; }

 private:
  struct Entry;

  // The path a registered-looking token may name: "folder/name" with a known media folder and a
  // plain name, confined to the working folder; empty otherwise.
  CFilePath ConfinedPath(const CFolderPath& folder, const QString& name) const;
  void CollectAnnotationFiles(IAnnotation4Base* object, std::vector<CFilePath>* files,
                              std::vector<CFolderPath>* flashFolders);
  // The steps of InsertFileByExtension: each makes the object of one file (one reference) or null.
  IAnnotation4Base* InsertFile(const CFilePath& file, bool* handled);
  IAnnotation4Base* InsertConvertedPicture(const CFilePath& file);
  IAnnotation4Base* InsertMetafile(const CFilePath& file);
  IAnnotation4Base* InsertMedia(const CFilePath& file, const QString& extension);
  IAnnotation4Base* InsertShortcut(const CFilePath& file);
  IAnnotation4Base* InsertGalleryItem(const CFilePath& file, bool* handled);
  // The file as an attachment and a link object to it.
  IAnnotation4Base* AttachFile(const CFilePath& file);
  // A gallery item's contents imported and its "page0.svg" loaded with its references fixed.
  HRESULT LoadGalleryItemPage(const CFilePath& package, TiXmlDocument& document);

  CFolderPath m_root, m_images, m_videos, m_sounds, m_playingVideos, m_flash, m_scratch, m_fixup, m_metadata;
  std::map<QString, std::unique_ptr<Entry>> m_imageMap;
  std::map<QString, CFilePath> m_flashMap;
  int m_loadCount = 0;
  CFolderPath m_playerFolder;
  CFilePath m_skinPath;
  IAttachmentsController* m_attachments;
};
