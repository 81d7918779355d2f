// CViewImportDestination: the view's document as the content importer inserts into it — the
// pages by index and name, their undo records, new objects and pages, and the part the view shows.
//
// Rules: lives for one drop, on the stack; the document outlives it. Objects are added at the end
// of their page under a new id; pages come in at the index given. A page-background item
// replaces the page's background colour and pattern. UI thread only.
#pragma once

#include "exchange/interfaces/import_destination.h"

class CPagoraDocument;

class CViewImportDestination final : public IImportDestination {
 public:
  explicit CViewImportDestination(CPagoraDocument* document) : m_document(document) {}

  QString GetPageNameAt(int index) override;
  void BeginRedrawBatch(const QString&) override {}
  void EndRedrawBatch(const QString&, bool) override {}
  bool GetVisibleRect(RECT* rect) override;
  void RecordPageState(const QString& page, int undoKind) override;
  void AddAnnotation(const QString& page, IAnnotation4Base* annotation) override;
  void RecordPageListUndo(int undoKind) override;
  void InsertPage(int index, std::unique_ptr<CPageSvgContent> page, bool first) override;
  QString GetCurrentPageName() override;
  void ShowPage(const QString& page) override;
  void SetBackgroundPatternGroups(const QString& page, CPageSvgContent& record) override;
  void SavePageForRecovery(const QString& page) override;
  // The gallery's own folder is not part of the viewer: collections stay where they were made.
  void AddToMyContent(const CFilePath&) override {}

 private:
  CPagoraDocument* m_document;
};
