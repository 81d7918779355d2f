// The colour panel: layout, painting through the shared colour swatches, mouse and chooser.
#include "dialogs/colour_panel.h"

#include <algorithm>

#include "annotations/annotation_props.h"
#include "core/win/standard_colors.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/resources.h"

namespace {

// Offers the standard colours in one or two grids and reports the user's choice to the notifier.
// SetColours supplies colours, texts and the row count, so it has to run before CreatePanel, which
// measures everything in Layout. Mouse moves record the active grid and its pointed cell code; a
// button press turns that code into a colour, stores it in m_current and lets OnCellSelected
// report it. The setters change the same state silently. Painting and invalidation both find their
// cells through GridCellRect.
constexpr int kColumns = 8;
// CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR.
constexpr DWORD kChooserFlags = 259;

// (face x 207 + highlight x 48) / 256 per channel: the pointed cell's background.
COLORREF Blend(COLORREF face, COLORREF highlight) {
  // The weights add up to 255, so the result fits a BYTE and comes out a little dark: 255 with 255
  // gives 65025 / 256 = 254, and face 240 with highlight 120 gives 55440 / 256 = 216.
  const auto mix = [](int f, int h) { return static_cast<BYTE>((f * 207 + h * 48) / 256); };
  return RGB(mix(GetRValue(face), GetRValue(highlight)), mix(GetGValue(face), GetGValue(highlight)),
             mix(GetBValue(face), GetBValue(highlight)));
}

}  // namespace

CColourPanel::CColourPanel(IChangeNotifier* notifier, const QString& title, int cellWidth, int cellHeight,
                           DWORD colourFlags)
    : CPropertyPanel(notifier, title, cellWidth, cellHeight, 0), m_flags(colourFlags) {
  m_customPaint = true;
}

// The window goes first, while this class's overrides still apply to messages sent during its
// destruction. Only the underlined font is deleted here, because SetColours created it.
CColourPanel::~CColourPanel() {
  if (m_hWnd) DestroyWindow();
  if (m_underlined) DeleteObject(m_underlined);
}

// Resets both grids to the given colours. The texts are stored before IndexOfColour runs, since
// that method reads m_moreText to decide whether a colour outside the table has a cell to show it.
void CColourPanel::SetColours(COLORREF outline, const QString& moreText, const QString& noFillText,
                              const QString& outlineTitle, const QString& fillTitle, COLORREF fill,
                              COLORREF* customColours) {
  m_cellCount = GetStandardColorCount();
  m_columns = kColumns;
  // 40 colours in 8 columns give 5 rows. The division drops a remainder, so the colour count has
  // to be a multiple of 8 for the grid to hold the whole table.
  m_rows = m_cellCount / kColumns;
  m_moreText = moreText;
  m_noFillText = noFillText;
  m_outlineTitle = outlineTitle;
  m_fillTitle = fillTitle;
  m_customColours = customColours;
  m_custom = outline;
  m_current[kOutline] = outline;
  m_current[kFill] = fill;
  m_pointed[kOutline] = IndexOfColour(outline);
  m_pointed[kFill] = IndexOfColour(fill);

  // Created on the first call only; later calls keep the handle.
  if (!m_underlined) {
    NONCLIENTMETRICSW metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0);
    LOGFONTW underlined = metrics.lfMessageFont;
    underlined.lfUnderline = TRUE;
    m_underlined = CreateFontIndirectW(&underlined);
  }
  m_highlight = GetSysColor(COLOR_HIGHLIGHT);
  m_highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_buttonText = GetSysColor(COLOR_BTNTEXT);
  m_buttonFace = GetSysColor(COLOR_BTNFACE);
  m_blend = Blend(m_buttonFace, m_highlight);
}

