/*
 * Shows a grid of symbols as a modal popup and leaves the index of the chosen one behind. Setup
 * has to run before the popup is shown, because OnInitDialog places the window by the rectangle
 * computed there. Mouse moves turn points into an index that painting highlights, and releasing
 * the button ends the popup with the index as it then stands.
 */
#include "dialogs/symbol_grid_popup.h"

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "dialogs/preview_images.h"

namespace {

platform::ui::CDialogTemplate PopupTemplate() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_BORDER;
  t.exStyle = WS_EX_WINDOWEDGE;
  t.x = 50;
  t.y = 50;
  // This size is provisional; OnInitDialog replaces it with the grid's own.
  t.cx = 4000;
  t.cy = 400;
  return t;
}

}  // namespace

CSymbolGridPopup::CSymbolGridPopup() : CDialog(PopupTemplate()) {}

void CSymbolGridPopup::Setup(CWnd* parent, const QString& fontFace, int rows, int columns, const QStringList& symbols,
                             CPoint origin) {
  // Clearing the last result here lets one object be shown again.
  m_clicked = false;
  m_hover = -1;
  m_fontFace = fontFace;
  m_symbols = symbols;
  m_rows = rows;
  m_columns = columns;
  m_origin = origin;
  // 3 rows of 10 columns at (100, 200) give a rectangle to (420, 272).
  m_windowRect = CRect(origin.x, origin.y, origin.x + columns * kCellWidth, origin.y + rows * kCellHeight);
  m_pParentWnd = parent;
}

int CSymbolGridPopup::IndexAt(CPoint point) const {
  if (point.x < 0 || point.y < 0 || point.x >= m_columns * kCellWidth || point.y >= m_rows * kCellHeight) return -1;
  // With 10 columns the point (70, 30) lies in row 1, column 2, which is index 12.
  const int index = (point.y / kCellHeight) * m_columns + point.x / kCellWidth;
  // An empty cell past the last symbol is no symbol either: the caller indexes its list with it.
  return index < m_symbols.size() ? index : -1;
}

BOOL CSymbolGridPopup::OnInitDialog() {
  if (IsGUILangRightToLeft()) SetWindowRightToLeft(m_hWnd, true, false);
  CDialog::OnInitDialog();
  MoveWindow(&m_windowRect);
  // With the capture, moves outside the window arrive too, and OnMouseMove can reset the index to
  // -1.
  SetCapture();
  return TRUE;
}

LRESULT CSymbolGridPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_LBUTTONDOWN) {
    m_hover = IndexAt(CPoint(lParam));
    m_clicked = true;
    EndDialog(IDOK);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CSymbolGridPopup::OnMouseMove(UINT flags, CPoint point) {
  if (point.x >= 0 && point.y >= 0 && point.x < m_columns * kCellWidth && point.y < m_rows * kCellHeight) {
    m_hover = IndexAt(point);
    Invalidate(FALSE);
  } else {
    m_hover = -1;
  }
  CDialog::OnMouseMove(flags, point);
}

// The index is the one from the last mouse move, so a release outside the grid leaves -1.
void CSymbolGridPopup::OnLButtonUp(UINT, CPoint) { EndDialog(IDOK); }

void CSymbolGridPopup::OnPaint() {
  CPaintDC dc(this);
  ZDGraphicsContext context(dc.GetSafeHdc());
  context.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  ZDFont font(m_fontFace, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  ZDSolidBrush black(0xFF000000);
  for (int row = 0; row < m_rows; ++row)
    for (int column = 0; column < m_columns; ++column) {
      const int index = row * m_columns + column;
      // Indexes rise row by row, so all later cells are empty as well.
      if (index >= m_symbols.size()) return;
      // Row 1 starts at 21 instead of 24, while the 3 added to the background's height keep its
      // lower edge at 48.
      const int x = column * kCellWidth, y = row * kCellHeight - 3;
      DrawCellBackground(&context, x, y, x + kCellWidth, y + kCellHeight + 3, false, true, index == m_hover, false);
      const QString& symbol = m_symbols[index];
      context.DrawStringAt(reinterpret_cast<LPCWSTR>(symbol.utf16()), static_cast<INT>(symbol.size()), &font,
                           Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)), &black);
    }
}
