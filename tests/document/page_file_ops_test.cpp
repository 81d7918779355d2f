// Pages through page files: a read page inserted (replacing a blank shown page), a failed
// insertion that leaves nothing behind, pages from SVG roots, and writing pages.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/document_fixture.h"
#include "document/page_svg_file.h"
#include "platform/com/com_ptr.h"

namespace {

// The first rect stands outside the foreground group and becomes the page's background colour. The
// rect inside the group becomes an object, which is why the annotation count below is 1.
const char kPage[] = R"(<svg height="900"><title>Read</title><rect fill="#0000ff"/>)"
                     R"(<g class="foreground"><rect x="10" y="10" width="50" height="50"/></g></svg>)";

// Keeps the page indexes in the order they are reported, so a test can compare the order as well
// as the count. The other two notices are ignored.
class CProgress final : public ILoadSaveProgressNotify {
 public:
  void OnPageProgress(int index) override { pages.push_back(index); }
  void SetPosition(int) override {}
  void OnAttachmentProgress(int) override {}
  std::vector<int> pages;
};

using PageFileOpsTest = DocumentTest;

}  // namespace

TEST_F(PageFileOpsTest, ReadPagesReplaceABlankPageAndWriteBack) {
  TiXmlDocument parsed;
  ASSERT_EQ(ParseXmlString(parsed, kPage), S_OK);
  CPageSvgContent record(nullptr);
  ASSERT_EQ(record.ReadRoot(GetXmlRootElement(&parsed)), S_OK);
  const QString blank = parent.currentPage;
  CPageListController* pages = document->GetNotePageListController();
  ASSERT_EQ(pages->InsertPageFromReader(-1, record, true), S_OK);
  CPageListModel* list = document->GetNotePageListModel();
  ASSERT_EQ(list->GetPageCount(), 1);
  EXPECT_FALSE(list->ContainsPage(blank));
  EXPECT_EQ(parent.currentPage, PageAt(0));
  CNotePageModel* page = Model();
  EXPECT_EQ(page->GetPageTitle(), QStringLiteral("Read"));
  EXPECT_EQ(page->GetPageHeight(), 900);
  // Colours are held as 0xBBGGRR, so the blue #0000ff of the text reads back as 0xFF0000.
  EXPECT_EQ(page->GetBackgroundColor(), 0xFF0000);
  EXPECT_EQ(page->GetAnnotationCount(), 1);

  QString second;
  // The same parsed root is read a second time, so the first reading must leave the tree intact.
  ASSERT_EQ(pages->AddPageFromSvg(GetXmlRootElement(&parsed), &second), S_OK);
  EXPECT_EQ(PageAt(1), second);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  CProgress progress;
  EXPECT_EQ(list->WritePages(writer, second, 0, &progress), S_OK);
  EXPECT_EQ(progress.pages, (std::vector<int>{0, 1}));
  const std::string text = writer->GetString();
  // With position 0, rfind can match only at the very start, so a result of 0 means the output
  // begins with this prefix.
  EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><svg width="800" height="900")", 0),
            0u);
  EXPECT_NE(text.find("<title>Read</title>"), std::string::npos);
}

TEST_F(PageFileOpsTest, AFailedInsertionLeavesNothingBehind) {
  const QString blank = parent.currentPage;
  CPageSvgContent record(nullptr);
  record.pageName = blank;  // a name the document already holds: the page cannot be made
  EXPECT_TRUE(FAILED(document->GetNotePageListController()->InsertPageFromReader(-1, record, true)));
  CPageListModel* list = document->GetNotePageListModel();
  // The insertion takes the same arguments as the successful one above, so the blank page may go
  // only once the new page exists.
  EXPECT_EQ(list->GetOrder(), std::vector<QString>{blank});
  EXPECT_EQ(parent.currentPage, blank);
}
