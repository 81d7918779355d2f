/*
 * Runs a modal popup of standard colours, as one grid or as a line grid and a fill grid side by
 * side, with an optional no-fill cell and a cell leading to the system colour chooser.
 * Construction prepares metrics, colours, fonts and palette; OnInitDialog then computes the
 * rectangles, which painting and hit testing share, and captures the mouse. Mouse moves set the
 * hovered cell and with it the result colour. Releasing the button ends the dialog with that
 * result, opens the chooser, or cancels when outside.
 */
#include "dialogs/color_popup.h"

#include <algorithm>
#include <vector>

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/win/standard_colors.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kMaxColors = 100;

// The popup's template: a visible bordered popup without controls, placed for real at
// initialisation.
platform::ui::CDialogTemplate PopupTemplate(DWORD exStyle) {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_BORDER;
  t.exStyle = exStyle;
  t.x = 50;
  t.y = 50;
  t.cx = 4000;
  t.cy = 400;
  return t;
}

// Per channel (207 x a + 48 x b) / 256.
COLORREF Mix(COLORREF a, COLORREF b) {
  // The weights add up to 255, not 256, so the sum cannot overflow a byte and results come out
  // slightly dark: 255 with 255 gives 65025 / 256 = 254, and 240 with 0 gives 194.
  auto channel = [](BYTE x, BYTE y) { return static_cast<BYTE>((207 * x + 48 * y) / 256); };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

// Moves the rectangle up and left by what sticks out below or right of the monitor holding its
// top-left corner.
void KeepOnMonitor(CRect& r) {
  MONITORINFO info;
  if (!GetMonitorInfoW(MonitorFromPoint(r.TopLeft(), MONITOR_DEFAULTTONEAREST), &info)) return;
  // The offset is negative: a bottom of 1100 on a monitor ending at 1080 moves the popup up by 20.
  if (r.bottom > info.rcMonitor.bottom) r.OffsetRect(0, info.rcMonitor.bottom - r.bottom);
  if (r.right > info.rcMonitor.right) r.OffsetRect(info.rcMonitor.right - r.right, 0);
}

}  // namespace

CColorPopup::CColorPopup(CWnd* parent, CWnd* owner, int anchorX, int anchorY, COLORREF initialColor,
                         COLORREF* customColors, bool noFillOffered, const CColorPopupTexts& texts, bool opensUpward)
    : CDialog(PopupTemplate(0), parent), m_initialLine(initialColor), m_initialFill(initialColor) {
  Initialise(parent, owner, anchorX, anchorY, customColors, noFillOffered, texts, opensUpward);
}

// The two-grid form keeps separate initial colours for line and fill, while the one-grid form
// stores its single colour in both.
CColorPopup::CColorPopup(CWnd* parent, CWnd* owner, int anchorX, int anchorY, COLORREF initialLineColor,
                         COLORREF initialFillColor, COLORREF* customColors, bool noFillOffered,
                         const CColorPopupTexts& texts, bool opensUpward)
    : CDialog(PopupTemplate(0), parent),
      m_double(true),
      m_initialLine(initialLineColor),
      m_initialFill(initialFillColor) {
  Initialise(parent, owner, anchorX, anchorY, customColors, noFillOffered, texts, opensUpward);
}

CColorPopup::~CColorPopup() {
  // The palette is a raw handle created in Initialise, so it is deleted here by hand.
  if (m_palette) DeleteObject(m_palette);
}

