// The files of a finished gallery item package, as the page objects of its preview ask for them:
// the pictures that its page names by token ("images/image1.png") are read from the package's
// own folders.
//
// Rules: read only (nothing is added, no video is prepared); a token resolves only to a plain file
// name inside its subfolder of the package, never out of it; the pictures loaded stay with this
// object, which must outlive the objects given it.
#pragma once

#include <QString>
#include <map>
#include <memory>

#include "core/files/path.h"
#include "core/zd/zd_image.h"
#include "document/interfaces/temp_file_manager.h"

class CPackageFolderFiles final : public ITempFileManager {
 public:
  explicit CPackageFolderFiles(const CFolderPath& package) : m_package(package) {}
  ~CPackageFolderFiles() = default;

  CFilePath ResolveFileLink(const QString& reference) override;
  HRESULT AddFile(const CFilePath& source, const QString& preferredBaseName, QString* token, bool copy) override;
  ZDImage* GetImage(const QString& token) override;
  ZDImage* GetPreviewImage(const QString& token) override { return GetImage(token); }
  HRESULT ImportVideo(const QString& videoToken, CFilePath* playerMovie, QString* propertiesText,
                      const QString& currentPersistence) override;

 private:
  CFolderPath m_package;
  std::map<QString, std::unique_ptr<ZDImage>> m_images;
};
