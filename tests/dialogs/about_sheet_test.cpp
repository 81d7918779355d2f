/*
 * Runs the about sheet modally under a UI script: each test builds a CAboutSheet from the
 * fixture's texts, queues a callback and calls DoModal, and the callback inspects the live pages.
 * The callback has to be queued before DoModal, because its expectations run while the sheet is
 * open. Which pages exist depends on the constructor arguments: a readable licence file adds a
 * page and an empty first description removes one, so page indices differ between tests.
 */
#include "dialogs/about_sheet.h"

#include <gtest/gtest.h>

#include "platform/shell/shell_execute.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;
using testing_support::WidgetOf;

// Gives a test a live owner window, a full set of texts and a temp folder. Tests that need other
// texts change m_texts before they construct the sheet.
class AboutSheetTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateTopLevel());
    m_texts.title = u"Pagora"_qs;
    m_texts.description1 = u"Notes for whiteboards."_qs;
    m_texts.ipText = u"Patents pending."_qs;
    m_texts.tabCaptions[0] = u"Description"_qs;
    m_texts.tabCaptions[1] = u"Intellectual Property"_qs;
    m_texts.tabCaptions[2] = u"Technical Support"_qs;
    // The licence caption has the last slot, yet in the licence test its page is page 0, so slot
    // numbers are not page numbers.
    m_texts.tabCaptions[3] = u"License"_qs;
    m_texts.emailAddress = u"support@example.com"_qs;
    m_texts.version = u"1.2.3.4"_qs;
    m_dir = testing_support::MakeTempFolder("about");
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  static std::vector<QString> Tabs(CAboutSheet& sheet) { return testing_support::TabTexts(sheet.GetTabControl()); }
  testing_support::CRecordingWnd m_owner;
  CAboutTexts m_texts;
  std::string m_dir;
};

TEST_F(AboutSheetTest, WithoutALicenceThreePagesCarryTheFirstThreeCaptions) {
  // No test writes missing.txt before this, so the path names no file and the licence page is left
  // out.
  CAboutSheet sheet(u"About"_qs, &m_owner, 0, m_texts, QString::fromStdString(m_dir + "/missing.txt"), 1033, QString());
  EXPECT_EQ(sheet.GetPageCount(), 3);
  platform::ui::CUiScript script;
  script.Dialog([&](HWND) {
    EXPECT_EQ(Tabs(sheet),
              (std::vector<QString>{u"Description"_qs, u"Intellectual Property"_qs, u"Technical Support"_qs}));
    // Passes when the Cancel button is absent as well as when it is hidden; the && keeps GetStyle
    // from being called on a null pointer.
    EXPECT_FALSE(sheet.GetDlgItem(IDCANCEL) && (sheet.GetDlgItem(IDCANCEL)->GetStyle() & WS_VISIBLE));
    return static_cast<INT_PTR>(IDOK);
  });
  sheet.DoModal();
}

TEST_F(AboutSheetTest, TheTitleShrinksToFitDownToElevenPixels) {
  struct Case {
    QString title;
    // Expected font height in pixels. The short title keeps 20, while the 46-character text
    // repeated to 184 characters stops shrinking at 11.
    int height;
  } cases[] = {{u"Pagora"_qs, 20}, {QString(u"A translated title much too long for its line "_qs).repeated(4), 11}};
  for (const Case& c : cases) {
    m_texts.title = c.title;
    CAboutSheet sheet(u"About"_qs, &m_owner, 0, m_texts, QString(), 1033, QString());
    platform::ui::CUiScript script;
    script.Dialog([&](HWND) {
      CAboutTechSupportPage& support = sheet.TechSupportPage();
      sheet.SetActivePage(sheet.GetPageCount() - 1);
      EXPECT_EQ(support.TitleFontHeight(), c.height) << c.title.toStdString();
      // Reads back the font the control really uses, so the bold weight of 700 has to survive at
      // both heights.
      LOGFONTW lf{};
      ::GetObjectW(support.GetDlgItem(CAboutPage::kTitleId)->GetFont(), sizeof lf, &lf);
      EXPECT_EQ(lf.lfWeight, 700);
      return static_cast<INT_PTR>(IDOK);
    });
    sheet.DoModal();
  }
}

