/*
 * Checks the page link panel against a fake page source that records which thumbnails are asked
 * for and which are given up. Most tests create the panel over the fake, set a link or select a
 * tree item, then read back the selected text and the link. The fake's current page decides where
 * the relative links lead, so a test that changes it does so before the panel is made. The last
 * test leaves creating the panel to the insert link dialog.
 */
#include "dialogs/page_link_panel.h"

#include <gtest/gtest.h>

#include <map>

#include "dialogs/insert_hyperlink.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

// The current page is the middle one of three, so by default Previous Page leads to p1 and Next
// Page to p3, two different thumbnails.
class CFakePages : public IPageLinkSource {
 public:
  std::vector<QString> names{u"p1"_qs, u"p2"_qs, u"p3"_qs};
  std::map<QString, QString> titles{{u"p1"_qs, u"A"_qs}, {u"p2"_qs, u"B"_qs}, {u"p3"_qs, u"C"_qs}};
  QString current = u"p2"_qs;
  std::vector<QString> rendered, dropped;

  std::vector<QString> CopyPageNames() override { return names; }
  QString CurrentPageName() override { return current; }
  QString PageTitle(const QString& name) override { return titles[name]; }
  bool RenderThumbnail(const QString& name, int, int) override {
    rendered.push_back(name);
    return titles.count(name) > 0;
  }
  void DropThumbnail(const QString& name) override { dropped.push_back(name); }
  void DrawThumbnailInRect(const QString&, HDC, const RECT&, COLORREF) override {}
};

class PageLinkPanelTest : public testing_support::UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_owner.CreateTopLevel(RECT{0, 0, 600, 400})); }
  // The panel goes before the window that owns it, and the base class cleans up last, when both
  // windows are gone.
  void TearDown() override {
    m_panel.DestroyWindow();
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  // The source is set before the panel is created. A failed ASSERT leaves just this helper, so the
  // calling test carries on.
  void Make() {
    m_panel.SetSource(&m_pages);
    ASSERT_TRUE(m_panel.CreatePanel(&m_owner, CRect(0, 0, 400, 300), u"PageLinkPanel"_qs));
  }
  QString SelectedText() { return m_panel.Tree().GetItemText(m_panel.Tree().GetSelectedItem()); }
  // Follows siblings without going down into children: starting at the root gives the top-level
  // entries, and a null first item gives an empty list.
  std::vector<QString> Texts(HTREEITEM first) {
    std::vector<QString> texts;
    for (HTREEITEM i = first; i; i = m_panel.Tree().GetNextSiblingItem(i))
      texts.push_back(m_panel.Tree().GetItemText(i));
    return texts;
  }

  testing_support::CRecordingWnd m_owner;
  CFakePages m_pages;
  CPageLinkCWnd m_panel;
};

TEST_F(PageLinkPanelTest, TheTreeListsTheLinksAndThePages) {
  Make();
  EXPECT_EQ(Texts(m_panel.Tree().GetRootItem()),
            (std::vector<QString>{u"First Page"_qs, u"Last Page"_qs, u"Next Page"_qs, u"Previous Page"_qs,
                                  u"Page Titles"_qs}));
  EXPECT_EQ(Texts(m_panel.Tree().GetChildItem(m_panel.TitlesItem())),
            (std::vector<QString>{u"1: A"_qs, u"2: B"_qs, u"3: C"_qs}));
  EXPECT_TRUE(m_panel.IsEmpty());
  EXPECT_TRUE(m_panel.GetLink().isEmpty());
}

TEST_F(PageLinkPanelTest, LinksSelectTheirEntries) {
  Make();
  struct Case {
    QString link, selected;
  } cases[] = {{u"previousPage();"_qs, u"Previous Page"_qs},  // not "Page Titles", which has the same kind
               {u"nextPage();"_qs, u"Next Page"_qs},
               {u"firstPage();"_qs, u"First Page"_qs},
               {u"page://p2"_qs, u"2: B"_qs}};
  for (const Case& c : cases) {
    m_panel.SetLink(c.link);
    EXPECT_EQ(SelectedText(), c.selected) << c.link.toStdString();
    EXPECT_EQ(m_panel.GetLink(), c.link) << c.link.toStdString();
    EXPECT_FALSE(m_panel.IsEmpty());
  }
  // The display name is the bare title, without the "2: " that the tree puts in front.
  EXPECT_EQ(m_panel.GetDisplayName(), u"B"_qs);
  EXPECT_EQ(m_pages.rendered.back(), u"p2"_qs);
  EXPECT_EQ(m_pages.dropped.back(), u"p1"_qs);  // First Page led to the first page
  // A page that no longer exists selects nothing; "Page Titles" is no choice.
  m_panel.SetLink(u"page://gone"_qs);
  EXPECT_EQ(SelectedText(), u"2: B"_qs);
  m_panel.Tree().SelectItem(m_panel.TitlesItem());
  EXPECT_TRUE(m_panel.IsEmpty());
  EXPECT_TRUE(m_panel.GetLink().isEmpty());
}

TEST_F(PageLinkPanelTest, NeighboursOfTheFirstAndLastPage) {
  m_pages.current = u"p3"_qs;  // the last page: Next Page leads to itself
  Make();
  m_panel.SetLink(u"nextPage();"_qs);
  EXPECT_EQ(m_pages.rendered.back(), u"p3"_qs);
  m_panel.SetLink(u"previousPage();"_qs);
  EXPECT_EQ(m_pages.rendered.back(), u"p2"_qs);
}

TEST_F(PageLinkPanelTest, TheInsertLinkDialogOpensOnThePagePanel) {
  m_panel.SetSource(&m_pages);
  // Make is not called here; the panel's window exists by the time the script reads its tree.
  CInsertHyperlink dialog(u"previousPage();"_qs, nullptr, 0, false, &m_owner, &m_panel);
  platform::ui::CUiScript script;
  script.Dialog([&](HWND) {
    EXPECT_EQ(dialog.CurrentPanel(), &m_panel);
    EXPECT_EQ(SelectedText(), u"Previous Page"_qs);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
    // OnOK ends the dialog itself, so the IDCANCEL returned next does not count and DoModal
    // answers IDOK.
    dialog.OnOK();
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetLink(), u"previousPage();"_qs);
  EXPECT_EQ(dialog.GetDisplayName(), u"Previous Page"_qs);
}

}  // namespace
