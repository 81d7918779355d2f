// IDocumentParent: what the document model and the page engine ask of their host, the main
// window. The shell implements it; the document keeps it without a reference and may have none
// (the converter), in which case the document answers for it.
//
// Rules: the order of the operations is part of the contract. Questions answer the message-box
// codes: 6 yes, 7 yes to all, 2 no, 3 no to all. Runs on the UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IDocumentParent {
  virtual ~IDocumentParent() = default;

  // The name of the page the view shows.
  virtual void GetCurrentPageName(QString* pageName) = 0;
  // Makes the named page the current one, announcing the change.
  virtual void SetCurrentPageName(const QString& pageName) = 0;
  // The page's tile in the page sorter is drawn again (its thumbnail or title changed).
  virtual void SetPageTitle(const QString& pageName) = 0;
  // Repaints a page area; the answer goes back to the document's caller.
  virtual LONG RedrawPageRect(LONG left, LONG top, LONG right, LONG bottom) = 0;
  // The view lays itself out again (a page grew).
  virtual void RelayoutView() = 0;
  virtual void OnAttachmentsChanged() = 0;
  virtual void OnPageListChanged() = 0;
  // Runs the converter program; true when the destination exists afterwards.
  virtual bool ConvertFile(const CFilePath& source, const CFilePath& destination) = 0;
  virtual HRESULT OpenDocumentFile(const CFilePath& path) = 0;
  virtual HRESULT OpenDocumentFiles(const std::vector<CFilePath>& paths) = 0;
  // Whether a program file is to be attached; 6 yes.
  virtual int ConfirmAttachProgramFile(const QString& fileName) = 0;
  virtual void ReportAttachmentMissing() = 0;
  // 6, 7, 2 or 3; without the to-all buttons 6 or 2.
  virtual int ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) = 0;
  virtual void ReportAttachmentNameTooLong() = 0;
  virtual void ReportReadError() = 0;
  // The opened document file can be neither written nor locked.
  virtual void ReportFileNotWritable() = 0;
  virtual void ReportCannotOpenFile(const QString& name, HRESULT code) = 0;
  virtual void ReportCannotAddAttachment() = 0;
  virtual void ReportCannotOpen(const QString& name) = 0;
  // A link's file or page is missing; 6 means remove the link.
  virtual int ReportLinkedFileMissing() = 0;
  virtual int ReportLinkedPageMissing() = 0;
  // Opens an address, an attachment or a file; 0 opened, 1 not.
  virtual int OpenAttachment(const QString& target) = 0;
  // An object leaves its page: the view stops its sound or movie.
  virtual HRESULT ActivateContentById(LONG objectId) = 0;
  // Whether a link may start a program file; 6 yes. Asked before such a link is followed.
  virtual int ConfirmOpenProgramFile(const QString& fileName) = 0;
};
