// Where printing puts the pages on a sheet: the printable area inside a one-inch margin, the box
// of the sheet number, the cells of 1, 2, 4 or 6 pages a sheet, a page fitted into its cell, and
// the range of pages a print mode asks for.
//
// Rules: all in device pixels; every division truncates toward zero. A sheet is landscape when
// it is wider than high. Cells run row by row, left to right, with a horizontal gap of an
// eighteenth and a vertical gap of a thirteenth of the area. Any other number of pages a sheet
// is laid out as one. Pages count from 1. Pure functions.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

struct CPrintSheet {
  RECT area{};         // inside the margin
  RECT numberBox{};    // the sheet number, below and right of the area
  bool landscape = false;
};

// From the device's HORZRES, VERTRES, LOGPIXELSX/Y and PHYSICALOFFSETX/Y.
CPrintSheet ComputePrintSheet(int horzRes, int vertRes, int logPixelsX, int logPixelsY, int offsetX, int offsetY);
// The cells of one sheet, in page order.
std::vector<RECT> ComputePrintCells(const RECT& area, int pagesPerSheet, bool landscape);
// The page of that height (at 800 units wide) in the cell, keeping its proportions: full height
// and centred across when it is too tall, else full width and centred down.
RECT FitPageInCell(const RECT& cell, LONG pageHeight);
// The page-range text ("from-to") of print modes 1, 2 and 3; mode 3 clamps its arguments.
QString PrintRangeText(int mode, int fromPage, int toPage, int pageCount);
// The box of a page's name under its cell.
RECT PageNameBox(const RECT& cell, int logPixelsY);
