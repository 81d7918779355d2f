// The document object (IPagoraDocument, CPagoraDocument): one open notes document with its pages,
// undo, working folder and the services its own objects ask for.
//
// Rules: the document owns everything of the model and lives in its working folder, which exists
// from construction to destruction and which its recovery folder keeps a complete package after
// every page write (what a crash leaves to recover). Its sub-objects reach it through IDocumentServicesForSubObjects;
// questions to the user go to the parent. Without a parent (the converter) every question is
// answered as the converter's host answers it, "no to all" (3), never "yes", and reports are
// skipped. A save leaves a change mark, so the document counts as modified only for changes made
// since. A change writes the page on screen into the working folder once the document has been
// left alone for a few seconds, so that a crash keeps the finished strokes of that page too. UI
// thread only.
#pragma once

#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "document/attachments.h"
#include "document/document_services.h"
#include "document/file_lock.h"
#include "document/package_writer.h"
#include "document/page_list.h"
#include "document/recovery_folder.h"
#include "document/ui_state.h"
#include "document/undo_manager.h"

struct IDocumentParent;
class CTempFileManager;
class CPageSvgContent;
struct CUnpackedPackage;
struct ILoadSaveProgressNotify;

// What a question answers when no parent can ask it.
inline constexpr int kAnswerWithoutParent = 3;

struct IPagoraDocument {
  virtual ~IPagoraDocument() = default;
  // Only the first parent given is kept.
  virtual void SetDocumentParent(IDocumentParent* parent) = 0;
  virtual void DeleteDocument() = 0;
  virtual IPageListModel* GetPageListModel() = 0;
  virtual IPageListController* GetPageListController() = 0;
  // 0, 1, 2, ...
  virtual LONG NextSerialNumber() = 0;
  virtual void GetNextPageFileName(QString* name) = 0;
  virtual bool IsChangedByLoad() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsModified() = 0;
  virtual void SetModified(bool modified) = 0;
  virtual IUndoRedoManager* GetUndoRedoManager() = 0;
  virtual void GetFilePath(QString* path) = 0;
  virtual void GetDisplayName(QString* name) = 0;
  virtual void GetTitle(QString* title) = 0;
  virtual void SetFilePath(const QString& path) = 0;
  virtual void SetFileName(const QString& path) = 0;
  virtual HRESULT InitializeNew() = 0;
  virtual ITempFileManager* GetTempFileManager() = 0;
  // Null until the document is initialised or loaded.
  virtual IAttachmentsModel* GetAttachmentsModel() = 0;
  virtual void GetFileName(QString* name) = 0;
  virtual bool IsConvertedFromLegacy() = 0;
  virtual int GetSaveFormat() = 0;
  virtual void SetSaveFormat(int format) = 0;
  virtual void WritePageToWorkingFolder(const QString& pageName) = 0;
  virtual bool HasChangedSinceMark() = 0;
  virtual void MarkUnchanged() = 0;
  virtual bool SetAutoExportType(int type) = 0;
  virtual int GetAutoExportType() = 0;
  virtual int GetAutoExportInterval() = 0;
  virtual bool SetAutoExportInterval(int minutes) = 0;
  virtual int GetAutoExportImageWidth() = 0;
  virtual void SetAutoExportImageWidth(int width) = 0;
  virtual void GetAutoExportFolder(QString* folder) = 0;
  virtual void SetAutoExportFolder(const QString& folder) = 0;
  virtual LONG NotifyParent(LONG left, LONG top, LONG right, LONG bottom) = 0;
  virtual void SetDefaultDisplayName(const QString& name) = 0;
  // 0 or 1; the out flag asks the caller to remove the broken link from its object.
  virtual int FollowLink(const QString& link, bool* remove) = 0;
  // The document as it is now was saved: IsModified stays false until the next change.
  virtual void MarkSaved() = 0;
  // Writes the document in its save format to the path (empty: its file path); the old file stays
  // whole until the new one has replaced it. Path, modified flag and lock are the caller's.
  virtual HRESULT Save(const QString& path, ILoadSaveProgressNotify* progress, bool clearUndo) = 0;
  // Writes a copy of the document to another file: the document's own file stays held, and its
  // path, modified flag and undo stay as they are (another program must not change the open
  // lesson under it). Its own path is refused.
  virtual HRESULT SaveCopy(const QString& path) = 0;
  // Fills a new document from the file: a package is unpacked into the working folder, any other
  // file goes through the parent's converter. An empty path makes a new document. A package that
  // is damaged or holds no page that reads fails (reported to the parent), leaving no page.
  virtual HRESULT Open(const QString& path, ILoadSaveProgressNotify* progress, bool probeLock) = 0;
};