void CColorPopup::Initialise(CWnd*, CWnd* owner, int anchorX, int anchorY, COLORREF* customColors, bool noFillOffered,
                             const CColorPopupTexts& texts, bool opensUpward) {
  m_colorCount = std::min(GetStandardColorCount(), kMaxColors);
  m_owner = owner;
  // Only the pointer is kept. The array stays the caller's, must outlive the popup, and is handed
  // to the colour chooser as its custom colours.
  m_customColors = customColors;
  m_noFillOffered = noFillOffered;
  m_texts = texts;
  m_opensUpward = opensUpward;
  m_anchor = CPoint(anchorX, anchorY);
  m_resultColor = m_initialLine;
  m_rows = m_colorCount / m_columns;
  m_margin = GetSystemMetrics(SM_CXEDGE) + 2;
  // An edge of 2 gives a margin of 4 and 2 * 4 + 7 = 15, so the minimum of 18 wins; an edge of 4
  // gives a margin of 6 and a cell of 19.
  m_cellSize = std::max(18, 2 * m_margin + 7);
  m_highlight = GetSysColor(COLOR_HIGHLIGHT);
  m_highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_buttonText = GetSysColor(COLOR_BTNTEXT);
  m_buttonFace = GetSysColor(COLOR_BTNFACE);
  m_selectionFill = Mix(m_buttonFace, m_highlight);

  NONCLIENTMETRICSW metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  m_font.CreateFontIndirect(&metrics.lfMessageFont);
  LOGFONTW underlined = metrics.lfMessageFont;
  underlined.lfUnderline = TRUE;
  m_underlinedFont.CreateFontIndirect(&underlined);

  // LOGPALETTE already contains one entry, so the buffer has room for one more than is filled.
  std::vector<BYTE> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(m_colorCount));
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(m_colorCount);
  for (int i = 0; i < m_colorCount; ++i) {
    const COLORREF c = GetStandardColor(i);
    palette->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  m_palette = CreatePalette(palette);
}

// Finds the cell to mark as selected for a colour. A colour outside the shown standard ones marks
// the "more" cell, or nothing when that cell has no text. kNoColor has a cell of its own only
// while no fill is offered.
int CColorPopup::ColorIndex(COLORREF color) const {
  if (color == kNoColor && m_noFillOffered) return kNoFillCell;
  const int index = FindStandardColor(color);
  if (index >= 0 && index < m_colorCount) return index;
  return m_texts.moreText.isEmpty() ? kNone : kMoreCell;
}

void CColorPopup::Layout() {
  const int gridWidth = m_cellSize * m_columns, gridHeight = m_cellSize * m_rows;
  // The 28 pixels are 4 on the left, 20 between the grids and 4 on the right. With 8 columns of 18
  // the grids span 4 to 148 and 168 to 312, in a width of 316.
  const int width = m_double ? 2 * gridWidth + 28 : gridWidth + 2 * m_margin;
  int height = 2 * m_margin + gridHeight + 25;
  if (m_noFillOffered) height += 20;
  // When opening upward the anchor marks the popup's bottom edge instead of its top.
  const int top = m_opensUpward ? m_anchor.y - height : m_anchor.y;
  m_windowRect = CRect(m_anchor.x, top, m_anchor.x + width, top + height);
  KeepOnMonitor(m_windowRect);

  if (m_double) {
    m_firstGrid = CRect(4, m_margin + 20, gridWidth + 4, gridHeight + m_margin + 20);
    m_fillGrid = m_firstGrid;
    m_fillGrid.OffsetRect(gridWidth + 20, 0);
    m_lineHeader = CRect(4, 5, m_firstGrid.right - 5, 20);
    m_fillHeader = CRect(m_fillGrid.left, 5, m_fillGrid.right - 5, 20);
    m_fillMore = CRect(m_fillGrid.right - 60, m_fillGrid.bottom + 1, m_fillGrid.right, m_fillGrid.bottom + 20);
  } else {
    m_firstGrid = CRect(m_margin, m_margin, gridWidth + m_margin, gridHeight + m_margin);
    m_fillGrid = m_lineHeader = m_fillHeader = m_fillMore = CRect();
  }
  m_firstMore = CRect(m_firstGrid.right - 60, m_firstGrid.bottom + 1, m_firstGrid.right, m_firstGrid.bottom + 20);
  // With two grids the no-fill cell belongs to the fill grid. It sits below that grid and ends 5
  // pixels before its "more" cell.
  const CRect& noFillGrid = m_double ? m_fillGrid : m_firstGrid;
  const CRect& noFillMore = m_double ? m_fillMore : m_firstMore;
  m_noFill = m_noFillOffered
                 ? CRect(noFillGrid.left, noFillGrid.bottom + 1, noFillMore.left - 5, noFillGrid.bottom + 20)
                 : CRect();
  if (m_hWnd) MoveWindow(&m_windowRect);
}

// The special cells are answered before the range check, which gives any other index outside the
// colours an empty rectangle. With 8 columns of 18, index 10 is column 2, row 1, so 36 right and
// 18 down from the grid's corner.
CRect CColorPopup::CellRect(int index, bool firstGrid) const {
  const CRect& grid = firstGrid || !m_double ? m_firstGrid : m_fillGrid;
  if (index == kMoreCell) return firstGrid || !m_double ? m_firstMore : m_fillMore;
  if (index == kNoFillCell) return m_noFill;
  if (index < 0 || index >= m_colorCount) return CRect();
  const int left = grid.left + (index % m_columns) * m_cellSize, top = grid.top + (index / m_columns) * m_cellSize;
  return CRect(left, top, left + m_cellSize, top + m_cellSize);
}

