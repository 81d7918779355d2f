// The converter's stand-ins for what the viewer's shell gives the page objects and the document
// model: a platform-services object that draws no icons and shows no prompts, and a document host
// that changes nothing and answers every question "no to all".
//
// Rules: the converter has no window and no user to ask, so nothing here shows anything or acts
// on a file; a question's answer is always 3 (no to all), which leaves files and links as they are.
#pragma once

#include <QString>
#include <memory>

#include "Source/Main Executable/interfaces/document_parent.h"
#include "Source/Main Executable/interfaces/platform_services.h"

class ZDBitmap;

class CConverterAnnotationResource final : public IPlatformServices {
 public:
  CConverterAnnotationResource();
  ~CConverterAnnotationResource();
  CConverterAnnotationResource(const CConverterAnnotationResource&) = delete;
  CConverterAnnotationResource& operator=(const CConverterAnnotationResource&) = delete;

  void DrawWebLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  void DrawPageLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  void DrawAttachmentLinkIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  void DrawSoundIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  void DrawLockIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  void DrawClonerIcon(ZDGraphicsContext*, const Gdiplus::RectF&) override {}
  // The program's placeholder bitmap, loaded on the first call and kept; null when the program
  // has none.
  ZDImage* GetFlashPlaceholderImage() override;
  void PromptFlashPlayerUpdate() override {}
  // Every page link points to the first page.
  HRESULT GetLinkTargetPage(const QString& link, int currentPage, int* pageNumber) override;

 private:
  std::unique_ptr<ZDBitmap> m_placeholder;
  bool m_placeholderLoaded = false;
};

// Installs a new converter services object for the rest of the process, replacing (and then
// deleting) the one installed before.
void InstallConverterAnnotationResource();

class CNullDocumentHost final : public IDocumentParent {
 public:
  // The page name kept is the one last set, empty at first.
  void GetCurrentPageName(QString* pageName) override;
  void SetCurrentPageName(const QString& pageName) override { m_pageName = pageName; }
  void SetPageTitle(const QString&) override {}
  LONG RedrawPageRect(LONG, LONG, LONG, LONG) override { return 0; }
  void RelayoutView() override {}
  void OnAttachmentsChanged() override {}
  void OnPageListChanged() override {}
  bool ConvertFile(const CFilePath&, const CFilePath&) override { return false; }
  HRESULT OpenDocumentFile(const CFilePath&) override { return E_NOTIMPL; }
  HRESULT OpenDocumentFiles(const std::vector<CFilePath>&) override { return E_NOTIMPL; }
  int ConfirmAttachProgramFile(const QString&) override { return kNoToAll; }
  void ReportAttachmentMissing() override {}
  int ConfirmOverwriteAttachment(const QString&, bool) override { return kNoToAll; }
  void ReportAttachmentNameTooLong() override {}
  void ReportReadError() override {}
  void ReportFileNotWritable() override {}
  void ReportCannotOpenFile(const QString&, HRESULT) override {}
  void ReportCannotAddAttachment() override {}
  void ReportCannotOpen(const QString&) override {}
  int ReportLinkedFileMissing() override { return kNoToAll; }
  int ReportLinkedPageMissing() override { return kNoToAll; }
  int OpenAttachment(const QString&) override { return kNoToAll; }
  HRESULT ActivateContentById(LONG) override { return S_OK; }
  int ConfirmOpenProgramFile(const QString&) override { return kNoToAll; }

  static constexpr int kNoToAll = 3;

 private:
  QString m_pageName;
};
