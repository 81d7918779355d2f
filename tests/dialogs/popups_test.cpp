/*
 * Checks the colour popup and the symbol popup: where their parts lie, which cell a point or a
 * colour belongs to, and how a click ends the modal run. The geometry tests call Layout on a popup
 * that is not run and compare rectangles, which depend on the fixture's fixed monitor and edge
 * metrics. The click tests queue a pointer action in a UI script, call DoModal, and then read the
 * result from the popup.
 */
#include <gtest/gtest.h>

#include "core/win/standard_colors.h"
#include "dialogs/color_popup.h"
#include "dialogs/symbol_grid_popup.h"
#include "platform/ui/script.h"
#include "platform/win/display_facts.h"
#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::UiTest;

const CColorPopupTexts kTexts{u"More..."_qs, u"No Fill"_qs, u"Outline Color"_qs, u"Fill Color"_qs};

// One 1280 x 1024 monitor, edges of 2 pixels (a margin of 4).
platform::CDisplayFacts OneMonitor() {
  // The second rectangle ends at 994, 30 pixels above the first. The corner popup in the layout
  // test reaches down to 1024, so it is the first rectangle that holds it.
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}}};
  facts.SetMetric(SM_CXEDGE, 2);
  return facts;
}

class PopupTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_owner.CreateTopLevel()); }
  void TearDown() override {
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  // The client point of a cell's middle.
  static LPARAM Middle(const CRect& r) { return MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y); }
  // A popup run where the pointer moves to the point and the button is released there.
  static std::function<INT_PTR(HWND)> ClickAt(LPARAM point) {
    // The point is captured by value because the function runs later, inside DoModal. A popup that
    // one of the messages has ended keeps its own result, so 99 comes back just when neither did.
    return [point](HWND popup) -> INT_PTR {
      SendMessageW(popup, WM_MOUSEMOVE, 0, point);
      SendMessageW(popup, WM_LBUTTONUP, 0, point);
      return 99;  // the popup stayed open
    };
  }

  // Declared before the owner window, so the fixed metrics are in force before any window is
  // created and last until the members after it are destroyed.
  platform::CDisplayFactsScope m_facts{OneMonitor()};
  CRecordingWnd m_owner;
  COLORREF m_custom[16] = {};
};

TEST_F(PopupTest, SingleAndDoubleLayouts) {
  CColorPopup single(&m_owner, &m_owner, 100, 200, RGB(255, 0, 0), m_custom, true, kTexts, false);
  single.Layout();
  EXPECT_EQ(single.GetCellSize(), 18);
  // Eight cells of 18 make 144, and a margin of 4 on each side gives the width of 152.
  EXPECT_EQ(single.WindowRect(), CRect(100, 200, 100 + 152, 200 + 123 + 20));
  EXPECT_EQ(single.FirstGridRect(), CRect(4, 4, 148, 94));
  EXPECT_EQ(single.FirstMoreRect(), CRect(88, 95, 148, 114));
  EXPECT_EQ(single.NoFillRect(), CRect(4, 95, 83, 114));
  // With eight cells to a row, index 9 is row 1, column 1: 4 + 18 = 22 both across and down.
  EXPECT_EQ(single.CellRect(9, true), CRect(22, 22, 40, 40));

  CColorPopup twin(&m_owner, &m_owner, 100, 500, RGB(255, 0, 0), RGB(0, 0, 255), m_custom, true, kTexts, true);
  twin.Layout();
  EXPECT_EQ(twin.WindowRect(), CRect(100, 500 - 143, 100 + 316, 500));  // opens upward: its bottom at the anchor
  // The header row pushes the grid down by 20, from 4 to 24. The second grid starts 20 pixels
  // after the first ends, at 148 + 20 = 168, so the width is 4 + 144 + 20 + 144 + 4 = 316.
  EXPECT_EQ(twin.FirstGridRect(), CRect(4, 24, 148, 114));
  EXPECT_EQ(twin.FillGridRect(), CRect(168, 24, 312, 114));
  EXPECT_EQ(twin.LineHeaderRect(), CRect(4, 5, 143, 20));
  EXPECT_EQ(twin.FillHeaderRect(), CRect(168, 5, 307, 20));
  EXPECT_EQ(twin.FillMoreRect(), CRect(252, 115, 312, 134));
  EXPECT_EQ(twin.FirstMoreRect(), CRect(88, 115, 148, 134));
  // In the double layout No Fill belongs to the fill side: it has moved right by 164, the same
  // distance as from one grid to the other.
  EXPECT_EQ(twin.NoFillRect(), CRect(168, 115, 247, 134));

  CColorPopup corner(&m_owner, &m_owner, 1250, 1000, 0, m_custom, false, kTexts, false);
  corner.Layout();
  EXPECT_EQ(corner.WindowRect(), CRect(1280 - 152, 1024 - 123, 1280, 1024));  // moved up and left onto the monitor
}