// The inverse of CellRect: 40 right and 20 down in a grid of 8 columns of 18 gives 2 + 1 * 8 = 10.
// PtInRect excludes the right and bottom edges, so the column cannot run over into the next row.
int CColorPopup::HitTest(CPoint point, bool* firstGrid) const {
  auto inGrid = [&](const CRect& grid) -> int {
    if (!grid.PtInRect(point)) return kNone;
    const int index = (point.x - grid.left) / m_cellSize + (point.y - grid.top) / m_cellSize * m_columns;
    return index < m_colorCount ? index : kNone;
  };
  *firstGrid = true;
  if (m_firstMore.PtInRect(point)) return kMoreCell;
  if (m_double && m_fillMore.PtInRect(point)) {
    *firstGrid = false;
    return kMoreCell;
  }
  // The rectangle is empty when no fill is not offered. With two grids a hit here counts as the
  // fill grid's.
  if (!m_noFill.IsRectEmpty() && m_noFill.PtInRect(point)) {
    *firstGrid = !m_double;
    return kNoFillCell;
  }
  if (const int index = inGrid(m_firstGrid); index != kNone) return index;
  if (m_double) {
    if (const int index = inGrid(m_fillGrid); index != kNone) {
      *firstGrid = false;
      return index;
    }
  }
  return kNone;
}

BOOL CColorPopup::OnInitDialog() {
  if (IsGUILangRightToLeft()) SetWindowRightToLeft(m_hWnd, true, false);
  CDialog::OnInitDialog();
  Layout();
  m_selectedFirst = ColorIndex(m_initialLine);
  m_selectedFill = ColorIndex(m_initialFill);
  // With the mouse captured, a button release outside the popup still arrives here, and
  // OnLButtonUp can cancel on it.
  SetCapture();
  return TRUE;
}