// The order of the tests matters, because the special values must not reach the table search. With
// two grids -1 becomes the No Fill cell; with one grid it skips the search and ends at "More...",
// or at no cell when that text is empty, as does a colour the table lacks.
int CColourPanel::IndexOfColour(COLORREF colour) const {
  const LONG value = static_cast<LONG>(colour);
  if (value == -1 && HasTwoGrids()) return kNoFillCell;
  if (value == -2) return kNoCell;
  const int index = value == -1 ? -1 : FindStandardColor(colour);
  if (index >= 0) return index;
  return m_moreText.isEmpty() ? kNoCell : kMoreCell;
}

// Reverses IndexOfColour, except that any custom colour comes back as the shared m_custom. Callers
// must keep kNoCell out, since it would be passed on as a table index; SetGridColour and
// OnLButtonDown both test for it first.
COLORREF CColourPanel::ColourOfCell(int code) const {
  if (code == kNoFillCell) return static_cast<COLORREF>(-1);
  if (code == kMoreCell) return m_custom;
  return GetStandardColor(code);
}

void CColourPanel::Layout(HDC dc) {
  const int e = m_edge;
  const int gw = kColumns * m_cellWidth, gh = m_rows * m_cellHeight;
  m_grid[kOutline] = CRect(e + 10, e + 15, e + 10 + gw, e + 15 + gh);
  m_title[kOutline] = CRect(m_grid[kOutline].left - 10, 0, m_grid[kOutline].right - 5, 20);
  m_more[kOutline] = CRect(m_grid[kOutline].right - 60, m_grid[kOutline].bottom + 1, m_grid[kOutline].right,
                           m_grid[kOutline].bottom + 20);
  if (HasTwoGrids()) {
    m_grid[kFill] = m_grid[kOutline];
    // The fill grid is the outline grid moved right by its width plus a 20 pixel gap, where
    // PaintAll draws the divider. With 18 pixel cells the shift is 144 + 20 = 164.
    m_grid[kFill].OffsetRect(gw + 20, 0);
    const CRect& g = m_grid[kFill];
    m_title[kFill] = CRect(g.left - 10, 0, g.right - 15, 20);
    m_more[kFill] = CRect(g.right - 60, g.bottom + 1, g.right, g.bottom + 20);
    // The device context serves only to measure the No Fill text in the panel's font; the previous
    // font is put back afterwards.
    CDC cdc(dc);
    const HGDIOBJ previous = cdc.SelectObject(m_font);
    const int textWidth = cdc.GetTextExtent(m_noFillText).cx;
    cdc.SelectObject(previous);
    // The cell is as wide as its text plus 10, but stops 5 pixels short of "More...", which starts
    // at g.right - 60. In a 144 pixel grid a text of 40 gives a width of 50, and one of 100 is cut
    // to 79.
    m_noFill = CRect(g.left, g.bottom + 1, std::min(g.right - 65, g.left + textWidth + 10), g.bottom + 20);
    m_size = CSize(2 * (gw + e) + 20, gh + 2 * e + 35);
  } else {
    // Empty rectangles keep cells of the absent grid from being hit or repainted.
    m_grid[kFill] = m_title[kFill] = m_more[kFill] = m_noFill = CRect();
    m_size = CSize(gw + 2 * e, gh + 2 * e + 35);
  }
}

int CColourPanel::CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int,
                              bool) {
  m_customPaint = true;
  // The panel has no window yet, so the text is measured on the screen's device context.
  HDC screen = GetDC(nullptr);
  Layout(screen);
  ReleaseDC(nullptr, screen);
  CRect place(rect);
  // The caller's width is a minimum that grows to fit the grids, while the caller's height is
  // replaced by the computed one.
  place.right = std::max<LONG>(place.right, place.left + m_size.cx);
  place.bottom = place.top + m_size.cy;
  return CPropertyPanel::CreatePanel(parent, place, text, style, exStyle, 0, true);
}