TEST_F(PopupTest, HitTests) {
  CColorPopup twin(&m_owner, &m_owner, 0, 0, 0, 0, m_custom, true, kTexts, false);
  twin.Layout();
  // An index from 0 to 39 is a colour cell, -1 is nothing, -2 is a "More..." cell and -3 is No
  // Fill. The point (23, 43) is 19 pixels into the grid both ways, so row 1, column 1 and index 8
  // + 1 = 9. The point (147, 113) is the last pixel of the last cell, as right and bottom edges
  // lie outside a rectangle.
  struct Case {
    CPoint point;
    int index;
    bool firstGrid;
  };
  const Case cases[] = {
      {{5, 25}, 0, true},      {{147, 113}, 39, true}, {{23, 43}, 9, true},
      {{170, 26}, 0, false},   {{100, 120}, -2, true}, {{300, 120}, -2, false},
      {{200, 120}, -3, false}, {{2, 2}, -1, true},     {{155, 50}, -1, true},  // between the grids
      {{85, 120}, -1, true},  // left of the first "More..." cell: no No Fill under the line grid
  };
  for (const Case& c : cases) {
    bool first = true;
    EXPECT_EQ(twin.HitTest(c.point, &first), c.index) << c.point.x << "," << c.point.y;
    EXPECT_EQ(first, c.firstGrid) << c.point.x << "," << c.point.y;
  }
}

TEST_F(PopupTest, ColourIndexOfNoColourNotApplicableAndUnknown) {
  CColorPopup withNoFill(&m_owner, &m_owner, 0, 0, 0, m_custom, true, kTexts, false);
  CColorPopup without(&m_owner, &m_owner, 0, 0, 0, m_custom, false, kTexts, false);
  CColorPopup noMore(&m_owner, &m_owner, 0, 0, 0, m_custom, false, CColorPopupTexts{}, false);
  // COLORREF is unsigned, so the special values -1 and -2 need the cast to compare equal.
  const COLORREF kMinus1 = static_cast<COLORREF>(-1), kMinus2 = static_cast<COLORREF>(-2), unknown = RGB(1, 2, 3);
  EXPECT_EQ(withNoFill.ColorIndex(kMinus1), CColorPopup::kNoFillCell);
  // The fallbacks go in steps: without a No Fill cell, no colour falls to "More...", and without
  // texts for either there is no cell left to mark.
  EXPECT_EQ(without.ColorIndex(kMinus1), CColorPopup::kMoreCell);
  EXPECT_EQ(withNoFill.ColorIndex(kMinus2), CColorPopup::kMoreCell);
  EXPECT_EQ(withNoFill.ColorIndex(unknown), CColorPopup::kMoreCell);
  EXPECT_EQ(noMore.ColorIndex(unknown), CColorPopup::kNone);
  EXPECT_EQ(noMore.ColorIndex(kMinus2), CColorPopup::kNone);
  EXPECT_EQ(without.ColorIndex(GetStandardColor(17)), 17);
}

