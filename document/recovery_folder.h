// CRecoveryFolder: the writer of an open document's working folder, which the document keeps a
// complete, unpacked package while it is edited, so that a crash leaves it something to recover.
//
// Rules: a page file and each package file is replaced whole or not at all: its text is made in
// memory and a temporary file beside it is renamed over it once it is on disk, so a failed or
// killed write leaves the file before it. A page is written before the manifest that lists it, so
// the manifest never names a page whose file is not there yet. A file is not written again when
// what it would hold is what this folder last wrote there and the file is still that one (the
// same stamp): leaving an unchanged page costs its text, not a write, and the package files and
// preview are made again only when what they are made from changed. The document owns the object and
// outlives it; the destructor empties the folder (the document removes the folder itself, and
// holds the folder's lock until then). UI thread only.
#pragma once

#include <QHash>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "platform/com/hresult.h"

class CPagoraDocument;
struct CPackageContents;

// What a package of the working folder carries besides its pages and package files.
struct CWorkingFolderFiles {
  std::vector<CFilePath> referencedFiles;  // every file an object of a page refers to, once each
  std::vector<CFolderPath> flashFolders;   // the Flash movie folders, with their trees
  std::vector<CFilePath> attachmentCopies;
};

class CRecoveryFolder {
 public:
  CRecoveryFolder(CPagoraDocument* document, const CFolderPath& folder);
  ~CRecoveryFolder();
  CRecoveryFolder(const CRecoveryFolder&) = delete;
  CRecoveryFolder& operator=(const CRecoveryFolder&) = delete;

  // "page%i.svg" with the first number from 0 whose file is not in the folder and whose name no
  // page of the document holds yet; empty past 99999.
  void GetNextPageFileName(QString* name);
  // 1 when the page's file was written; E_INVALIDARG for a page the document does not hold, or
  // the failure (the old file then stays as it was).
  HRESULT WritePage(const QString& pageName);
  // Manifest, metadata and preview of the document as it is now; the files a package of the
  // folder carries besides them are handed out when asked for. E_UNEXPECTED when the manifest or
  // the metadata was not written, and (leaving the old manifest) when the document has no page.
  HRESULT WritePackageFiles(CWorkingFolderFiles* files = nullptr);
  // The package files again (the attachments changed); E_INVALIDARG without a document.
  HRESULT Refresh();
  // The page, then the package files that list it; E_INVALIDARG without a document.
  HRESULT WritePageAndPackageFiles(const QString& pageName);

  const CFolderPath& GetFolder() const { return m_folder; }

 private:
  // What one of the folder's files was made from when this folder last wrote it, and the file's
  // stamp just after.
  struct CWrittenFile {
    size_t hash = 0;
    size_t size = 0;
    CFileStamp stamp;
  };

  // A write of changes the lesson's file lacks takes the folder's saved mark away.
  void ClearSavedMarkOfChanges();
  // Whether the file holds what this folder wrote from the same source, untouched since.
  bool IsWrittenFrom(const QString& name, std::string_view source) const;
  void NoteWritten(const QString& name, std::string_view source);
  // The page's text as a page file holds it; empty on failure (the error in hr).
  std::string PageText(const QString& pageName, HRESULT* hr);
  // What the manifest lists; E_UNEXPECTED for a document without pages.
  HRESULT GatherPackageContents(CWorkingFolderFiles* files, CPackageContents* contents);
  // Everything the package files are made from, as text; empty when that cannot be told.
  std::string PackageSource(const CPackageContents& contents) const;
  HRESULT WriteGatheredPackageFiles(const CPackageContents& contents, const std::string& source);
  // The package files, unless each still holds what it was last made from.
  HRESULT WritePackageFilesIfChanged();

  CFolderPath m_folder;
  CPagoraDocument* m_document;
  QHash<QString, CWrittenFile> m_written;  // by file name
};
