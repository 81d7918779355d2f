// The sheet, its cells, the fit of a page and the page range of printing.
#include "Source/Main Executable/print_layout.h"

#include <algorithm>

// Works in printable-area coordinates, whose origin already lies the physical offset inside the
// paper's edge. The same margin is taken off both opposite sides.
CPrintSheet ComputePrintSheet(int horzRes, int vertRes, int logPixelsX, int logPixelsY, int offsetX, int offsetY) {
  CPrintSheet sheet;
  // Only the rest of the inch is added to the offset: at 600 pixels an inch with an offset of 150
  // the margin is 450. An offset of more than an inch gives 0, not a negative margin.
  const int marginX = std::max(0, logPixelsX - offsetX);
  const int marginY = std::max(0, logPixelsY - offsetY);
  sheet.area = RECT{marginX, marginY, horzRes - marginX, vertRes - marginY};
  sheet.landscape = horzRes > vertRes;
  const RECT& a = sheet.area;
  sheet.numberBox = RECT{a.right + logPixelsX / 10, a.bottom + logPixelsX / 10, a.right + logPixelsX / 3,
                         a.bottom + logPixelsX / 3};
  return sheet;
}

// Gaps are taken off before the division, so cells and gaps together fill the area up to rounding.
// Two columns in a width of 1800 have a gap of 100 and are (1800 - 100) / 2 = 850 wide; the second
// starts at 950 and ends at 1800.
std::vector<RECT> ComputePrintCells(const RECT& area, int pagesPerSheet, bool landscape) {
  const LONG left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  const LONG g = (right - left) / 18;
  const LONG v = (bottom - top) / 13;
  LONG w = right - left, h = bottom - top;
  int columns = 1, rows = 1;
  switch (pagesPerSheet) {
    case 2:
      if (landscape) {
        columns = 2;
        w = (right - g - left) / 2;
      } else {
        rows = 2;
        h = (bottom - v - top) / 2;
      }
      break;
    case 4:
      columns = rows = 2;
      w = (right - g - left) / 2;
      h = landscape ? ((bottom - top) - v) / 2 : (bottom - v - top) / 2;
      break;
    case 6:
      if (landscape) {
        columns = 3;
        rows = 2;
        w = (right - 2 * g - left) / 3;
        h = ((bottom - top) - v) / 2;
      } else {
        columns = 2;
        rows = 3;
        w = (right - g - left) / 2;
        h = (bottom - 2 * v - top) / 3;
      }
      break;
    default: break;
  }
  std::vector<RECT> cells;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const LONG x = left + column * (w + g);
      const LONG y = top + row * (h + v);
      cells.push_back(RECT{x, y, x + w, y + h});
    }
  }
  return cells;
}

// In a cell of 400 by 300, a page 600 high scales to 300 and fills the cell. One 1200 high would
// need 600, so its width becomes 300 * 800 / 1200 = 200, with 100 left free on either side.
RECT FitPageInCell(const RECT& cell, LONG pageHeight) {
  const LONG width = cell.right - cell.left;
  const LONG height = cell.bottom - cell.top;
  // Also keeps the division by the page height below from dividing by zero.
  if (pageHeight <= 0) return cell;
  // Multiplied in 64 bits, since printer pixels times the height of a long page can exceed a
  // 32-bit LONG.
  const LONG scaledHeight = static_cast<LONG>(static_cast<long long>(width) * pageHeight / 800);
  if (scaledHeight > height) {
    const LONG fittedWidth = static_cast<LONG>(static_cast<long long>(height) * 800 / pageHeight);
    const LONG x = cell.left + (width - fittedWidth) / 2;
    return RECT{x, cell.top, x + fittedWidth, cell.bottom};
  }
  const LONG y = cell.top + (height - scaledHeight) / 2;
  return RECT{cell.left, y, cell.right, y + scaledHeight};
}

QString PrintRangeText(int mode, int fromPage, int toPage, int pageCount) {
  if (mode != 3) return QStringLiteral("%1-%2").arg(1).arg(pageCount);
  // Each bound is replaced on its own before the two are compared. Of 10 pages, 0 to 20 becomes
  // 1-10, and 4 to 2 becomes 4-4.
  if (fromPage < 1 || fromPage > pageCount) fromPage = 1;
  if (toPage < 1 || toPage > pageCount) toPage = pageCount;
  if (toPage < fromPage) toPage = fromPage;
  return QStringLiteral("%1-%2").arg(fromPage).arg(toPage);
}

// A strip a quarter of an inch high that starts at the cell's bottom edge, so it takes its room
// from the gap below and not from the page.
RECT PageNameBox(const RECT& cell, int logPixelsY) {
  return RECT{cell.left, cell.bottom, cell.right, cell.bottom + logPixelsY / 4};
}
