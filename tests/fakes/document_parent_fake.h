// A document parent that records what the document asks and answers the questions as told. It
// keeps the page shown, so page changes through the document can be followed.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "Source/Main Executable/interfaces/document_parent.h"

// Stands in for the window around a document: what the document asks for is stored in public
// fields, and its questions are answered from fields a test sets beforehand. Page changes take
// effect, since the name set is the one read back. Redraws are kept and can also be passed on
// through a callback. Converting a file and opening documents get fixed answers and leave no
// record.
class CDocumentParentFake : public IDocumentParent {
 public:
  void GetCurrentPageName(QString* pageName) override { *pageName = currentPage; }
  void SetCurrentPageName(const QString& pageName) override {
    currentPage = pageName;
    // Repeated requests for the page already shown are appended too, so the list tells requests,
    // not just changes.
    shownPages.push_back(pageName);
  }
  void SetPageTitle(const QString& pageName) override { thumbnailPages.push_back(pageName); }
  LONG RedrawPageRect(LONG left, LONG top, LONG right, LONG bottom) override {
    redraws.push_back(RECT{left, top, right, bottom});
    // The rectangle is stored before the callback runs, so the callback already finds it in
    // redraws.
    if (onRedraw) onRedraw(redraws.back());
    return 0;
  }
  void RelayoutView() override { ++relayouts; }
  void OnAttachmentsChanged() override { ++attachmentChanges; }
  void OnPageListChanged() override { ++pageListChanges; }
  bool ConvertFile(const CFilePath&, const CFilePath&) override { return false; }
  HRESULT OpenDocumentFile(const CFilePath&) override { return S_OK; }
  HRESULT OpenDocumentFiles(const std::vector<CFilePath>&) override { return S_OK; }
  int ConfirmAttachProgramFile(const QString&) override { return answer; }
  void ReportAttachmentMissing() override { ++reports; }
  int ConfirmOverwriteAttachment(const QString&, bool) override { return answer; }
  void ReportAttachmentNameTooLong() override { ++reports; }
  void ReportReadError() override { ++reports; }
  void ReportFileNotWritable() override { ++reports; }
  void ReportCannotOpenFile(const QString&, HRESULT) override { ++reports; }
  void ReportCannotAddAttachment() override { ++reports; }
  void ReportCannotOpen(const QString&) override { ++reports; }
  int ReportLinkedFileMissing() override { return answer; }
  int ReportLinkedPageMissing() override { return answer; }
  int OpenAttachment(const QString& target) override {
    opened.push_back(target);
    return openResult;
  }
  HRESULT ActivateContentById(LONG objectId) override {
    leftPage.push_back(objectId);
    return S_OK;
  }
  int ConfirmOpenProgramFile(const QString& fileName) override {
    programQuestions.push_back(fileName);
    return answer;
  }

  QString currentPage;
  std::vector<QString> shownPages, thumbnailPages, opened, programQuestions;
  std::vector<RECT> redraws;
  // Where the redraws go on, as the main window hands them to its view (null: nowhere).
  std::function<void(const RECT&)> onRedraw;
  std::vector<LONG> leftPage;
  // The seven Report methods that return nothing share reports, so it tells how many were raised
  // but not which; the two that return an int leave it alone.
  int relayouts = 0, attachmentChanges = 0, pageListChanges = 0, reports = 0;
  // One value serves the five question methods; a test that needs different answers in one run
  // must change it in between.
  int answer = 6;
  int openResult = 0;
};
