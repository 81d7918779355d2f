// The 40 standard colours that the colour buttons and colour grids offer, shown in rows of eight,
// and the drawing of one cell of such a grid: a colour swatch, or one of two text cells (-3, drawn
// as a button cell, and -2, blue text without a frame, which opens the full colour chooser).
#pragma once

#include <QString>

#include "platform/win/gdi.h"

int GetStandardColorCount();
// The colour of the index 0 ... 39, -1 (as a COLORREF) for any other.
COLORREF GetStandardColor(int index);
// The first index with the colour, -1 for none.
int FindStandardColor(COLORREF color);

constexpr int kColorCellText2 = -2;
constexpr int kColorCellText3 = -3;

struct ColorSwatchParams {
  QString text2;  // the text of cell -2
  QString text3;  // the text of cell -3
  COLORREF selectedFill = 0;
  COLORREF selectedText = 0;
  COLORREF hotFill = 0;
  COLORREF text = 0;
  COLORREF background = 0;
  COLORREF frame = 0;
  HFONT font = nullptr;   // the text cells' font
  HFONT font2 = nullptr;  // the font of cell -2
};

// Draws the cell of the index into the rectangle, as the hot or the selected cell when it is
// one. The DC's objects, text colour and background mode are put back afterwards.
void DrawColorSwatch(HDC hdc, RECT rect, int index, int hotIndex, int selectedIndex, ColorSwatchParams params);

// A solid brush of the colour, selected into the DC (when given) for the lifetime of the object.
class CSolidBrushSelector {
 public:
  CSolidBrushSelector(HDC hdc, COLORREF color);
  ~CSolidBrushSelector();
  CSolidBrushSelector(const CSolidBrushSelector&) = delete;
  CSolidBrushSelector& operator=(const CSolidBrushSelector&) = delete;
  HBRUSH Get() const { return m_brush; }

 private:
  HDC m_hdc;
  HBRUSH m_brush;
  HGDIOBJ m_previous = nullptr;
};
