// The owner-drawn menu: how an item's text splits into label and shortcut, how items measure, and
// what their drawing puts on the pixels (fills, colours, separator line).
#include "Source/Main Executable/win_menu.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"

namespace {

TEST(WinMenu, ItemTextSplitsIntoLabelAndShortcut) {
  struct {
    const char* name;
    QString text, label, shortcut;
  } const cases[] = {
      {"tab", "&Open...\tCtrl+O", "&Open...", "Ctrl+O"},
      {"first tab only", "A\tB\tC", "A", "B\tC"},
      {"Alt without a tab", "E&xit Alt+F4", "E&xit ", "Alt+F4"},
      {"tab before Alt", "Next\tAlt+Right", "Next", "Alt+Right"},
      {"neither", "Page Sorter", "Page Sorter", ""},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CMenuItemTextParts parts = SplitMenuItemText(c.text);
    EXPECT_EQ(parts.label, c.label);
    EXPECT_EQ(parts.shortcut, c.shortcut);
  }
}

class WinMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menu.CreatePopup());
    HDC screen = GetDC(nullptr);
    GetTextMetricsW(screen, &metrics);
    ReleaseDC(nullptr, screen);
  }
  MEASUREITEMSTRUCT Measure(UINT id) {
    MEASUREITEMSTRUCT mis;
    mis.itemID = id;
    menu.MeasureItem(&mis);
    return mis;
  }
  // Draws the item over a 200 x 20 rectangle at x 30 of a white bitmap; the pixels stay in dc.
  void Draw(UINT id, UINT action, UINT state) {
    // A colour bitmap: one compatible with a fresh memory context would be monochrome.
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 240, 24);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    const RECT all{0, 0, 240, 24};
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(dc, &all, white);
    DeleteObject(white);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = id;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hDC = dc;
    dis.rcItem = RECT{30, 2, 230, 22};
    menu.DrawItem(&dis);
  }
  // Whether a pixel inside the rectangle is of about the colour (text is smoothed at its edges).
  bool Has(COLORREF color, RECT r) {
    auto distance = [](COLORREF a, COLORREF b) {
      return std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
             std::abs(int(GetBValue(a)) - GetBValue(b));
    };
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (distance(GetPixel(dc, x, y), color) < 48) return true;
    return false;
  }
  void TearDown() override {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
  }

  CWinMenu menu;
  TEXTMETRICW metrics{};
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
};

TEST_F(WinMenuTest, MeasureCountsTheWholeTextSeparatorsAre8High) {
  ASSERT_TRUE(menu.AppendItem(MF_OWNERDRAW, 100, "Undo\tCtrl+Z"));
  ASSERT_TRUE(menu.AppendItem(MF_OWNERDRAW, 101, "Undo\tCtrl+Shift+Alt+Z"));
  ASSERT_TRUE(menu.AppendItem(MF_OWNERDRAW, 102, ""));
  ASSERT_TRUE(menu.AppendItem(MF_SEPARATOR, CWinMenu::kSeparatorId, ""));
  const int check = GetSystemMetrics(SM_CXMENUCHECK);

  const MEASUREITEMSTRUCT item = Measure(100);
  EXPECT_EQ(item.CtlType, ODT_MENU);
  EXPECT_EQ(item.itemHeight, static_cast<UINT>(metrics.tmHeight + 2));
  EXPECT_EQ(item.itemWidth, static_cast<UINT>(11 * metrics.tmAveCharWidth + check));
  EXPECT_GT(Measure(101).itemWidth, item.itemWidth);  // a long shortcut widens the menu
  EXPECT_EQ(Measure(102).itemHeight, 8u);
  EXPECT_EQ(Measure(555).itemHeight, 8u);  // no stored text
  EXPECT_EQ(Measure(555).itemWidth, static_cast<UINT>(check));
}

TEST_F(WinMenuTest, LaterItemOfTheSameIdReplacesItsText) {
  menu.AppendItem(MF_OWNERDRAW, 7, "First");
  menu.AppendItem(MF_OWNERDRAW, 7, "Second");
  EXPECT_EQ(menu.ItemText(7), "Second");
  menu.AppendItem(MF_SEPARATOR, CWinMenu::kSeparatorId, "");
  EXPECT_EQ(menu.ItemText(CWinMenu::kSeparatorId), "");
}

TEST_F(WinMenuTest, DrawingFillsColoursTheTextAndDrawsSeparators) {
  menu.AppendItem(MF_OWNERDRAW, 1, "Page Sorter\tCtrl+P");
  menu.AppendItem(MF_OWNERDRAW | MF_GRAYED, 2, "Page Sorter\tCtrl+P");
  menu.AppendItem(MF_OWNERDRAW, 3, "");
  const COLORREF menuColor = GetSysColor(COLOR_MENU);
  const COLORREF highlight = GetSysColor(COLOR_MENUHILIGHT);
  const RECT text{30, 2, 230, 22};

  Draw(1, ODA_DRAWENTIRE, 0);
  EXPECT_EQ(GetPixel(dc, 225, 3), menuColor);
  EXPECT_EQ(GetPixel(dc, 25, 3), 0xFFFFFFu);  // the selection extension is not filled unselected
  EXPECT_TRUE(Has(GetSysColor(COLOR_MENUTEXT), text));
  TearDown();

  // Selected: the highlight reaches 10 pixels left of the item; the text takes its colour.
  Draw(2, ODA_DRAWENTIRE, ODS_SELECTED);
  EXPECT_EQ(GetPixel(dc, 21, 3), highlight);
  EXPECT_EQ(GetPixel(dc, 19, 3), 0xFFFFFFu);
  EXPECT_TRUE(Has(GetSysColor(COLOR_HIGHLIGHTTEXT), text));
  EXPECT_FALSE(Has(GetSysColor(COLOR_GRAYTEXT), text));
  TearDown();

  // Disabled and not selected: grey text.
  Draw(2, ODA_DRAWENTIRE, 0);
  EXPECT_TRUE(Has(GetSysColor(COLOR_GRAYTEXT), text));
  EXPECT_FALSE(Has(GetSysColor(COLOR_MENUTEXT), text));
  TearDown();

  // No text: a line in the menu colour's complement 2 pixels below the top.
  Draw(3, ODA_DRAWENTIRE, 0);
  const COLORREF line = 0xFFFFFF - menuColor;
  EXPECT_EQ(GetPixel(dc, 25, 4), line);
  EXPECT_EQ(GetPixel(dc, 200, 4), line);
  EXPECT_NE(GetPixel(dc, 200, 6), line);
}

}  // namespace