// Gives an empty rectangle for codes the grid lacks, kNoCell included, which InvalidateCell relies
// on. Code 10 lies in column 10 % 8 = 2 and row 10 / 8 = 1, so with 18 pixel cells it starts 36
// right of and 18 below the grid's corner.
CRect CColourPanel::GridCellRect(int grid, int code) const {
  if (grid == kFill && !HasTwoGrids()) return CRect();
  if (code == kMoreCell) return m_more[grid];
  if (code == kNoFillCell) return grid == kFill ? m_noFill : CRect();
  if (code < 0 || code >= m_cellCount) return CRect();
  const CRect& g = m_grid[grid];
  const int left = g.left + (code % kColumns) * m_cellWidth, top = g.top + (code / kColumns) * m_cellHeight;
  return CRect(left, top, left + m_cellWidth, top + m_cellHeight);
}

void CColourPanel::DrawGridCell(HDC dc, int grid, int code) {
  ColorSwatchParams params;
  params.text2 = m_moreText;
  params.text3 = m_noFillText;
  params.selectedFill = m_highlight;
  params.selectedText = m_highlightText;
  params.hotFill = m_blend;
  params.text = m_buttonText;
  params.background = m_buttonFace;
  params.frame = m_highlight;
  params.font = m_font;
  params.font2 = m_underlined;
  // The selected cell is worked out from the current colour at each paint, not stored, so it
  // cannot drift from m_current.
  DrawColorSwatch(dc, GridCellRect(grid, code), code, m_pointed[grid], IndexOfColour(m_current[grid]), params);
}

void CColourPanel::PaintAll(HDC dc) {
  CDC cdc(dc);
  CRect client;
  GetClientRect(&client);
  cdc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  cdc.SetBkMode(TRANSPARENT);
  cdc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  // PaintTitle's result places the separator that fills the rest of the title row when there is
  // only one grid.
  const int end = PaintTitle(dc, m_outlineTitle, m_title[kOutline]);
  if (HasTwoGrids())
    PaintTitle(dc, m_fillTitle, m_title[kFill]);
  else
    PaintSeparator(dc, end + 5, kTitleHeight / 2);
  if (HasTwoGrids()) DrawGridCell(dc, kFill, kNoFillCell);
  for (int i = 0; i < m_cellCount; ++i) DrawGridCell(dc, kOutline, i);
  if (HasTwoGrids())
    for (int i = 0; i < m_cellCount; ++i) DrawGridCell(dc, kFill, i);
  DrawGridCell(dc, kOutline, kMoreCell);
  if (HasTwoGrids()) {
    DrawGridCell(dc, kFill, kMoreCell);
    // The divider runs down the middle of the gap, 10 pixels right of the outline grid. A shadow
    // line with a light line beside it looks engraved.
    const int x = (m_grid[kOutline].right + m_grid[kFill].left) / 2;
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    const HGDIOBJ previous = cdc.SelectObject(shadow);
    cdc.MoveTo(x, 20);
    cdc.LineTo(x, client.bottom - 5);
    cdc.SelectObject(light);
    cdc.MoveTo(x + 1, 20);
    cdc.LineTo(x + 1, client.bottom - 5);
    // The pens are destroyed at the end of this block, and GDI does not delete a pen that is still
    // selected, so the old one goes back first.
    cdc.SelectObject(previous);
  }
}

// Does nothing before the window exists, so colours may be set earlier.
void CColourPanel::InvalidateCell(int grid, int code) {
  if (!m_hWnd) return;
  const CRect cell = GridCellRect(grid, code);
  if (!cell.IsRectEmpty()) InvalidateRect(&cell, FALSE);
}

void CColourPanel::SetGridColour(int grid, COLORREF colour) {
  // The old cell has to be found before m_current changes, otherwise its selection mark would stay
  // on screen.
  InvalidateCell(grid, IndexOfColour(m_current[grid]));
  m_pointed[grid] = IndexOfColour(colour);
  // A colour outside the table shows as the shared custom colour of "More...".
  m_current[grid] = m_pointed[grid] == kNoCell ? colour : ColourOfCell(m_pointed[grid]);
  InvalidateCell(grid, m_pointed[grid]);
}