class CPagoraDocument final : public IPagoraDocument,
                              public INumberOfAttachmentsChangedNotifier,
                              public IPageListChangedNotifier,
                              public IPageAddedNotifier,
                              public IDocumentServicesForSubObjects {
 public:
  // A new document in a fresh working folder under the crash-recovery root.
  CPagoraDocument(const QString& defaultDisplayName, IDocumentParent* parent, const QString& mediaPath1,
                  const QString& mediaPath2);
  // A document over an existing, unpacked folder.
  CPagoraDocument(const CFolderPath& workingFolder, const QString& defaultDisplayName, IDocumentParent* parent,
                  const QString& mediaPath1, const QString& mediaPath2);
  ~CPagoraDocument() override;
  CPagoraDocument(const CPagoraDocument&) = delete;
  CPagoraDocument& operator=(const CPagoraDocument&) = delete;

  // IPagoraDocument
  void SetDocumentParent(IDocumentParent* parent) override;
  void DeleteDocument() override { delete this; }
  IPageListModel* GetPageListModel() override { return m_pageListModel.get(); }
  IPageListController* GetPageListController() override { return m_pageListController.get(); }
  LONG NextSerialNumber() override { return m_serial++; }
  void GetNextPageFileName(QString* name) override;
  bool IsChangedByLoad() override { return m_changedByLoad; }
  bool IsReadOnly() override { return m_readOnly; }
  bool IsModified() override;
  void SetModified(bool modified) override { m_modified = modified; }
  IUndoRedoManager* GetUndoRedoManager() override { return &m_undo; }
  void GetFilePath(QString* path) override { *path = m_filePath; }
  void GetDisplayName(QString* name) override;
  void GetTitle(QString* title) override { GetDisplayName(title); }
  void SetFilePath(const QString& path) override;
  void SetFileName(const QString& path) override;
  HRESULT InitializeNew() override;
  ITempFileManager* GetTempFileManager() override { return m_files; }
  void GetFileName(QString* name) override { *name = m_fileName; }
  bool IsConvertedFromLegacy() override { return m_convertedFromLegacy; }
  int GetSaveFormat() override { return m_saveFormat; }
  void SetSaveFormat(int format) override { m_saveFormat = format; }
  void WritePageToWorkingFolder(const QString& pageName) override;
  // An edit or a move to another page since the mark: timed exports run after either.
  bool HasChangedSinceMark() override;
  void MarkUnchanged() override;
  bool SetAutoExportType(int type) override;
  int GetAutoExportType() override { return m_autoExport.type; }
  int GetAutoExportInterval() override { return m_autoExport.interval; }
  bool SetAutoExportInterval(int minutes) override;
  int GetAutoExportImageWidth() override { return m_autoExport.imageWidth; }
  void SetAutoExportImageWidth(int width) override { m_autoExport.imageWidth = width; }
  void GetAutoExportFolder(QString* folder) override { *folder = m_autoExport.folder; }
  void SetAutoExportFolder(const QString& folder) override { m_autoExport.folder = folder; }
  LONG NotifyParent(LONG left, LONG top, LONG right, LONG bottom) override;
  void SetDefaultDisplayName(const QString& name) override { m_defaultDisplayName = name; }
  int FollowLink(const QString& link, bool* remove) override;
  void MarkSaved() override;
  HRESULT Save(const QString& path, ILoadSaveProgressNotify* progress, bool clearUndo) override;
  HRESULT SaveCopy(const QString& path) override;
  HRESULT Open(const QString& path, ILoadSaveProgressNotify* progress, bool probeLock) override;

  // Opening (document_open.cpp). The package is unpacked into the working folder and loaded from it.
  HRESULT OpenPackage(const QString& path, ILoadSaveProgressNotify* progress);
  HRESULT ImportLegacyFile(const QString& path, ILoadSaveProgressNotify* progress);
  // The pages, attachments and settings of the unpacked folder; E_FAIL when no page reads.
  HRESULT LoadFromFolder(const CFolderPath& folder, ILoadSaveProgressNotify* progress);
  // The package unpacked into the working folder with the manifest's pages extracted and read on
  // worker threads beside the rest; S_FALSE, before anything is unpacked, when they cannot be
  // (the caller unpacks and loads the folder instead).
  HRESULT UnpackAndReadPages(const CFilePath& package, const std::vector<QString>& names,
                             ILoadSaveProgressNotify* progress, std::vector<std::unique_ptr<CPageSvgContent>>& pages);
  // LoadFromFolder's end: the pages read (in the package's order) added, then attachments and settings.
  HRESULT AddLoadedPages(const CFolderPath& folder, const CUnpackedPackage& package,
                         std::vector<std::unique_ptr<CPageSvgContent>>& pages);
  // The attachments model and controller, the working-folder manager and the UI state, made once.
  HRESULT CreateSubObjects();
  CAttachmentsModel* GetAttachmentsModel() override { return m_attachmentsModel.get(); }
  CAttachmentsController* GetAttachmentsController() { return m_attachmentsController.get(); }
  // What the user sees of the document; null until the document is initialised or loaded.
  IDocumentUIState* GetUIState() { return m_uiState.get(); }

  // Holds the document file so that other instances do not write it (kept until UnlockFile).
  // False when another holder has the file.
  bool LockFile(const QString& path);
  void UnlockFile();
  bool HoldsFileLock() const { return m_fileLock != nullptr; }

  // Notifiers
  void OnNumberOfAttachmentsChanged() override;
  void OnPageListChanged() override;
  void OnPageAdded(const QString& pageName) override;

  // IDocumentServicesForSubObjects
  void GetCurrentPageName(QString* pageName) override;
  void ShowPage(const QString& pageName) override;
  int AddUndoRecord(CUndoRedoRecord* record) override { return m_undo.Add(record); }
  CUndoRedoRecord* DropTopUndo() override { return m_undo.DropTopUndo(); }
  CUndoRedoRecord* RemoveUndoAt(int index) override { return m_undo.RemoveAt(index); }
  int BeginUndoCompound(int kind) override { return m_undo.BeginCompound(kind); }
  void EndUndoCompound() override { m_undo.EndCompound(); }
  HRESULT OpenDocumentFile(const CFilePath& path) override;
  HRESULT OpenDocumentFiles(const std::vector<CFilePath>& paths) override;
  void ReportCannotOpenFile(const QString& name, HRESULT code) override;
  int ConfirmAttachProgramFile(const QString& fileName) override;
  void ReportAttachmentMissing() override;
  int ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) override;
  void ReportAttachmentNameTooLong() override;
  void ReportReadError() override;
  void NotifyFileInUse() override;
  void ReportCannotAddAttachment() override;
  void ReportCannotOpen(const QString& name) override;
  int ReportLinkedFileMissing() override;
  int ReportLinkedPageMissing() override;
  int OpenAttachment(const QString& target) override;
  void OnPageThumbnailChanged(const QString& pageName) override;
  void OnAttachmentsChanged() override { OnNumberOfAttachmentsChanged(); }
  void OnPageHeightChanged() override;
  void ForwardToView(LONG objectId) override;

  CPageListModel* GetNotePageListModel() { return m_pageListModel.get(); }
  CPageListController* GetNotePageListController() { return m_pageListController.get(); }
  CUndoRedoManager& UndoManager() { return m_undo; }
  const CFolderPath& GetWorkingFolder() const { return m_workingFolder; }
  CRecoveryFolder* GetRecoveryFolder() { return m_recovery.get(); }
  // The pages the package listed whose files did not read: kept as they are in the working folder
  // and in every package saved from it (after the pages that read), never dropped unasked.
  const std::vector<QString>& GetUnreadablePages() const { return m_unreadablePages; }
  // The working-folder service the objects of this document use; not owned, may be null.
  void SetTempFileManager(ITempFileManager* files) { m_files = files; }
  // How long after the last change the page on screen is written into the working folder.
  void SetIdleWriteDelay(int milliseconds) { m_idleWrite.setInterval(milliseconds); }

 private:
  struct AutoExportSettings {
    int type = 0;
    int interval = 0;
    int imageWidth = 800;
    QString folder;
  };

  void InitCommon(const CFolderPath& workingFolder, const QString& defaultDisplayName, IDocumentParent* parent,
                  const QString& mediaPath1, const QString& mediaPath2);
  int FollowFileLink(const QString& link, bool* remove);
  int FollowPageLink(const QString& pageName, bool* remove);
  void ShowPageAt(int index);
  // The idle write: restarted by every change, it writes the page on screen when it runs out.
  void ScheduleIdleWrite();
  void WriteCurrentPage();
  // Saving (document_save.cpp).
  // The document written to the target in its save format; the file lock is left to the caller.
  HRESULT WriteTo(const QString& targetText, ILoadSaveProgressNotify* progress);
  HRESULT WritePackage(const CFilePath& target, ILoadSaveProgressNotify* progress);
  // The legacy XML document in mode 1 or 2, written beside the target and renamed over it.
  HRESULT WriteLegacyXml(const CFilePath& target, ILoadSaveProgressNotify* progress);
  HRESULT WriteLegacyXml2(const CFilePath& target, ILoadSaveProgressNotify* progress);
  HRESULT WriteLegacyDocument(const CFilePath& target, int mode, ILoadSaveProgressNotify* progress);

  QString m_mediaPath1, m_mediaPath2;
  CUndoRedoManager m_undo;
  AutoExportSettings m_autoExport;
  bool m_modified = false;
  bool m_convertedFromLegacy = false;
  bool m_changedByLoad = false;
  CFolderPath m_workingFolder;
  QString m_fileName;
  QString m_defaultDisplayName;
  IDocumentParent* m_parent = nullptr;
  std::unique_ptr<CPageListModel> m_pageListModel;
  std::unique_ptr<CPageListController> m_pageListController;
  ITempFileManager* m_files = nullptr;
  std::unique_ptr<CAttachmentsModel> m_attachmentsModel;
  std::unique_ptr<CAttachmentsController> m_attachmentsController;
  std::unique_ptr<CTempFileManager> m_ownFiles;
  std::unique_ptr<CDocumentUIState> m_uiState;
  // Writes the working folder; made with the page list, ends (emptying the folder) with the document.
  std::unique_ptr<CRecoveryFolder> m_recovery;
  QString m_filePath;
  int m_changeMark = -1;
  QString m_markedPage;
  int m_saveFormat = 0;
  bool m_readOnly = false;
  LONG m_serial = 0;
  unsigned m_savedChangeCount = 0;
  bool m_everSaved = false;
  std::unique_ptr<IFileLock> m_fileLock;
  // The stored bytes of the package last read or written, so a save packs only changed files.
  CPackageCache m_packageCache;
  // Held while the document lives, until its folder is gone, so that the crash-recovery scan of
  // another instance passes the folder over.
  CWorkingFolderLock m_folderLock;
  QTimer m_idleWrite;
  std::vector<QString> m_unreadablePages;
};

// A new document in a fresh working folder, without pages (InitializeNew adds the first).
IPagoraDocument* CreateNewDocument(const QString& defaultDisplayName, IDocumentParent* parent,
                                   const QString& mediaPath1, const QString& mediaPath2);
// A document over an unpacked folder, loaded from it (the result of loading is not kept).
IPagoraDocument* CreateDocumentFromFolder(const CFolderPath& folder, const QString& defaultDisplayName,
                                          IDocumentParent* parent, const QString& mediaPath1,
                                          const QString& mediaPath2);
