// The panel base: layout of the cells, the title and separator, clicks on cells.
#include "dialogs/property_panel.h"

#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"

namespace {

// COLORREF keeps red in its low byte and ARGB keeps blue there, so the channels are taken out one
// by one; alpha 255 makes the brush opaque.
Gdiplus::ARGB OpaqueArgb(COLORREF color) {
  return Gdiplus::MakeARGB(255, GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace

CPropertyPanel::CPropertyPanel(IChangeNotifier* notifier, const QString& title, int cellWidth, int cellHeight,
                               int cellCount)
    : m_notifier(notifier),
      m_title(title),
      m_cellCount(cellCount),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_edge(GetSystemMetrics(SM_CXEDGE)),
      m_font(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) {}

CPropertyPanel::~CPropertyPanel() {
  // The derived part is already gone here, so messages sent during the destruction reach only this
  // class's handlers.
  if (m_hWnd) DestroyWindow();
}

int CPropertyPanel::CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD, int extraHeight,
                                bool keepHeight) {
  CRect place(rect);
  // With 2 rows of 30, an edge of 2 and no extra height this gives 60 + 4 + 15 = 79. A derived
  // panel must set m_rows before this call.
  const int height = keepHeight ? place.Height() : m_cellHeight * m_rows + 2 * m_edge + kTitleHeight + extraHeight;
  place.bottom = place.top + height;
  const std::u16string title = text.toStdU16String();
  CreateEx(0, nullptr, title.c_str(), style ? style : kDefaultStyle, place, CWnd::FromHandle(parent), 0);
  return height;
}

CRect CPropertyPanel::CellRect(int index) const {
  if (m_columns <= 0) return CRect();
  // With 7 columns, index 9 lands in column 2, row 1.
  const int column = index % m_columns, row = index / m_columns;
  const int left = m_edge + kLeftMargin + column * m_cellWidth;
  const int top = m_edge + kTitleHeight + m_gridOffset + row * m_cellHeight;
  return CRect(left, top, left + m_cellWidth, top + m_cellHeight);
}

int CPropertyPanel::CellFromPoint(CPoint point) const {
  if (m_cellWidth == 0 || m_cellHeight == 0) return -1;
  // C++ integer division truncates toward zero, which is the rule for points just outside.
  const int column = (point.x - m_edge - kLeftMargin) / m_cellWidth;
  // With an edge of 2 and cells 20 high, y = 5 gives -12 / 20 = 0, still row 0, while y = -3 gives
  // -20 / 20 = -1 and is rejected below.
  const int row = (point.y - m_edge - kTitleHeight - m_gridOffset) / m_cellHeight;
  if (row >= m_rows || column >= m_columns || row < 0 || column < 0) return -1;
  const int index = column + row * m_columns;
  // The last row may be partly filled: with 10 cells in 7 columns, column 5 of row 1 is index 12,
  // which holds no cell.
  return index < m_cellCount ? index : -1;
}

void CPropertyPanel::SelectCell(int index, bool report) {
  // Since -1 is ignored, a selection can be moved but not cleared through here.
  if (index == -1 || index >= m_cellCount || index == m_selected) return;
  if (index < -1) return;
  if (m_hWnd) {
    if (m_selected >= 0) {
      const CRect old = CellRect(m_selected);
      InvalidateRect(&old, FALSE);
    }
    const CRect cell = CellRect(index);
    InvalidateRect(&cell, FALSE);
  }
  // Set before the report, so that OnCellSelected already sees the new index; the invalidated
  // cells are painted later and use it too.
  m_selected = index;
  if (report) OnCellSelected(index);
}

void CPropertyPanel::OnLButtonDown(UINT flags, CPoint point) {
  const int index = CellFromPoint(point);
  if (index >= 0 && index != m_selected) SelectCell(index, true);
  CWnd::OnLButtonDown(flags, point);
}

void CPropertyPanel::OnDestroy() {
  // Capture held by another window is left alone.
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  CWnd::OnDestroy();
}

int CPropertyPanel::PaintTitle(HDC dc, const QString& title, const RECT& titleRect) {
  CDC cdc(dc);
  const HGDIOBJ previous = cdc.SelectObject(m_font);
  CRect place(titleRect);
  cdc.DrawText(title, &place, DT_SINGLELINE | DT_LEFT | DT_TOP);
  // Measured while m_font is still selected, otherwise the end would not match the drawn text.
  const int end = titleRect.left + cdc.GetTextExtent(title).cx;
  cdc.SelectObject(previous);
  return end;
}

void CPropertyPanel::PaintSeparator(HDC dc, int left, int y) {
  CRect client;
  GetClientRect(&client);
  CDC cdc(dc);
  CPen gray(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT)), white(PS_SOLID, 1, RGB(255, 255, 255));
  const HGDIOBJ previous = cdc.SelectObject(gray);
  cdc.MoveTo(left, y);
  cdc.LineTo(client.right, y);
  cdc.SelectObject(white);
  cdc.MoveTo(left, y + 1);
  cdc.LineTo(client.right, y + 1);
  // Both pens must be out of the device context before their destructors run, as GDI does not
  // delete a selected pen.
  cdc.SelectObject(previous);
}

void CPropertyPanel::OnPaint() {
  CPaintDC dc(this);
  if (m_customPaint) {
    // Nothing is filled before this call, so PaintAll has to draw its own background.
    PaintAll(dc.GetSafeHdc());
    return;
  }
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  const int end = PaintTitle(dc.GetSafeHdc(), m_title, CRect(0, 0, client.right, kTitleHeight));
  PaintSeparator(dc.GetSafeHdc(), end + 5, client.top + kTitleHeight / 2);
  PaintExtras(dc.GetSafeHdc());
  for (int i = 0; i < m_cellCount; ++i) DrawCell(dc.GetSafeHdc(), CellRect(i), i == m_selected, i);
}

void CPropertyPanel::DrawCellBackground(ZDGraphicsContext* context, int width, int height, bool selected) {
  context->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // An unselected cell gets the face colour here, which wipes out an earlier highlight frame.
  ZDSolidBrush frame(OpaqueArgb(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE)));
  ZDSolidBrush face(OpaqueArgb(GetSysColor(COLOR_BTNFACE)));
  // In cell-local coordinates the cell starts at (1, 1) of the buffer, so the frame starts one
  // pixel above and left of it.
  context->FillRectangleI(&frame, 0, 0, width, height);
  context->FillRectangleI(&face, 3, 3, width - 6, height - 6);
}