LRESULT CColorPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A palette change made by this window itself is passed on, so the popup does not answer its own
  // change with a repaint.
  if (message == WM_QUERYNEWPALETTE || (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != m_hWnd)) {
    Invalidate();
    return message == WM_QUERYNEWPALETTE ? TRUE : 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CColorPopup::SetHover(int index, bool firstGrid) {
  // The hover, and with it the result, stays frozen while the colour chooser is open.
  if (m_inColorDialog) return;
  if (index > m_colorCount) index = kMoreCell;
  const int previous = m_hover;
  const bool previousFirst = m_hoverFirstGrid;
  m_hover = index;
  m_hoverFirstGrid = firstGrid;
  if (m_hWnd) {
    HDC dc = ::GetDC(m_hWnd);
    // Just the two affected cells are redrawn, without invalidating the window: the old one with
    // no hover to clear its highlight, then the new one.
    if (previous != kNone) DrawCell(dc, previous, previousFirst, kNone);
    if (index != kNone) DrawCell(dc, index, firstGrid, index);
    ::ReleaseDC(m_hWnd, dc);
  }
  // The result follows the hover, not the click, so OnLButtonUp can end the dialog without working
  // out a colour.
  m_resultFirstGrid = firstGrid;
  if (index == kNoFillCell)
    m_resultColor = kNoColor;
  else if (index < 0)
    m_resultColor = 0;
  else
    m_resultColor = GetStandardColor(index);
}

void CColorPopup::DrawCell(HDC dc, int index, bool firstGrid, int hover) {
  ColorSwatchParams params;
  params.text2 = m_texts.moreText;
  params.text3 = m_texts.noFillText;
  params.selectedFill = m_selectionFill;
  params.selectedText = m_highlightText;
  params.hotFill = m_highlight;
  params.text = m_buttonText;
  params.background = m_buttonFace;
  params.frame = m_highlight;
  params.font = m_font;
  params.font2 = m_underlinedFont;
  // Each grid has its own selected index; with one grid the first is used whatever the flag says.
  const int selected = firstGrid || !m_double ? m_selectedFirst : m_selectedFill;
  DrawColorSwatch(dc, CellRect(index, firstGrid), index, hover, selected, params);
}

void CColorPopup::OnPaint() {
  CPaintDC dc(this);
  if (m_double) {
    HGDIOBJ previous = dc.SelectObject(m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_buttonText);
    dc.DrawText(m_texts.lineHeader, &m_lineHeader, DT_SINGLELINE);
    dc.DrawText(m_texts.fillHeader, &m_fillHeader, DT_SINGLELINE);
    dc.SelectObject(previous);
  }
  // A full repaint shows the hovered index in both grids, as the cells are drawn with one hover.
  if (m_noFillOffered) DrawCell(dc, kNoFillCell, !m_double, m_hover);
  for (int i = 0; i < m_colorCount; ++i) DrawCell(dc, i, true, m_hover);
  if (m_double)
    for (int i = 0; i < m_colorCount; ++i) DrawCell(dc, i, false, m_hover);
  DrawCell(dc, kMoreCell, true, m_hover);
  if (m_double) DrawCell(dc, kMoreCell, false, m_hover);
  CRect client;
  GetClientRect(&client);
  // Drawn after the cells so that the raised edge lies on top of them.
  dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
  if (m_double) {
    // A dark and a light line side by side look like a groove between the grids. In the 8-column
    // example a client width of 314 puts them at 157 and 158, inside the gap from 148 to 168.
    const int middle = client.Width() / 2;
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ previous = dc.SelectObject(shadow);
    dc.MoveTo(middle, 20);
    dc.LineTo(middle, client.bottom - 5);
    dc.SelectObject(light);
    dc.MoveTo(middle + 1, 20);
    dc.LineTo(middle + 1, client.bottom - 5);
    // The old pen goes back before the two local pens are destroyed, as a pen must not be deleted
    // while selected.
    dc.SelectObject(previous);
  }
}

void CColorPopup::OnMouseMove(UINT flags, CPoint point) {
  // Leave tracking ends once its message has been sent, so OnMouseLeave clears the flag and the
  // next move asks again. A failed request leaves the flag false and is retried likewise.
  if (!m_trackingLeave) {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    m_trackingLeave = TrackMouseEvent(&track) != FALSE;
  }
  bool firstGrid = true;
  const int index = HitTest(point, &firstGrid);
  ::SetCursor(LoadCursorW(nullptr, index == kMoreCell ? IDC_HAND : IDC_ARROW));
  // Moves within one cell change nothing and are skipped, which avoids redrawing at every mouse
  // message.
  if (index != m_hover || firstGrid != m_hoverFirstGrid) SetHover(index, firstGrid);
  CDialog::OnMouseMove(flags, point);
}

void CColorPopup::OnMouseLeave() {
  m_trackingLeave = false;
  SetHover(kNone, m_hoverFirstGrid);
}

void CColorPopup::OnLButtonUp(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) {
    EndDialog(IDCANCEL);
    return;
  }
  // A release on a gap or header inside the popup is ignored, and the popup stays open.
  if (m_hover == kNone) return;
  if (m_hover == kMoreCell) {
    RunColorChooser();
    return;
  }
  EndDialog(IDOK);
}

void CColorPopup::RunColorChooser() {
  // The capture is given up first, since otherwise mouse input would keep coming to the popup
  // instead of the chooser.
  ReleaseCapture();
  m_inColorDialog = true;
  CHOOSECOLORW chooser;
  chooser.hwndOwner = m_hWnd;
  // The chooser starts from the initial colour of the grid whose "more" cell was used, not from a
  // hovered colour.
  chooser.rgbResult = m_hoverFirstGrid || !m_double ? m_initialLine : m_initialFill;
  chooser.lpCustColors = m_customColors;
  chooser.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
  const bool chosen = ChooseColorW(&chooser) != FALSE;
  m_inColorDialog = false;
  // Replaces the value the hover had left. Cancelling the chooser also cancels the whole popup.
  if (chosen) m_resultColor = chooser.rgbResult;
  EndDialog(chosen ? IDOK : IDCANCEL);
}

void CColorPopup::OnKillFocus(CWnd* next) {
  // ReleaseCapture would drop the capture of whichever window of the thread holds it, so ownership
  // is checked first.
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  CDialog::OnKillFocus(next);
}

void CColorPopup::OnActivateApp(BOOL active, DWORD threadId) {
  // Switching to another program closes the popup as cancelled, except while the chooser is open,
  // when RunColorChooser still has to end the dialog itself.
  if (!active && !m_inColorDialog) EndDialog(IDCANCEL);
  CDialog::OnActivateApp(active, threadId);
}
