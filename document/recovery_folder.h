// CRecoveryFolder: the writer of an open document's working folder, which the document keeps a
// complete, unpacked package while it is edited, so that a crash leaves it something to recover.
//
// Rules: a page file and each package file is replaced whole or not at all: its text is made in
// memory and a temporary file beside it is renamed over it once it is on disk, so a failed or
// killed write leaves the file before it. A page is written before the manifest that lists it, so
// the manifest never names a page whose file is not there yet. The document owns the object and
// outlives it; the destructor empties the folder (the document removes the folder itself, and
// holds the folder's lock until then). UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class CPagoraDocument;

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
  // A write of changes the lesson's file lacks takes the folder's saved mark away.
  void ClearSavedMarkOfChanges();

  CFolderPath m_folder;
  CPagoraDocument* m_document;
};
