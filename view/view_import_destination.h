// CViewImportDestination: the view's document as the content importer inserts into it — the
// pages by index and name, their undo records, new objects and pages, and the part the view shows.
//
// Rules: lives for one drop, on the stack; the document outlives it. Objects are added at the end
// of their page under a new id; pages come in at the index given. A page-background item
// replaces the page's background colour and pattern. A collection the importer made goes to the
// gallery's My Content when the program handed one in, else nowhere. UI thread only.
#pragma once

#include "exchange/interfaces/import_destination.h"
#include "exchange/interfaces/my_content_collections.h"

class CPagoraDocument;

class CViewImportDestination final : public IImportDestination {
 public:
  explicit CViewImportDestination(CPagoraDocument* document, IMyContentCollections* myContent = nullptr)
      : m_document(document), m_myContent(myContent) {}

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
  void AddToMyContent(const CFilePath& collection) override {
    if (m_myContent) m_myContent->AddCollectionFile(collection);
  }

 private:
  CPagoraDocument* m_document;
  IMyContentCollections* m_myContent;  // not owned; may be null
};
