// IDocumentServicesForSubObjects: what the document's own objects (page models and controllers,
// the page list, the attachments) ask of the document, and the three change notifiers it relays.
//
// Rules: the document implements them and outlives every object holding them. Records handed to
// the undo operations are owned by the undo manager from then on; records taken off are owned by
// the caller. Questions answer the message-box codes (6 yes, 3 no to all). UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CUndoRedoRecord;
struct ITempFileManager;

struct INumberOfAttachmentsChangedNotifier {
  virtual ~INumberOfAttachmentsChangedNotifier() = default;
  virtual void OnNumberOfAttachmentsChanged() = 0;
};

struct IPageListChangedNotifier {
  virtual ~IPageListChangedNotifier() = default;
  virtual void OnPageListChanged() = 0;
};

struct IPageAddedNotifier {
  virtual ~IPageAddedNotifier() = default;
  virtual void OnPageAdded(const QString& pageName) = 0;
};

struct IDocumentServicesForSubObjects {
  virtual ~IDocumentServicesForSubObjects() = default;

  virtual void GetCurrentPageName(QString* pageName) = 0;
  virtual void ShowPage(const QString& pageName) = 0;
  virtual int AddUndoRecord(CUndoRedoRecord* record) = 0;
  virtual CUndoRedoRecord* DropTopUndo() = 0;
  virtual CUndoRedoRecord* RemoveUndoAt(int index) = 0;
  virtual int BeginUndoCompound(int kind) = 0;
  virtual void EndUndoCompound() = 0;
  virtual HRESULT OpenDocumentFile(const CFilePath& path) = 0;
  virtual HRESULT OpenDocumentFiles(const std::vector<CFilePath>& paths) = 0;
  virtual void ReportCannotOpenFile(const QString& name, HRESULT code) = 0;
  virtual int ConfirmAttachProgramFile(const QString& fileName) = 0;
  virtual void ReportAttachmentMissing() = 0;
  virtual int ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) = 0;
  virtual void ReportAttachmentNameTooLong() = 0;
  virtual void ReportReadError() = 0;
  virtual void NotifyFileInUse() = 0;
  virtual void ReportCannotAddAttachment() = 0;
  virtual void ReportCannotOpen(const QString& name) = 0;
  virtual int ReportLinkedFileMissing() = 0;
  virtual int ReportLinkedPageMissing() = 0;
  // 0 when it opened, 1 when not.
  virtual int OpenAttachment(const QString& target) = 0;
  virtual LONG NextSerialNumber() = 0;
  virtual void GetNextPageFileName(QString* name) = 0;
  virtual ITempFileManager* GetTempFileManager() = 0;
  virtual void OnPageThumbnailChanged(const QString& pageName) = 0;
  virtual LONG NotifyParent(LONG left, LONG top, LONG right, LONG bottom) = 0;
  virtual void OnAttachmentsChanged() = 0;
  virtual void OnPageListChanged() = 0;
  virtual void OnPageAdded(const QString& pageName) = 0;
  virtual void OnPageHeightChanged() = 0;
  // Page controllers call it with the id of an object that leaves its page.
  virtual void ForwardToView(LONG objectId) = 0;
  virtual void WritePageToWorkingFolder(const QString& pageName) = 0;
};
