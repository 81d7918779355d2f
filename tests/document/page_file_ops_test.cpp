// Pages through page files: a read page inserted (replacing a blank shown page), a failed
// insertion that leaves nothing behind, pages from SVG roots, writing pages, and a page drawn into
// a rectangle or exported as an image.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QImage>
#include <QTemporaryDir>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/document_fixture.h"
#include "document/page_svg_file.h"
#include "platform/com/com_ptr.h"

namespace {

const char kPage[] = R"(<svg height="900"><title>Read</title><rect fill="#0000ff"/>)"
                     R"(<g class="foreground"><rect x="10" y="10" width="50" height="50"/></g></svg>)";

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
  EXPECT_EQ(page->GetBackgroundColor(), 0xFF0000);
  EXPECT_EQ(page->GetAnnotationCount(), 1);

  QString second;
  ASSERT_EQ(pages->AddPageFromSvg(GetXmlRootElement(&parsed), &second), S_OK);
  EXPECT_EQ(PageAt(1), second);
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  CProgress progress;
  EXPECT_EQ(list->WritePages(writer, second, 0, &progress), S_OK);
  EXPECT_EQ(progress.pages, (std::vector<int>{0, 1}));
  const std::string text = writer->GetString();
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
  EXPECT_EQ(list->GetOrder(), std::vector<QString>{blank});
  EXPECT_EQ(parent.currentPage, blank);
}

TEST_F(PageFileOpsTest, LoadingAddsToThePageAndRepaintsIt) {
  TiXmlDocument parsed;
  ASSERT_EQ(ParseXmlString(parsed, kPage), S_OK);
  const LONG kept = Place(0, 0, 10, 10);
  parent.redraws.clear();
  ASSERT_EQ(Controller()->LoadFromSvg(GetXmlRootElement(&parsed)), S_OK);
  ASSERT_EQ(Model()->GetAnnotationCount(), 2);  // what stood on the page stays, at the bottom
  EXPECT_EQ(Model()->GetOrder()[0], kept);
  EXPECT_EQ(Model()->GetPageHeight(), 900);
  ASSERT_FALSE(parent.redraws.empty());
  EXPECT_EQ(parent.redraws.back(), (RECT{0, 0, 800, 900}));

  parent.redraws.clear();
  EXPECT_TRUE(FAILED(Controller()->LoadFromSvg(nullptr)));
  EXPECT_TRUE(parent.redraws.empty());
  EXPECT_EQ(Model()->GetAnnotationCount(), 2);
}

TEST_F(PageFileOpsTest, WritingAPageMatchesItsRecord) {
  Place(10, 10, 60, 60);
  Controller()->SetBackgroundColor(0x00FF00);
  CPageSvgContent* snapshot = nullptr;
  ASSERT_EQ(Model()->CreateSnapshot(&snapshot), S_OK);
  std::unique_ptr<CPageSvgContent> owned(snapshot);
  for (int mode : {0, 2, 4}) {
    CComPtr<IKAVRAXMLWriter> fromPage, fromRecord;
    CreateXmlStringWriter(&fromPage);
    CreateXmlStringWriter(&fromRecord);
    ASSERT_EQ(Model()->WritePage(fromPage, mode, 3), S_OK) << mode;
    ASSERT_EQ(owned->Write(fromRecord, mode, 3), S_OK) << mode;
    const std::string text = fromPage->GetString();  // the writer hands its text out once
    EXPECT_EQ(text, fromRecord->GetString()) << mode;
    EXPECT_NE(text.find(R"(<rect x="0" y="0" width="100%")"), std::string::npos) << mode;
  }
}

TEST_F(PageFileOpsTest, APageDrawsIntoItsRectangle) {
  Controller()->SetBackgroundColor(0x0000FF);  // red
  ZDBitmap bitmap(120, 100, Gdiplus::PixelFormat32bppARGB);
  {
    ZDGraphicsContext context(&bitmap);
    Model()->DrawPage(&context, 20, 10, 80, 60);
  }
  const QImage& image = bitmap.GetNativeImage()->image;
  EXPECT_EQ(image.pixel(30, 20), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(95, 65), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(10, 5)), 0);    // left of and above the rectangle: untouched
  EXPECT_EQ(qAlpha(image.pixel(110, 90)), 0);  // past the page's 80 by 60
}

TEST_F(PageFileOpsTest, ExportedImagesFitTheLargestSizeAndFailuresAreReported) {
  Controller()->SetPageHeight(1200);
  QTemporaryDir folder;
  const CFilePath path(folder.filePath(QStringLiteral("page.png")));
  ASSERT_EQ(Model()->ExportPageImage(path, 400, 300, false), S_OK);
  const QImage image(path.ToString());
  EXPECT_EQ(image.size(), QSize(200, 300));
  const CFilePath nowhere(folder.filePath(QStringLiteral("missing/page.png")));
  EXPECT_TRUE(FAILED(Model()->ExportPageImage(nowhere, 400, 300, false)));
}
