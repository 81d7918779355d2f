// The files of a finished gallery item package for its preview; see legacy_gallery_preview.h.
#include "Source/Components/PGRFileConverter/legacy_gallery_preview.h"

#include "core/zd/image_files.h"
#include "document/temp_file_manager.h"

CFilePath CPackageFolderFiles::ResolveFileLink(const QString& reference) {
  QString token = reference;
  token.replace(u'\\', u'/');
  const qsizetype slash = token.indexOf(u'/');
  // Exactly one slash is accepted, and not as the first character: images\cat.png becomes
  // images/cat.png and passes, while cat.png and images/a/cat.png give an empty path.
  if (slash <= 0 || token.indexOf(u'/', slash + 1) >= 0) return CFilePath();
  const QString subfolder = token.left(slash);
  if (subfolder.compare(QLatin1String("images"), Qt::CaseInsensitive) != 0) return CFilePath();
  CFolderPath folder = m_package;
  folder.Append(subfolder);
  return ConfinedFileInFolder(folder, token.mid(slash + 1), true);
}

HRESULT CPackageFolderFiles::AddFile(const CFilePath&, const QString&, QString* token, bool) {
  // The caller's token is emptied so that no old value is taken for a new file.
  if (token) token->clear();
  return E_NOTIMPL;
}

ZDImage* CPackageFolderFiles::GetImage(const QString& token) {
  // Null entries count as found too, so a token that failed to load is not tried again.
  if (const auto found = m_images.find(token); found != m_images.end()) return found->second.get();
  const CFilePath file = ResolveFileLink(token);
  ZDImage* image = nullptr;
  if (file.IsEmpty() || FAILED(LoadImageFile(&image, file))) image = nullptr;
  // The map owns the image; callers get a plain pointer and must not delete it.
  return (m_images[token] = std::unique_ptr<ZDImage>(image)).get();
}

HRESULT CPackageFolderFiles::ImportVideo(const QString&, CFilePath*, QString*, const QString&) { return E_NOTIMPL; }