void CColourPanel::SetOutlineColor(COLORREF colour) { SetGridColour(kOutline, colour); }

void CColourPanel::SetFillColor(COLORREF colour) {
  if (HasTwoGrids()) SetGridColour(kFill, colour);
}

int CColourPanel::CellAt(int grid, CPoint point) const {
  const CRect& g = m_grid[grid];
  if (g.IsRectEmpty() || !g.PtInRect(point)) return kNoCell;
  // Inverse of GridCellRect: with 18 pixel cells, a point 40 right and 20 down gives 40 / 18 + 20
  // / 18 * 8 = 2 + 8 = 10.
  const int index = (point.x - g.left) / m_cellWidth + (point.y - g.top) / m_cellHeight * kColumns;
  return index < m_cellCount ? index : kNoCell;
}

void CColourPanel::OnMouseMove(UINT flags, CPoint point) {
  const bool overMore = m_more[kOutline].PtInRect(point) || (HasTwoGrids() && m_more[kFill].PtInRect(point));
  ::SetCursor(LoadCursorW(nullptr, overMore ? IDC_HAND : IDC_ARROW));
  const auto point_at = [this](int grid, int code) {
    m_active = grid;
    m_pointed[grid] = code;
  };
  if (m_more[kOutline].PtInRect(point)) {
    point_at(kOutline, kMoreCell);
  } else if (HasTwoGrids() && m_more[kFill].PtInRect(point)) {
    point_at(kFill, kMoreCell);
  } else if (HasTwoGrids() && m_noFill.PtInRect(point)) {
    point_at(kFill, kNoFillCell);
  } else if (const int outline = CellAt(kOutline, point); outline != kNoCell) {
    point_at(kOutline, outline);
  } else if (const int fill = HasTwoGrids() ? CellAt(kFill, point) : kNoCell; fill != kNoCell) {
    point_at(kFill, fill);
  } else {
    // Off the cells both grids lose their pointed cell, so a click there does nothing. Moving from
    // one grid straight into the other leaves the first grid's code in place.
    m_pointed[kOutline] = m_pointed[kFill] = kNoCell;
    m_active = kOutline;
  }
  CWnd::OnMouseMove(flags, point);
}

// Uses the cell recorded by the last mouse move or setter, not the click position.
void CColourPanel::OnLButtonDown(UINT, CPoint) {
  const int code = m_pointed[m_active];
  if (code == kNoCell) return;
  if (code == kMoreCell) {
    CHOOSECOLORW chooser;
    chooser.lStructSize = 36;
    chooser.hwndOwner = m_hWnd;
    chooser.rgbResult = m_current[m_active];
    chooser.lpCustColors = m_customColours;
    chooser.Flags = kChooserFlags;
    // Leaves before m_custom is written, so a cancelled chooser neither changes nor reports a
    // colour.
    if (!ChooseColorW(&chooser)) return;
    // Must precede ColourOfCell below, which returns m_custom for "More...".
    m_custom = chooser.rgbResult;
  }
  InvalidateCell(m_active, IndexOfColour(m_current[m_active]));
  m_current[m_active] = ColourOfCell(code);
  InvalidateCell(m_active, code);
  OnCellSelected(code);
}

void CColourPanel::OnCellSelected(int) {
  // A single grid uses the kOutline slot even when it edits the fill, so the flag is tested as
  // well: flags 2 report the fill colour, flags 3 with the outline grid active report the outline
  // colour.
  const bool fill = !(m_flags & kHasOutline) || m_active == kFill;
  if (m_notifier)
    m_notifier->OnChange(CColorProp(fill ? ANNPROP_FILL_COLOR : ANNPROP_COLOR, static_cast<LONG>(m_current[m_active])),
                         true);
}
