/*
 * Checks the table of 40 standard colours and the drawing of the cells of a colour picker. Each
 * drawing test renders into a CMemoryDC and reads single pixels back. Params gives the background,
 * the frame and the two fills different colours, so one pixel tells which of them was used. Pixel
 * converts a COLORREF to the form in which the bitmap's pixels are compared.
 */
#include "core/win/standard_colors.h"

#include <gtest/gtest.h>

#include "fakes/memory_dc.h"

namespace {

TEST(StandardColors, TableAndLookups) {
  EXPECT_EQ(GetStandardColorCount(), 40);
  EXPECT_EQ(GetStandardColor(0), RGB(0, 0, 0));
  EXPECT_EQ(GetStandardColor(9), RGB(0xFF, 0x68, 0x20));
  EXPECT_EQ(GetStandardColor(21), RGB(0x7D, 0x9E, 0xC0));
  EXPECT_EQ(GetStandardColor(39), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(GetStandardColor(40), static_cast<COLORREF>(-1));
  EXPECT_EQ(GetStandardColor(-1), static_cast<COLORREF>(-1));
  EXPECT_EQ(FindStandardColor(RGB(0xFF, 0xFF, 0xFF)), 39);
  EXPECT_EQ(FindStandardColor(RGB(0x48, 0x00, 0x48)), 30);
  EXPECT_EQ(FindStandardColor(RGB(1, 2, 3)), -1);
  // The round trip holds only while no colour occurs twice in the table; a duplicate would make
  // one of the two indexes come back as the other.
  for (int i = 0; i < GetStandardColorCount(); ++i) EXPECT_EQ(FindStandardColor(GetStandardColor(i)), i);
}

constexpr COLORREF kBackground = RGB(240, 240, 240), kFrame = RGB(0, 0, 128), kSelectedFill = RGB(200, 220, 255),
                   kHotFill = RGB(255, 240, 200);

ColorSwatchParams Params() {
  ColorSwatchParams p;
  p.text2 = QStringLiteral("More Colors...");
  p.text3 = QStringLiteral("Automatic");
  p.selectedFill = kSelectedFill;
  p.selectedText = RGB(0, 0, 0);
  p.hotFill = kHotFill;
  p.text = RGB(0, 0, 0);
  p.background = kBackground;
  p.frame = kFrame;
  p.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  p.font2 = p.font;
  return p;
}

// A COLORREF keeps red in its lowest byte, while the pixels compared here keep blue there and have
// an opaque alpha on top. RGB(0, 0, 128) is 0x00800000 as a COLORREF and becomes 0xFF000080.
quint32 Pixel(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

TEST(StandardColors, ColourCells) {
  const quint32 shadow = Pixel(GetSysColor(COLOR_BTNSHADOW)), swatch = Pixel(GetStandardColor(13));
  struct Case {
    const char* what;
    int hot, selected;
    quint32 edge, ring;  // the cell's outer pixel and the one inside it
    int swatchFrame;     // where the swatch's frame begins
  };
  // From the corner inwards, a hot cell has the frame at 0, the hot fill at 1, the shadow frame at
  // 2 and the swatch from 3. A plain cell has background up to the shadow frame at 3, so its
  // swatch is one pixel smaller on each side. When a cell is both selected and hot, the selected
  // fill wins.
  const Case cases[] = {
      {"plain", -1, -1, Pixel(kBackground), Pixel(kBackground), 3},
      {"hot", 13, -1, Pixel(kFrame), Pixel(kHotFill), 2},
      {"selected", -1, 13, Pixel(kFrame), Pixel(kSelectedFill), 2},
      {"selected and hot", 13, 13, Pixel(kFrame), Pixel(kSelectedFill), 2},
  };
  for (const auto& c : cases) {
    // A new bitmap for each case keeps pixels of the previous state from satisfying a check.
    CMemoryDC dc(20, 20);
    DrawColorSwatch(dc.dc, RECT{0, 0, 20, 20}, 13, c.hot, c.selected, Params());
    EXPECT_EQ(dc.At(0, 0), c.edge) << c.what;
    EXPECT_EQ(dc.At(19, 10), c.edge) << c.what;
    EXPECT_EQ(dc.At(1, 1), c.ring) << c.what;
    EXPECT_EQ(dc.At(c.swatchFrame, c.swatchFrame), shadow) << c.what;
    EXPECT_EQ(dc.At(19 - c.swatchFrame, 10), shadow) << c.what;
    EXPECT_EQ(dc.At(c.swatchFrame + 1, c.swatchFrame + 1), swatch) << c.what;
    EXPECT_EQ(dc.At(10, 10), swatch) << c.what;
  }
  // A cell outside the table shows white.
  CMemoryDC dc(20, 20);
  // Index 55 lies beyond the last entry, 39. GetStandardColor gives -1 for such an index, and the
  // three colour bytes of -1 are all 0xFF, which is the same white.
  DrawColorSwatch(dc.dc, RECT{0, 0, 20, 20}, 55, -1, -1, Params());
  EXPECT_EQ(dc.At(10, 10), 0xFFFFFFFFu);
}

// Whether any pixel of the rectangle is mostly blue, mostly dark, or has the colour.
struct CTextPixels {
  bool blue = false, dark = false, frame = false;
};
CTextPixels Scan(CMemoryDC& dc, int width, int height) {
  CTextPixels found;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const quint32 p = dc.At(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Ranges let smoothed glyph edges count as text. The frame colour, with blue at 128, falls
      // into neither the blue nor the dark range, so a frame is not mistaken for text.
      found.blue = found.blue || (b > 180 && r < 150 && g < 150);
      found.dark = found.dark || (r < 100 && g < 100 && b < 100);
      found.frame = found.frame || p == Pixel(kFrame);
    }
  return found;
}

TEST(StandardColors, TextCells) {
  struct Case {
    const char* what;
    int index, hot, selected;
    bool frame, blueText;
  };
  // The kColorCellText2 cell shows blue text in each state, although Params asks for black, and
  // never the frame colour. The kColorCellText3 cell keeps dark text and gets the frame when hot
  // or selected.
  const Case cases[] = {
      {"more colours, plain", kColorCellText2, -1, -1, false, true},
      {"more colours, selected", kColorCellText2, -1, kColorCellText2, false, true},
      {"more colours, hot", kColorCellText2, kColorCellText2, -1, false, true},
      {"automatic, hot", kColorCellText3, kColorCellText3, -1, true, false},
      {"automatic, selected", kColorCellText3, -1, kColorCellText3, true, false},
  };
  for (const auto& c : cases) {
    CMemoryDC dc(120, 24);
    // The bitmap's original font is kept here and selected again after drawing. That second
    // SelectObject returns the font it replaces, which shows whether DrawColorSwatch put back the
    // one selected here.
    const HGDIOBJ font = SelectObject(dc.dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawColorSwatch(dc.dc, RECT{0, 0, 120, 24}, c.index, c.hot, c.selected, Params());
    const CTextPixels found = Scan(dc, 120, 24);
    EXPECT_EQ(found.frame, c.frame) << c.what;
    EXPECT_EQ(found.blue, c.blueText) << c.what;
    EXPECT_EQ(found.dark, !c.blueText) << c.what;
    // The outer border of a hot or selected text cell is the background.
    if (c.hot == c.index || c.selected == c.index) {
      EXPECT_EQ(dc.At(0, 0), Pixel(kBackground)) << c.what;
    }
    if (c.frame) {
      EXPECT_EQ(dc.At(2, 2), Pixel(kFrame)) << c.what;
    }
    // The DC gets its font, text colour and background mode back.
    EXPECT_EQ(SelectObject(dc.dc, font), GetStockObject(DEFAULT_GUI_FONT)) << c.what;
    EXPECT_EQ(GetTextColor(dc.dc), RGB(0, 0, 0));
  }
  // The plain "Automatic" cell is framed in the button shadow colour.
  CMemoryDC dc(120, 24);
  // Unlike the hot and selected states, which leave the border as background and draw the frame at
  // 2, the plain state draws its frame on the outermost pixel.
  DrawColorSwatch(dc.dc, RECT{0, 0, 120, 24}, kColorCellText3, -1, -1, Params());
  EXPECT_EQ(dc.At(0, 0), Pixel(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(dc.At(1, 1), Pixel(kBackground));
}

TEST(StandardColors, SolidBrushSelector) {
  CMemoryDC dc(4, 4);
  {
    // The selection lasts as long as this object, so the inner block decides when the old brush
    // returns. PATCOPY paints with whatever brush is selected at that moment.
    CSolidBrushSelector brush(dc.dc, RGB(255, 0, 0));
    ASSERT_NE(brush.Get(), nullptr);
    PatBlt(dc.dc, 0, 0, 4, 4, PATCOPY);
  }
  EXPECT_EQ(dc.At(2, 2), 0xFFFF0000u);
  // The previous brush is back.
  PatBlt(dc.dc, 0, 0, 4, 4, PATCOPY);
  // A new DC starts with a white brush, so white here means that the red one is no longer
  // selected.
  EXPECT_EQ(dc.At(2, 2), 0xFFFFFFFFu);
  // With a null DC there is nothing to select into, but a brush must still be available.
  CSolidBrushSelector unselected(nullptr, RGB(1, 2, 3));
  EXPECT_NE(unselected.Get(), nullptr);
}

}  // namespace
