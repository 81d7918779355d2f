/*
 * Puts the line, transparency, colour and text property panels under a real top-level parent
 * window and checks their layout, their selection and the values they report. A panel is given its
 * starting values, then changed either through its setters or through synthetic clicks and
 * WM_COMMAND messages. What it reports arrives at the shared notifier as cloned property objects,
 * which the tests downcast and read. Setters must leave that record as it was, so many tests check
 * its size after calling them. Cell positions are computed from the system edge width, because the
 * panels place their cells inside such an edge.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "core/win/standard_colors.h"
#include "dialogs/colour_panel.h"
#include "dialogs/line_property_panel.h"
#include "dialogs/text_property_panel.h"
#include "dialogs/transparency_panel.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

using testing_support::Click;
using testing_support::CRecordingWnd;
using testing_support::UiTest;
using testing_support::WidgetOf;

// Keeps a copy of every reported value.
class CRecordingNotifier : public IChangeNotifier {
 public:
  // The value is borrowed for the length of the call, so a clone is stored and owned here. Both
  // vectors grow together, but some tests clear only values, after which equal indexes no longer
  // belong to the same report.
  void OnChange(const CAnnProp& value, bool redraw) override {
    values.emplace_back(value.Clone());
    redraws.push_back(redraw);
  }
  // Null means either that nothing was reported or that the newest report has another type, so one
  // null check covers both. The pointer belongs to values and dies when that vector is cleared.
  template <class T>
  const T* Last() const {
    return values.empty() ? nullptr : dynamic_cast<const T*>(values.back().get());
  }
  std::vector<std::unique_ptr<CAnnProp>> values;
  std::vector<bool> redraws;
};

QPoint Q(CPoint p) { return QPoint(p.x, p.y); }

// The position is the cell number: cell 1 holds 3 and cell 6 holds 28. The tests rely on 2 and 4
// being absent.
constexpr int kThicknesses[] = {1, 3, 6, 10, 15, 21, 28};
// Opacity per cell, in falling order: 214 is cell 1 and 89 is cell 4. The painting test needs this
// order, as it expects each cell to look fainter than the one before.
constexpr int kSteps[] = {255, 214, 170, 130, 89, 51};

// Panels are locals of the test bodies, so they are gone before TearDown destroys the parent
// window, and the notifier they point to outlives them as a fixture member.
class PropertyPanelTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_parent.CreateTopLevel(RECT{0, 0, 700, 500})); }
  void TearDown() override {
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  // Labels and widths are set before CreatePanel, so the child lists are created with them already
  // known. The options carry the starting selection.
  std::unique_ptr<CLinePropertyPanel> MakeLinePanel(CLinePanelOptions options) {
    auto panel = std::make_unique<CLinePropertyPanel>(options, &m_notifier, u"Line Properties"_qs, 36, 50, 7);
    // The 300 matches the width of the rectangle below (310 - 10) and gives the three columns of
    // 100 that the list test expects.
    panel->SetLabelsAndWidths(u"Start:"_qs, u"End:"_qs, u"Line Style:"_qs, u"Line Thickness"_qs, 300, kThicknesses, 7);
    panel->CreatePanel(m_parent, CRect(10, 10, 310, 60), u"linewidth"_qs, 0, 0, 0, false);
    return panel;
  }
  CRecordingWnd m_parent;
  CRecordingNotifier m_notifier;
};

// The panel never gets a window here: cell geometry works from the constructor arguments alone.
TEST_F(PropertyPanelTest, CellFromPointDividesTowardZero) {
  CTransparencyPanel panel(255, &m_notifier, u"Transparency"_qs, 42, 42, kSteps, 6, nullptr);
  // The first cell starts at this edge plus 10 across and plus 15 down. The horizontal metric is
  // used for both directions.
  const int e = GetSystemMetrics(SM_CXEDGE);
  struct Case {
    CPoint point;
    int cell;
  } cases[] = {
      {{e + 10, e + 15}, 0},          {{e + 10 + 41, e + 15 + 41}, 0}, {{e + 10 + 42, e + 15}, 1},
      {{e + 10 + 5 * 42, e + 20}, 5}, {{e + 10 + 6 * 42, e + 20}, -1}, {{e + 10 + 7 * 42, e + 20}, -1},
      {{e + 10, e + 15 + 42}, -1},    {{e + 10 - 30, e + 20}, 0},   // less than a cell left: column 0
      {{e + 10, e + 15 - 30}, 0},     {{e + 10 - 50, e + 20}, -1},  // a whole cell left: none
  };
  // The offset from the first cell is divided by 42 and the fraction dropped: 41 / 42 is 0 and 42
  // / 42 is 1, while -30 / 42 is also 0 and -50 / 42 is -1. A column of 6 or more, or a second
  // row, gives -1 because there are six cells in one row.
  for (const Case& c : cases) EXPECT_EQ(panel.CellFromPoint(c.point), c.cell) << c.point.x << "," << c.point.y;
  CRect first = panel.CellRect(0), sixth = panel.CellRect(5);
  // Right and bottom are exclusive: 10 + 42 = 52 and 15 + 42 = 57. A point at offset 42 therefore
  // belongs to the next cell, in line with the cases above.
  EXPECT_EQ(first, CRect(e + 10, e + 15, e + 52, e + 57));
  EXPECT_EQ(sixth.left, e + 10 + 5 * 42);
}

// A starting width without a cell leaves nothing selected, so the first click is a real change and
// must report exactly once.
TEST_F(PropertyPanelTest, ThicknessCellsSelectWithoutReportingAndReportClicks) {
  CLinePanelOptions options;
  options.thickness = 2;  // not one of the cells
  std::unique_ptr<CLinePropertyPanel> panel = MakeLinePanel(options);
  EXPECT_EQ(panel->GetSelectedCell(), -1);
  // This row of cells starts 21 lower than the one in the transparency panel, which begins at the
  // edge plus 15.
  EXPECT_EQ(panel->CellRect(0).top, GetSystemMetrics(SM_CXEDGE) + 15 + 21);
  QWidget* widget = WidgetOf(*panel);
  ASSERT_NE(widget, nullptr);
  // Cell 1 stands for thickness 3, the value expected in the report.
  Click(widget, Q(panel->CellRect(1).CenterPoint()));
  ASSERT_EQ(m_notifier.values.size(), 1u);
  ASSERT_NE(m_notifier.Last<CLongProp>(), nullptr);
  EXPECT_EQ(m_notifier.Last<CLongProp>()->GetId(), ANNPROP_LINE_WIDTH);
  EXPECT_EQ(m_notifier.Last<CLongProp>()->Value(), 3);
  EXPECT_TRUE(m_notifier.redraws.back());
  // The selected cell again, and a double click on it, report nothing more.
  Click(widget, Q(panel->CellRect(1).CenterPoint()));
  testing_support::DoubleClick(widget, Q(panel->CellRect(1).CenterPoint()));
  EXPECT_EQ(m_notifier.values.size(), 1u);
  // The value 28 is the last of the seven thicknesses, hence cell 6. The next width, 4, matches no
  // cell and leaves cell 6 selected, unlike an unmatched width at construction, which selects
  // none.
  panel->SetWidth(28);
  EXPECT_EQ(panel->GetSelectedCell(), 6);
  panel->SetWidth(4);
  EXPECT_EQ(panel->GetSelectedCell(), 6);
  EXPECT_EQ(m_notifier.values.size(), 1u);
  // Below the cells nothing is picked.
  Click(widget, QPoint(panel->CellRect(0).left + 2, panel->CellRect(0).bottom + 2));
  EXPECT_EQ(m_notifier.values.size(), 1u);
}

// Cap codes 16 to 20 map to entries 0 to 4, so the entry is the code minus 16, while a dash style
// code is the entry number itself. Codes outside these ranges select nothing.
TEST_F(PropertyPanelTest, LineEndAndStyleListsMapCodesToEntries) {
  CLinePanelOptions options;
  options.startCap = 16;
  options.endCap = 20;
  options.dashStyle = 5;  // a group that disagrees
  std::unique_ptr<CLinePropertyPanel> panel = MakeLinePanel(options);
  ASSERT_TRUE(panel->StartList().m_hWnd && panel->EndList().m_hWnd && panel->StyleList().m_hWnd);
  EXPECT_EQ(panel->StartList().GetDlgCtrlID(), 102);
  // Only the low word is compared: it holds the combo box styles, while general window styles such
  // as WS_CHILD sit in the high word.
  EXPECT_EQ(panel->StartList().GetStyle() & 0xFFFF, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  EXPECT_EQ(panel->StartList().GetCount(), 5);
  EXPECT_EQ(panel->StartList().GetCurSel(), 0);
  EXPECT_EQ(panel->EndList().GetCurSel(), 4);
  EXPECT_EQ(panel->StyleList().GetCurSel(), -1);
  // 255 lies outside 16 to 20, so the earlier selection must be cleared and not left standing.
  panel->SetStartCap(255);
  EXPECT_EQ(panel->StartList().GetCurSel(), -1);
  panel->SetDashStyle(3);
  EXPECT_EQ(panel->StyleList().GetCurSel(), 3);
  // Neither the starting values nor the two setters may count as user changes.
  EXPECT_TRUE(m_notifier.values.empty());
  // Three equal columns: start, style, end.
  const int x0 = GetSystemMetrics(SM_CXEDGE) + 10;
  EXPECT_EQ(panel->StartX(), x0);
  EXPECT_EQ(panel->StyleX(), x0 + 100);
  EXPECT_EQ(panel->EndX(), x0 + 200);

  // Each case picks an entry and names the code to be reported: start entry 2 gives 16 + 2 = 18,
  // end entry 0 gives 16, and style entry 4 stays 4.
  struct Case {
    CComboBox* list;
    int entry;
    LONG id;
    LONG value;
  } cases[] = {{&panel->StartList(), 2, ANNPROP_START_CAP, 18},
               {&panel->EndList(), 0, ANNPROP_END_CAP, 16},
               {&panel->StyleList(), 4, ANNPROP_DASH_STYLE, 4}};
  for (const Case& c : cases) {
    // Selecting an entry from code sends no CBN_SELCHANGE to the parent, so the test sends the
    // message that a user's choice would cause.
    c.list->SetCurSel(c.entry);
    ::SendMessageW(*panel, WM_COMMAND, MAKEWPARAM(c.list->GetDlgCtrlID(), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(c.list->m_hWnd));
    ASSERT_FALSE(m_notifier.values.empty());
    const CAnnProp& value = *m_notifier.values.back();
    EXPECT_EQ(value.GetId(), c.id);
    // Dash styles and line caps travel in different property classes. The pointer cast is asserted
    // first, because the reference cast after it would throw on a wrong type.
    if (c.id == ANNPROP_DASH_STYLE) {
      ASSERT_NE(dynamic_cast<const CDashStyleProp*>(&value), nullptr);
      EXPECT_EQ(dynamic_cast<const CDashStyleProp&>(value).Value(), c.value);
    } else {
      ASSERT_NE(dynamic_cast<const CLineCapProp*>(&value), nullptr);
      EXPECT_EQ(dynamic_cast<const CLineCapProp&>(value).Value(), c.value);
    }
  }
  EXPECT_EQ(m_notifier.values.size(), 3u);

  // Hiding the line ends keeps the style list in its column.
  panel->ShowControl(CLinePropertyPanel::kStartList, true);
  // Passing true hides the control. The option showLineEnds is checked once both end lists are
  // hidden.
  panel->ShowControl(CLinePropertyPanel::kEndList, true);
  EXPECT_FALSE(panel->StartList().IsWindowVisible());
  EXPECT_FALSE(panel->EndList().IsWindowVisible());
  EXPECT_FALSE(panel->Options().showLineEnds);
  CRect style;
  panel->StyleList().GetWindowRect(&style);
  // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
  // compared with the panel's own column position.
  panel->ScreenToClient(&style);
  EXPECT_EQ(style.left, x0 + 100);
}

// Selection is tested before the window exists, then a click is reported, and last the cells are
// drawn into a bitmap.
TEST_F(PropertyPanelTest, TransparencyStepsSelectReportAndPaintEllipses) {
  CTransparencyPanel panel(214, &m_notifier, u"Transparency"_qs, 42, 42, kSteps, 6, nullptr);
  EXPECT_EQ(panel.GetSelectedCell(), 1);
  EXPECT_EQ(panel.GetValue(), 214);
  // 100 lies between the steps 130 and 89. It is not rounded to the nearer one: the selection is
  // dropped, and nothing is reported.
  panel.SetValue(100);
  EXPECT_EQ(panel.GetSelectedCell(), -1);
  EXPECT_TRUE(m_notifier.values.empty());
  panel.CreatePanel(m_parent, CRect(10, 10, 300, 60), u"transparency"_qs, 0, 0, 0, false);
  // Cell 4 stands for 89, the opacity expected in the report.
  Click(WidgetOf(panel), Q(panel.CellRect(4).CenterPoint()));
  ASSERT_NE(m_notifier.Last<CLongProp>(), nullptr);
  EXPECT_EQ(m_notifier.Last<CLongProp>()->GetId(), ANNPROP_OPACITY);
  EXPECT_EQ(m_notifier.Last<CLongProp>()->Value(), 89);

  // Each cell shows the ellipses, fainter with each step: the yellow one's centre holds less of
  // its colour against the face behind it.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with it would have no colours to measure.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 60);
  ReleaseDC(nullptr, screen);
  // The original bitmap is kept so that it can be selected back: a bitmap must not be deleted
  // while a DC still holds it.
  HGDIOBJ previous = SelectObject(dc, bitmap);
  std::vector<int> blues;
  for (int i = 0; i < 6; ++i) {
    const CRect cell = panel.CellRect(i);
    panel.DrawCell(dc, cell, false, i);
    // The blue ellipse covers the lower right of the content area.
    const COLORREF pixel = GetPixel(dc, cell.right - 12, cell.bottom - 12);
    // Blue minus red measures how much of the ellipse's colour is left. A neutral grey or white
    // gives 0 and pure blue gives 255, so the result has to fall strictly from cell to cell as the
    // opacity drops.
    blues.push_back(GetBValue(pixel) - GetRValue(pixel));
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  for (int i = 1; i < 6; ++i) EXPECT_LT(blues[i], blues[i - 1]) << i;
  EXPECT_GT(blues[0], 100);
}

// Adds a colour panel with 18 by 18 cells and one array of custom colours that is handed to each
// panel of a test. The array starts out black for every test, since the fixture is built anew each
// time.
class ColourPanelTest : public PropertyPanelTest {
 protected:
  // Flags of 3 give an outline and a fill grid, 1 an outline grid alone and 2 a fill grid alone.
  // As a colour, -1 means no fill and -2 means a group whose colours differ. Cast to COLORREF,
  // both have a high byte that RGB leaves at zero, so they cannot collide with a real colour.
  std::unique_ptr<CColourPanel> MakePanel(DWORD flags, COLORREF outline, COLORREF fill) {
    auto panel = std::make_unique<CColourPanel>(&m_notifier, u"Outline Color"_qs, 18, 18, flags);
    panel->SetColours(outline, u"More..."_qs, u"No Fill"_qs, u"Outline Color"_qs, u"Fill Color"_qs, fill, m_custom);
    panel->CreatePanel(m_parent, CRect(10, 10, 200, 60), u"outline"_qs, 0, 0, 0, false);
    return panel;
  }
  // A move without buttons goes before the click, as with a real pointer, so a panel with two
  // grids sees the pointer arrive over one of them before the button goes down.
  void MoveAndClick(CColourPanel& panel, CPoint at) {
    QWidget* widget = WidgetOf(panel);
    testing_support::SendMouse(widget, QEvent::MouseMove, Q(at), Qt::NoButton, Qt::NoButton);
    Click(widget, Q(at));
  }
  COLORREF m_custom[16] = {};
};

TEST_F(ColourPanelTest, TwoGridsOnlyWithBothColours) {
  std::unique_ptr<CColourPanel> both = MakePanel(3, GetStandardColor(0), static_cast<COLORREF>(-1));
  EXPECT_TRUE(both->HasTwoGrids());
  EXPECT_FALSE(both->GridCellRect(CColourPanel::kFill, CColourPanel::kMoreCell).IsRectEmpty());
  EXPECT_FALSE(both->GridCellRect(CColourPanel::kFill, CColourPanel::kNoFillCell).IsRectEmpty());
  // The cell for no fill exists in the fill grid alone. A cell that does not exist has an empty
  // rectangle.
  EXPECT_TRUE(both->GridCellRect(CColourPanel::kOutline, CColourPanel::kNoFillCell).IsRectEmpty());
  const int e = GetSystemMetrics(SM_CXEDGE);
  // A grid is 8 * 18 = 144 wide and 5 * 18 = 90 high. With an edge of 2, two grids need 2 * 146 +
  // 20 = 312 across and 90 + 4 + 35 = 129 down.
  EXPECT_EQ(both->PanelSize(), CSize(2 * (144 + e) + 20, 90 + 2 * e + 35));
  // The fill grid starts after the left margin of 10, the outline grid's 144 and the gap of 20.
  EXPECT_EQ(both->GridCellRect(CColourPanel::kFill, 0).left, e + 10 + 164);
  CRect window;
  both->GetWindowRect(&window);
  // The panel was created with a rectangle 190 wide and 50 high, so these checks show that it
  // grows to the size it needs and does not keep the one it was given.
  EXPECT_EQ(window.Height(), 90 + 2 * e + 35);
  EXPECT_GE(window.Width(), both->PanelSize().cx);

  std::unique_ptr<CColourPanel> one = MakePanel(1, GetStandardColor(0), static_cast<COLORREF>(-2));
  EXPECT_FALSE(one->HasTwoGrids());
  EXPECT_TRUE(one->GridCellRect(CColourPanel::kFill, CColourPanel::kMoreCell).IsRectEmpty());
  EXPECT_TRUE(one->GridCellRect(CColourPanel::kFill, CColourPanel::kNoFillCell).IsRectEmpty());
  // A single grid drops the gap and the second grid: with an edge of 2 the width is 144 + 4 = 148,
  // and the height is unchanged.
  EXPECT_EQ(one->PanelSize(), CSize(144 + 2 * e, 90 + 2 * e + 35));
}

// Table colours give their index, and negative codes stand for the rest: -3 for no fill, -2 for a
// colour outside the table and -1 for no cell at all. The same colour can give different codes,
// because the answer depends on which cells the panel has.
TEST_F(ColourPanelTest, IndexOfColour) {
  std::unique_ptr<CColourPanel> both = MakePanel(3, 0, 0);
  std::unique_ptr<CColourPanel> one = MakePanel(1, 0, 0);
  CColourPanel noMore(&m_notifier, u"Outline Color"_qs, 18, 18, 1);
  // This panel gets no labels and so has no cell for further colours. Both -1 and the odd colour
  // then end at -1, where the panels with that cell answer -2 for the odd one.
  noMore.SetColours(0, QString(), QString(), QString(), QString(), 0, m_custom);
  const COLORREF odd = RGB(1, 2, 3);  // in no table
  // Guards the premise of the cases below: if the colour were in the table, its index would be
  // returned and the test would prove nothing about other colours.
  ASSERT_EQ(FindStandardColor(odd), -1);
  struct Case {
    CColourPanel* panel;
    COLORREF colour;
    int code;
  } cases[] = {
      {both.get(), static_cast<COLORREF>(-1), -3},
      {one.get(), static_cast<COLORREF>(-1), -2},
      {&noMore, static_cast<COLORREF>(-1), -1},
      {both.get(), static_cast<COLORREF>(-2), -1},
      {both.get(), GetStandardColor(7), 7},
      {both.get(), GetStandardColor(39), 39},
      {both.get(), odd, -2},
      {&noMore, odd, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.panel->IndexOfColour(c.colour), c.code) << std::hex << c.colour;
}

TEST_F(ColourPanelTest, SettersSelectWithoutReporting) {
  std::unique_ptr<CColourPanel> panel = MakePanel(3, static_cast<COLORREF>(-2), static_cast<COLORREF>(-1));
  EXPECT_EQ(panel->PointedCell(CColourPanel::kOutline), -1);  // a group of differing colours
  EXPECT_EQ(panel->PointedCell(CColourPanel::kFill), -3);
  // The colour is not in the table, so the outline moves from no cell to -2.
  panel->SetOutlineColor(RGB(1, 2, 3));
  EXPECT_EQ(panel->PointedCell(CColourPanel::kOutline), -2);
  // Outside the table the grid shows the shared custom colour.
  EXPECT_EQ(panel->CurrentColour(CColourPanel::kOutline), panel->CustomColour());
  panel->SetFillColor(GetStandardColor(5));
  EXPECT_EQ(panel->PointedCell(CColourPanel::kFill), 5);
  panel->SetOutlineColor(static_cast<COLORREF>(-2));
  EXPECT_EQ(panel->PointedCell(CColourPanel::kOutline), -1);
  // After the return to differing colours, the current colour must map to -1 again. Had the custom
  // colour stayed current, the answer would be -2.
  EXPECT_EQ(panel->IndexOfColour(panel->CurrentColour(CColourPanel::kOutline)), -1);
  EXPECT_TRUE(m_notifier.values.empty());
}

TEST_F(ColourPanelTest, ClicksReportTheGridsColour) {
  std::unique_ptr<CColourPanel> panel = MakePanel(3, GetStandardColor(0), GetStandardColor(0));
  struct Case {
    int grid;
    int code;
    LONG id;
    LONG colour;
  } cases[] = {
      {CColourPanel::kOutline, 12, ANNPROP_COLOR, static_cast<LONG>(GetStandardColor(12))},
      {CColourPanel::kFill, 30, ANNPROP_FILL_COLOR, static_cast<LONG>(GetStandardColor(30))},
      {CColourPanel::kFill, CColourPanel::kNoFillCell, ANNPROP_FILL_COLOR, -1},
  };
  for (const Case& c : cases) {
    // Emptying the record first makes the count of one below belong to this click alone.
    m_notifier.values.clear();
    MoveAndClick(*panel, panel->GridCellRect(c.grid, c.code).CenterPoint());
    ASSERT_EQ(m_notifier.values.size(), 1u) << c.code;
    const auto* value = m_notifier.Last<CColorProp>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetId(), c.id);
    // No fill is reported as -1, the same code that the setters take.
    EXPECT_EQ(value->Value(), c.colour);
    EXPECT_EQ(panel->ActiveGrid(), c.grid);
  }
  // Outside the grids and cells nothing is reported.
  m_notifier.values.clear();
  // The point lies in the margin, left of and above the first cell.
  MoveAndClick(*panel, CPoint(2, 2));
  EXPECT_TRUE(m_notifier.values.empty());

  // A fill-only object has one grid, which reports the fill colour.
  std::unique_ptr<CColourPanel> fillOnly = MakePanel(2, GetStandardColor(0), GetStandardColor(0));
  // A lone grid is addressed as kOutline even when it stands for the fill. Only the reported id
  // tells the two apart.
  MoveAndClick(*fillOnly, fillOnly->GridCellRect(CColourPanel::kOutline, 3).CenterPoint());
  ASSERT_NE(m_notifier.Last<CColorProp>(), nullptr);
  EXPECT_EQ(m_notifier.Last<CColorProp>()->GetId(), ANNPROP_FILL_COLOR);
}

TEST_F(ColourPanelTest, MoreOpensTheChooserAndCancelChangesNothing) {
  std::unique_ptr<CColourPanel> panel = MakePanel(3, GetStandardColor(0), GetStandardColor(1));
  platform::ui::CUiScript script;
  // The answers are used in order: the first chooser returns a colour and the second is cancelled.
  // The script has to be in place before the click that opens a chooser.
  script.Color(RGB(1, 2, 3)).Color(std::nullopt);
  MoveAndClick(*panel, panel->GridCellRect(CColourPanel::kFill, CColourPanel::kMoreCell).CenterPoint());
  ASSERT_EQ(m_notifier.values.size(), 1u);
  EXPECT_EQ(m_notifier.Last<CColorProp>()->GetId(), ANNPROP_FILL_COLOR);
  EXPECT_EQ(m_notifier.Last<CColorProp>()->Value(), static_cast<LONG>(RGB(1, 2, 3)));
  // The chosen colour also becomes the custom colour that the panel shows for values outside the
  // table.
  EXPECT_EQ(panel->CustomColour(), RGB(1, 2, 3));
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].kind, platform::ui::CUiRequest::Kind::Color);

  MoveAndClick(*panel, panel->GridCellRect(CColourPanel::kOutline, CColourPanel::kMoreCell).CenterPoint());
  // The count is still 1 after the cancelled chooser, and the outline keeps the colour it was
  // created with.
  EXPECT_EQ(m_notifier.values.size(), 1u);
  EXPECT_EQ(panel->CurrentColour(CColourPanel::kOutline), GetStandardColor(0));
}

class TextPanelTest : public PropertyPanelTest {
 protected:
  // A bold, red font. The mask says which members count: a member whose bit is missing is treated
  // as undecided, whatever value it holds.
  static CFontInfo Font(float size, DWORD mask = FONTINFO_MASK_ALL) {
    CFontInfo font(u"Liberation Sans"_qs, 0, size, true, false, false, RGB(255, 0, 0));
    font.mask = mask;
    return font;
  }
  std::unique_ptr<CTextPropertyPanel> MakePanel(const CFontInfo& font) {
    auto panel = std::make_unique<CTextPropertyPanel>(font, 1.0f, &m_notifier, u"Font"_qs);
    panel->SetLabels(u"Font Name:"_qs, u"Font Size:"_qs, u"Underline"_qs, u"Bold"_qs, u"Italic"_qs, u"Font Style"_qs,
                     330);
    panel->CreatePanel(m_parent, CRect(10, 10, 340, 60), u"transparency"_qs, 0, 0, 0, false);
    return panel;
  }
  // Sends what the control itself would send to its parent: its id in the low word, the
  // notification code in the high word and its handle in lParam. Changing a control from code does
  // not notify the parent, so the tests do it this way.
  void Command(CTextPropertyPanel& panel, CWnd& control, WORD code) {
    ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(control.GetDlgCtrlID(), code),
                   reinterpret_cast<LPARAM>(control.m_hWnd));
  }
  // Does not check for null, so call it only once a font has been reported. The reference points
  // into the newest record; fetch it again after each change.
  const CFontInfo& Reported() const { return m_notifier.Last<CFontInfoProp>()->Value(); }
};

TEST_F(TextPanelTest, ControlsAndTheirPlaces) {
  std::unique_ptr<CTextPropertyPanel> panel = MakePanel(Font(12));
  const int e = GetSystemMetrics(SM_CXEDGE);
  CRect window;
  panel->GetWindowRect(&window);
  // With an edge of 2 this is 4 + 15 + 95 = 114, more than the 50 requested at creation.
  EXPECT_EQ(window.Height(), 2 * e + 15 + 95);
  struct Case {
    CWnd* control;
    UINT id;
    DWORD style;
    int left, top;
  } cases[] = {
      {&panel->FaceList(), 105, 0x50200303, 10, 42},
      {&panel->SizeList(), 106, 0x50200203, 10 + 198, 42},
      {&panel->BoldBox(), 107, WS_CHILD | WS_VISIBLE | BS_3STATE, 20, 85},
      {&panel->StyleGroup(), 110, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 72},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.control->m_hWnd) << c.id;
    EXPECT_EQ(static_cast<UINT>(c.control->GetDlgCtrlID()), c.id);
    // The tab stop bit is masked out, so a control may or may not have it without failing here.
    EXPECT_EQ(c.control->GetStyle() & ~WS_TABSTOP, c.style) << c.id;
    CRect r;
    c.control->GetWindowRect(&r);
    panel->ScreenToClient(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(c.left, c.top)) << c.id;
  }
  EXPECT_EQ(panel->SizeList().GetCount(), 16);
  // The faces depend on the fonts installed on the machine, so only a list that is not empty can
  // be expected.
  EXPECT_GT(panel->FaceList().GetCount(), 0);
}

// The size is cut to a whole number and matched as the beginning of an entry: 12.7 becomes "12",
// 13 finds nothing and 7 finds "72". One panel serves all cases, so each also shows that the
// previous selection does not linger.
TEST_F(TextPanelTest, RefreshSelectsByPrefixAndFollowsTheMask) {
  std::unique_ptr<CTextPropertyPanel> panel = MakePanel(Font(12));
  struct Case {
    float size;
    DWORD mask;
    QString sizeShown;  // empty: no entry
    bool boldTicked;
  } cases[] = {
      {13, FONTINFO_MASK_ALL, QString(), true},
      {72, FONTINFO_MASK_ALL, u"72"_qs, true},
      {7, FONTINFO_MASK_ALL, u"72"_qs, true},  // the first entry that begins with "7"
      {12.7f, FONTINFO_MASK_ALL, u"12"_qs, true},
      {12, FONTINFO_MASK_ALL & ~CTextPropertyPanel::kMaskSize, QString(), true},
      {12, FONTINFO_MASK_ALL & ~CTextPropertyPanel::kMaskBold, u"12"_qs, false},
  };
  for (const Case& c : cases) {
    panel->SetFont(Font(c.size, c.mask));
    const int entry = panel->SizeList().GetCurSel();
    // A negative entry means no selection and is turned into an empty text here, as there is no
    // list text to ask for.
    EXPECT_EQ(entry < 0 ? QString() : panel->SizeList().GetLBText(entry), c.sizeShown) << c.size;
    EXPECT_EQ(panel->BoldBox().GetCheck(), c.boldTicked ? BST_CHECKED : BST_UNCHECKED) << c.size;
    // Taking a font drops the colour and the two further style members.
    EXPECT_EQ(panel->Font().mask & (CTextPropertyPanel::kMaskColor | 0x30000u), 0u);
  }
  EXPECT_TRUE(m_notifier.values.empty());

  // A face that begins several faces selects the first of them in sorted order.
  CFontInfo prefix = Font(12);
  prefix.faceName = u"Liberation"_qs;
  panel->SetFont(prefix);
  // Starting at -1 searches from the top of the list, which makes this the first match. The
  // assertion after it stops the test on a machine without such a face.
  const int first = panel->FaceList().FindString(-1, u"Liberation"_qs);
  ASSERT_GE(first, 0);
  EXPECT_EQ(panel->FaceList().GetCurSel(), first);
  EXPECT_TRUE(panel->FaceList().GetLBText(first).startsWith(u"Liberation"_qs));
  prefix.faceName = u"No Such Face"_qs;
  panel->SetFont(prefix);
  EXPECT_EQ(panel->FaceList().GetCurSel(), -1);
  // The list shows no selection for an unknown face, yet the name stays in the panel's font.
  EXPECT_EQ(panel->Font().faceName, u"No Such Face"_qs);
}

TEST_F(TextPanelTest, ChangesReportTheWholeFont) {
  std::unique_ptr<CTextPropertyPanel> panel = MakePanel(Font(24, FONTINFO_MASK_ALL & ~CTextPropertyPanel::kMaskBold));
  // The font itself is bold, but its bold bit is missing, so the box starts out clear.
  EXPECT_EQ(panel->BoldBox().GetCheck(), BST_UNCHECKED);
  // A real click on the box ticks it and reports bold with its bit.
  Click(WidgetOf(panel->BoldBox()), QPoint(5, 5));
  ASSERT_EQ(m_notifier.values.size(), 1u);
  // A BS_3STATE box does not change by itself when clicked, so the tick shows that the panel set
  // it in answer to the click.
  EXPECT_EQ(panel->BoldBox().GetCheck(), BST_CHECKED);
  EXPECT_TRUE(Reported().mask & CTextPropertyPanel::kMaskBold);
  EXPECT_EQ(Reported().bold, 1);
  EXPECT_EQ(m_notifier.values.back()->GetId(), ANNPROP_FONT_INFO);
  // Clicking the ticked box clears it and reports the style off.
  Click(WidgetOf(panel->BoldBox()), QPoint(5, 5));
  ASSERT_EQ(m_notifier.values.size(), 2u);
  EXPECT_EQ(panel->BoldBox().GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(Reported().bold, 0);
  // An indeterminate box becomes ticked.
  panel->ItalicBox().SetCheck(BST_INDETERMINATE);
  Command(*panel, panel->ItalicBox(), BN_CLICKED);
  EXPECT_EQ(panel->ItalicBox().GetCheck(), BST_CHECKED);
  EXPECT_EQ(Reported().italic, 1);

  // Choosing a face keeps the size and the styles.
  const int face =
      panel->FaceList().FindString(-1, u"DejaVu"_qs) >= 0 ? panel->FaceList().FindString(-1, u"DejaVu"_qs) : 0;
  // When no DejaVu face is installed, entry 0 is used. The check below compares with the text of
  // the chosen entry and so holds in both cases.
  panel->FaceList().SetCurSel(face);
  Command(*panel, panel->FaceList(), CBN_SELCHANGE);
  EXPECT_EQ(Reported().faceName, panel->FaceList().GetLBText(face));
  // 24 comes from the starting font and italic from the step above: a report carries the panel's
  // whole current font, not just the member that changed.
  EXPECT_EQ(Reported().size, 24.0f);
  EXPECT_EQ(Reported().italic, 1);
  EXPECT_EQ(Reported().mask & (CTextPropertyPanel::kMaskFace | CTextPropertyPanel::kMaskCharSet),
            CTextPropertyPanel::kMaskFace | CTextPropertyPanel::kMaskCharSet);
  // The starting mask included the colour, but the panel drops that bit and its reports leave the
  // colour undecided.
  EXPECT_EQ(Reported().mask & CTextPropertyPanel::kMaskColor, 0u);

  panel->SizeList().SetCurSel(panel->SizeList().FindString(-1, u"36"_qs));
  Command(*panel, panel->SizeList(), CBN_SELCHANGE);
  EXPECT_EQ(Reported().size, 36.0f);
  const size_t reports = m_notifier.values.size();
  // Other notifications report nothing.
  Command(*panel, panel->SizeList(), CBN_DROPDOWN);
  Command(*panel, panel->StyleGroup(), BN_CLICKED);
  EXPECT_EQ(m_notifier.values.size(), reports);
}

}  // namespace
