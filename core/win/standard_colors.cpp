/*
 * Holds a fixed colour table, looks colours up by index or by value, and paints single cells of a
 * colour grid with GDI. DrawColorSwatch first paints the cell's background and frame according to
 * its plain, hot or selected state, shrinking its own copy of the rectangle as it goes, and then
 * draws either text or a swatch in what is left. Whatever is selected into the DC on the way is
 * put back before its replacement is deleted.
 */
#include "core/win/standard_colors.h"

#include <iterator>

namespace {

// The position in the table is the index that callers use, so reordering entries changes what an
// index means. A shorter list would still compile and end in black entries, as the size is fixed.
constexpr COLORREF kStandardColors[40] = {
    RGB(0x00, 0x00, 0x00), RGB(0xA5, 0x2A, 0x00), RGB(0x00, 0x40, 0x40), RGB(0x00, 0x55, 0x00), RGB(0x00, 0x00, 0x5E),
    RGB(0x00, 0x00, 0x8B), RGB(0x4B, 0x00, 0x82), RGB(0x28, 0x28, 0x28), RGB(0x8B, 0x00, 0x00), RGB(0xFF, 0x68, 0x20),
    RGB(0x8B, 0x8B, 0x00), RGB(0x00, 0x93, 0x00), RGB(0x38, 0x8E, 0x8E), RGB(0x00, 0x00, 0xFF), RGB(0x7B, 0x7B, 0xC0),
    RGB(0x66, 0x66, 0x66), RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xAD, 0x5B), RGB(0x32, 0xCD, 0x32), RGB(0x3C, 0xB3, 0x71),
    RGB(0x7F, 0xFF, 0xD4), RGB(0x7D, 0x9E, 0xC0), RGB(0x80, 0x00, 0x80), RGB(0x80, 0x80, 0x80), RGB(0xFF, 0xC0, 0xCB),
    RGB(0xFF, 0xD7, 0x00), RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0x40, 0xE0, 0xD0), RGB(0xC0, 0xFF, 0xFF),
    RGB(0x48, 0x00, 0x48), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0xE4, 0xE1), RGB(0xD2, 0xB4, 0x8C), RGB(0xFF, 0xFF, 0xE0),
    RGB(0x98, 0xFB, 0x98), RGB(0xAF, 0xEE, 0xEE), RGB(0x68, 0x83, 0x8B), RGB(0xE6, 0xE6, 0xFA), RGB(0xFF, 0xFF, 0xFF),
};

// Borders of the cells: text cells have an outer border of 2 and an inner margin of 3 pixels,
// colour cells no outer border and an inner margin of 2.
constexpr int kTextOuterBorder = 2, kTextInnerMargin = 3, kColorInnerMargin = 2;

void Shrink(RECT& rect, int by) {
  rect.left += by;
  rect.top += by;
  rect.right -= by;
  rect.bottom -= by;
}

// A rectangle with a one-pixel pen of the colour and a solid brush.
void FramedRectangle(HDC hdc, const RECT& rect, COLORREF pen, COLORREF fill) {
  HPEN framePen = CreatePen(PS_SOLID, 1, pen);
  HGDIOBJ previousPen = SelectObject(hdc, framePen);
  {
    // The block ends the selector's life right after the drawing, so the old brush is back in the
    // DC before the pen is restored.
    CSolidBrushSelector brush(hdc, fill);
    Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);
  }
  SelectObject(hdc, previousPen);
  DeleteObject(framePen);
}

}  // namespace

int GetStandardColorCount() { return static_cast<int>(std::size(kStandardColors)); }

COLORREF GetStandardColor(int index) {
  // As a COLORREF, -1 is 0xFFFFFFFF, which no RGB value equals because RGB leaves the top byte
  // zero.
  if (index < 0 || index >= GetStandardColorCount()) return static_cast<COLORREF>(-1);
  return kStandardColors[index];
}