TEST_F(AboutSheetTest, ALicenceFileAddsItsPageAndTheSupportLinkMails) {
  // Bytes 0x93 and 0x94 are the curly quotes of Windows code page 1252. The page must show them as
  // U+201C and U+201D, which reading the file as UTF-8 would not give.
  const std::string licence = testing_support::WriteFile(m_dir + "/license.txt", "Use it \x93well\x94.");
  m_texts.description1.clear();  // no description page
  CAboutSheet sheet(u"About"_qs, &m_owner, 0, m_texts, QString::fromStdString(licence), 1033, QString());
  EXPECT_EQ(sheet.GetPageCount(), 3);  // licence, intellectual property, technical support
  // Has to be in place before DoModal, because the click on the mail link happens while the sheet
  // runs.
  platform::ScopedShellRecorder shell;
  platform::ui::CUiScript script;
  script.Dialog([&](HWND) {
    EXPECT_EQ(sheet.GetPage(0)->GetDlgItemText(CAboutPage::kLicenseTextId), u"Use it \u201cwell\u201d."_qs);
    sheet.SetActivePage(2);
    CAboutTechSupportPage& support = sheet.TechSupportPage();
    EXPECT_EQ(support.GetDlgItemText(CAboutPage::kTitleId), u"Pagora"_qs);
    // The space after the number proves that the version ends there; what follows it is left open.
    EXPECT_TRUE(support.GetDlgItemText(CAboutPage::kVersionId).startsWith(u"Version 1.2.3.4 "_qs));
    testing_support::Click(WidgetOf(support.EmailLink()), QPoint(3, 3));
    return static_cast<INT_PTR>(IDOK);
  });
  sheet.DoModal();
  // Stops the test when nothing was recorded, since the next line indexes the first request.
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, u"mailto:support@example.com"_qs);
}

constexpr int kEdgePixels = 4;

// The dark pixels of a picture within the area.
int Ink(const QImage& picture, const QRect& area) {
  int dark = 0;
  // QRect's bottom and right are inclusive, hence <=: a width of 10 from left 0 ends at right 9.
  // Positions outside the picture are skipped, so a title cut off by the sheet's edge counts less
  // ink.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 128) ++dark;
  return dark;
}

// Nothing of the sheet draws over its pages: each page's title has all its ink in the sheet's
// picture (the current tab, drawn as tall as the whole tab control, covered the top of the
// first letter).
TEST_F(AboutSheetTest, TheTitleShowsWholeInTheSheet) {
  m_texts.title = u"KAVRA Pagora Interactive Viewer"_qs;
  m_texts.description1 = u"Notes for whiteboards."_qs;
  CAboutSheet sheet(u"About"_qs, &m_owner, 0, m_texts, QString(), 1033, QString());
  platform::ui::CUiScript script;
  script.Dialog([&](HWND box) {
    for (const int page : {0, sheet.GetPageCount() - 1}) {
      sheet.SetActivePage(page);
      QWidget* whole = WidgetOf(box);
      QWidget* title = WidgetOf(sheet.GetPage(page)->GetDlgItem(CAboutPage::kTitleId)->GetSafeHwnd());
      // The title drawn alone is the reference, as no other part of the sheet can cover it here.
      const QImage own = title->grab().toImage();
      const int ink = Ink(own, own.rect());
      // Without this floor two blank pictures would compare as 0 against 0 and pass.
      EXPECT_GT(ink, 200) << page;
      const QImage sheetPicture = whole->grab().toImage();
      // An edge pixel or two blend over another background in the sheet's picture.
      EXPECT_NEAR(Ink(sheetPicture, QRect(title->mapTo(whole, QPoint()), title->size())), ink, kEdgePixels) << page;
    }
    return static_cast<INT_PTR>(IDOK);
  });
  sheet.DoModal();
}

}  // namespace
