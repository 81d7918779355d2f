// A real document for the export tests: pages with the given titles and heights, shown through a
// recording parent.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"

struct CExportPage {
  QString title;
  LONG height = 600;
};

class CExportDocument {
 public:
  // The document named by the display name, with exactly the pages listed (none for an empty
  // list).
  CExportDocument(const QString& displayName, const std::vector<CExportPage>& pages)
      : document(new CPagoraDocument(displayName, &parent, QString(), QString())) {
    EXPECT_EQ(document->InitializeNew(), S_OK);
    CPageListModel* list = document->GetNotePageListModel();
    for (size_t i = 1; i < pages.size(); ++i) list->InsertNewPage(static_cast<int>(i));
    std::vector<QString> names;
    list->CopyPageNames(&names);
    if (pages.empty()) {
      for (const QString& name : names) list->RemovePage(name);
      return;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      list->GetPageController(names[i])->SetPageTitle(pages[i].title);
      list->GetPageController(names[i])->SetPageHeight(pages[i].height);
    }
  }

  CDocumentParentFake parent;
  std::unique_ptr<CPagoraDocument> document;
};