int FindStandardColor(COLORREF color) {
  for (int i = 0; i < GetStandardColorCount(); ++i)
    if (kStandardColors[i] == color) return i;
  return -1;
}

void DrawColorSwatch(HDC hdc, RECT rect, int index, int hotIndex, int selectedIndex, ColorSwatchParams params) {
  if (!hdc) return;
  const bool textCell = index == kColorCellText2 || index == kColorCellText3;
  const QString text = index == kColorCellText3 ? params.text3 : index == kColorCellText2 ? params.text2 : QString();
  const int outerBorder = textCell ? kTextOuterBorder : 0;
  const int innerMargin = textCell ? kTextInnerMargin : kColorInnerMargin;

  COLORREF fill, textColor;
  // Selected wins over hot when a cell is both. The fill is used only by the hot and selected
  // branch below.
  if (index == selectedIndex) {
    fill = params.selectedFill;
    textColor = params.selectedText;
  } else {
    textColor = params.text;
    fill = params.hotFill;
  }
  if (index != selectedIndex && index != hotIndex) {
    // The frame of a plain cell takes the background colour, which wipes out a hot frame drawn
    // earlier; cell -3 keeps a visible shadow edge.
    FramedRectangle(hdc, rect, index == kColorCellText3 ? GetSysColor(COLOR_BTNSHADOW) : params.background,
                    params.background);
    Shrink(rect, outerBorder + innerMargin);
  } else {
    if (outerBorder > 0) {
      const COLORREF previous = SetBkColor(hdc, params.background);
      // Opaque output without any text just fills the rectangle with the background colour.
      ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
      SetBkColor(hdc, previous);
      Shrink(rect, outerBorder);
    }
    if (index != kColorCellText2) FramedRectangle(hdc, rect, params.frame, fill);
    // One pixel less than in the plain branch. With the shrink by 1 before the swatch, a colour
    // cell of 20 pixels gets a swatch of 20 - 2 * 3 = 14 when plain and 20 - 2 * 2 = 16 when hot
    // or selected.
    Shrink(rect, innerMargin - 1);
  }

  if (textCell) {
    HGDIOBJ previousFont = SelectObject(hdc, index == kColorCellText2 ? params.font2 : params.font);
    const COLORREF previousColor = SetTextColor(hdc, index == kColorCellText2 ? RGB(0, 0, 255) : textColor);
    const int previousMode = SetBkMode(hdc, TRANSPARENT);
    // Gives back height lost to the margins, so that the text is less likely to be cut; the
    // vertical centre stays the same.
    rect.top -= 4;
    rect.bottom += 4;
    DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.utf16()), static_cast<int>(text.size()), &rect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SetBkMode(hdc, previousMode);
    SetTextColor(hdc, previousColor);
    if (previousFont) SelectObject(hdc, previousFont);
    return;
  }
  Shrink(rect, 1);
  const COLORREF color = GetStandardColor(index);
  // An index outside the table that is not a text cell, such as -1, is drawn white.
  const COLORREF swatch = color == static_cast<COLORREF>(-1) ? RGB(255, 255, 255) : color;
  FramedRectangle(hdc, rect, GetSysColor(COLOR_BTNSHADOW),
                  PALETTERGB(GetRValue(swatch), GetGValue(swatch), GetBValue(swatch)));
}

CSolidBrushSelector::CSolidBrushSelector(HDC hdc, COLORREF color) : m_hdc(hdc), m_brush(CreateSolidBrush(color)) {
  // Without a DC the brush is still made and can be had from Get; m_previous then stays null and
  // the destructor only deletes the brush.
  if (m_hdc && m_brush) m_previous = SelectObject(m_hdc, m_brush);
}

CSolidBrushSelector::~CSolidBrushSelector() {
  if (m_previous) SelectObject(m_hdc, m_previous);
  if (m_brush) DeleteObject(m_brush);
}