TEST_F(PopupTest, ClicksEndThePopup) {
  platform::ui::CUiScript script;
  // Laid out at the same anchor and with the same texts as the popups below, but not run. Its
  // rectangles supply the client points to click; the different starting colours do not move them.
  CColorPopup probe(&m_owner, &m_owner, 0, 0, 0, 0, m_custom, true, kTexts, false);
  probe.Layout();
  struct Case {
    const char* name;
    LPARAM point;
    // The outer optional says whether a chooser is expected at all. An empty inner one means that
    // the chooser opens and is cancelled.
    std::optional<std::optional<COLORREF>> chooser;  // the colour chooser's answer when it opens
    // 1 means a colour was taken, 2 that the popup ended without one, and 99 that it was still
    // open after the click. The gap between the grids is inside the window but on no cell, hence
    // 99, while x = 400 is beyond the width of 316, hence 2.
    INT_PTR result;
    COLORREF color;
    bool firstGrid;
  };
  const Case cases[] = {
      {"a line colour", Middle(probe.CellRect(5, true)), {}, 1, GetStandardColor(5), true},
      {"a fill colour", Middle(probe.CellRect(12, false)), {}, 1, GetStandardColor(12), false},
      {"no fill", Middle(probe.NoFillRect()), {}, 1, static_cast<COLORREF>(-1), false},
      {"more, then a colour", Middle(probe.FillMoreRect()), std::optional<COLORREF>(RGB(9, 8, 7)), 1, RGB(9, 8, 7),
       false},
      {"more, then cancel", Middle(probe.FirstMoreRect()), std::optional<COLORREF>(), 2, 0, true},
      {"outside", MAKELPARAM(400, 20), {}, 2, 0, true},
      {"the gap between the grids", MAKELPARAM(155, 50), {}, 99, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorPopup popup(&m_owner, &m_owner, 0, 0, RGB(255, 0, 0), RGB(0, 255, 0), m_custom, true, kTexts, false);
    script.Dialog(ClickAt(c.point));
    if (c.chooser) script.Color(*c.chooser);
    EXPECT_EQ(popup.DoModal(), c.result);
    // The colour and grid columns count just for a taken colour; in the other rows they are
    // fillers.
    if (c.result == 1) {
      EXPECT_EQ(popup.GetResultColor(), c.color);
      EXPECT_EQ(popup.IsResultFromFirstGrid(), c.firstGrid);
    }
  }
  EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(PopupTest, SymbolPopupAnswersTheClickedSymbolOrMinusOne) {
  platform::ui::CUiScript script;
  const QStringList symbols{u"α"_qs, u"β"_qs, u"γ"_qs, u"δ"_qs, u"ε"_qs};
  struct Case {
    LPARAM point;
    int hover;
  };
  const Case cases[] = {
      {MAKELPARAM(40, 5), 1},    // row 0, column 1
      {MAKELPARAM(40, 30), 4},   // row 1, column 1 of 3 columns
      {MAKELPARAM(70, 60), -1},  // past the grid
      {MAKELPARAM(70, 30), -1},  // the empty cell after the last symbol: no index to look up
  };
  for (const Case& c : cases) {
    CSymbolGridPopup popup;
    popup.Setup(&m_owner, u"DejaVu Sans"_qs, 2, 3, symbols, CPoint(300, 400));
    // Three columns across 96 pixels and two rows down 48 make cells of 32 by 24. So (40, 30) is
    // row 1, column 1, index 3 + 1 = 4, and (70, 30) would be index 5, one past the five symbols.
    EXPECT_EQ(popup.WindowRect(), CRect(300, 400, 396, 448));
    script.Dialog(ClickAt(c.point));
    // A click on no symbol ends the popup with 1 as well, so a caller has to look at the hover
    // index to tell a choice from a miss.
    EXPECT_EQ(popup.DoModal(), 1);
    EXPECT_EQ(popup.GetHoverIndex(), c.hover) << LOWORD(c.point) << "," << HIWORD(c.point);
  }
}

}  // namespace
