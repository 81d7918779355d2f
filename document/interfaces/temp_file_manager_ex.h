// ITempFileManagerEx: what the document's own working-folder manager offers beyond the page
// objects' service: moving files in, the picture cache and its frames, the scratch folder and the
// list of files the pages still refer to. The document and its recovery folder use it.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "document/interfaces/temp_file_manager.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class ZDBitmap;
struct IPageListModel;

struct ITempFileManagerEx : ITempFileManager {
  virtual ~ITempFileManagerEx() = default;
  virtual HRESULT AddFileByMove(const CFilePath& path, const QString& title, QString* token) = 0;
  // Not owned by the caller; null for an unknown token or a file that is no picture.
  virtual ZDBitmap* GetImageThumbnail(const QString& token) = 0;
  // The number of frame delays (1 when there are none), 0 for an unknown token (dimension untouched).
  virtual int GetImageFrameInfo(const QString& token, GUID* dimension) = 0;
  virtual LONG GetFrameDelay(const QString& token, int frame) = 0;
  virtual void GetScratchFolder(CFolderPath* folder) = 0;
  // Unloads pictures idle for longer than the limit.
  virtual void TrimImageCache() = 0;
  // The files the pages refer to (each once, compared without case) and the Flash movie folders.
  virtual void CollectReferencedFiles(IPageListModel* pages, std::vector<CFilePath>* files,
                                      std::vector<CFolderPath>* flashFolders) = 0;
};
