/*
 * Exercises fonts, text measuring and text drawing through the GDI calls, using small canvases
 * whose painted pixels are read back as an ink rectangle, a whole image or single pixels. Expected
 * sizes mostly come from measuring other strings with the same font, so few checks depend on exact
 * glyph widths. Fonts follow the GDI order of use: create, select into a device context, draw,
 * select another font in its place, and only then delete.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "fakes/gdi_canvas.h"
#include "platform/win/gdi.h"

namespace {

// An aliased Arial (Liberation Sans) of a height and an escapement.
HFONT ArialFont(LONG height, LONG escapement = 0) {
  LOGFONTW lf = platform::MakeLogFont(u"Arial", height);
  // Escapement is in tenths of a degree. GDI's default graphics mode expects both fields to hold
  // the same angle.
  lf.lfEscapement = lf.lfOrientation = escapement;
  // Without smoothing a pixel is either text or background, which keeps the ink bounds and image
  // comparisons exact.
  lf.lfQuality = NONANTIALIASED_QUALITY;
  return CreateFontIndirectW(&lf);
}

// A canvas with a 16-pixel Arial selected.
class TextCanvas : public CCanvas {
 public:
  TextCanvas(int w, int h) : CCanvas(w, h) {
    m_font = ArialFont(-16);
    // SelectObject answers the font it replaces, which the destructor needs in order to put it
    // back.
    m_old = SelectObject(dc(), m_font);
    // In opaque mode the text's cell would be filled as well, not just the glyphs.
    SetBkMode(dc(), TRANSPARENT);
  }
  // A font must not be deleted while it is selected, so the old one goes back first. The device
  // context is still there, since the base class is destroyed after this body.
  ~TextCanvas() {
    SelectObject(dc(), m_old);
    DeleteObject(m_font);
  }
  // Measures the whole string on one line with the selected font. The temporary string only serves
  // to count the characters before the null.
  SIZE Extent(const char16_t* s) const {
    SIZE size;
    GetTextExtentPoint32W(dc(), s, static_cast<int>(std::u16string(s).size()), &size);
    return size;
  }
  // The rectangle is taken by value, so callers can pass one constant box to several canvases. The
  // length -1 means that the text ends at its null.
  int Draw(const char16_t* s, RECT r, UINT format) { return DrawTextW(dc(), s, -1, &r, format); }

 private:
  HFONT m_font;
  HGDIOBJ m_old;
};

TEST(GdiText, FontsByWindowsNameUseTheStandIns) {
  LOGFONTW lf = platform::MakeLogFont(u"Arial", -16);
  QFont f = platform::QFontFromLogFont(lf);
  EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");
  EXPECT_EQ(f.pixelSize(), 16);
  // A negative height, as above, asks for the character height, which is the pixel size itself. A
  // positive one includes the internal leading, so ascent plus descent must come to 16, give or
  // take a pixel of rounding.
  LOGFONTW cell = platform::MakeLogFont(u"Arial", 16);
  QFontMetrics m(platform::QFontFromLogFont(cell));
  EXPECT_NEAR(m.ascent() + m.descent(), 16, 1) << "a positive height is the cell height";

  TextCanvas c(10, 10);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight, c.Extent(u"x").cy);
  EXPECT_GT(tm.tmAveCharWidth, 4);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);

  LOGFONTW gui;
  ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), static_cast<int>(sizeof gui));
  // 8 * 96 / 72 is 10.67, rounded to 11, and negative because it is a character height.
  EXPECT_EQ(gui.lfHeight, -11) << "8 points at 96 dots per inch";
}

TEST(GdiText, CalcRectMeasuresLinesPrefixesAndWordBreaks) {
  TextCanvas c(10, 10);
  const int h = c.Extent(u"x").cy;
  // The rectangle starts one pixel wide and high, away from the origin: measuring must move only
  // its right and bottom edges.
  RECT r{5, 7, 6, 8};
  EXPECT_EQ(DrawTextW(c.dc(), u"Hello World", -1, &r, DT_CALCRECT | DT_SINGLELINE), h);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right - r.left, c.Extent(u"Hello World").cx);
  EXPECT_EQ(r.bottom - r.top, h);

  // A single ampersand marks the next letter and vanishes, while a doubled one stands for one
  // visible ampersand.
  RECT prefixed{0, 0, 0, 0};
  DrawTextW(c.dc(), u"&File && Save", -1, &prefixed, DT_CALCRECT);
  EXPECT_EQ(prefixed.right, c.Extent(u"File & Save").cx) << "prefix characters take no room";
  RECT plain{0, 0, 0, 0};
  DrawTextW(c.dc(), u"&File", -1, &plain, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(plain.right, c.Extent(u"&File").cx);

  RECT lines{0, 0, 0, 0};
  // A carriage return with a line feed is one break, as is a lone line feed, so there are three
  // lines and the widest sets the width.
  EXPECT_EQ(DrawTextW(c.dc(), u"one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * h);
  EXPECT_EQ(lines.right, c.Extent(u"three").cx);

  // One pixel too narrow for the first two words, so the text must break after "alpha". "beta
  // gamma" does not fit either, which makes three lines.
  const int narrow = c.Extent(u"alpha beta").cx - 1;
  RECT wrapped{0, 0, narrow, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"alpha beta gamma", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK), 3 * h);
  // The width shrinks to the widest line, and the blank at a break does not count.
  EXPECT_EQ(wrapped.right, c.Extent(u"alpha").cx > c.Extent(u"gamma").cx ? c.Extent(u"alpha").cx : c.Extent(u"gamma").cx);
  // The right edge grows from 10 to the word's full width instead of the word being split.
  RECT word{0, 0, 10, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"Supercalifragilistic", -1, &word, DT_CALCRECT | DT_WORDBREAK), h)
      << "a word wider than the rectangle is not broken";
  EXPECT_EQ(word.right, c.Extent(u"Supercalifragilistic").cx);
}

// Only text makes lines: a final line break adds none, and empty text has no height.
TEST(GdiText, CalcRectCountsOnlyLinesWithTextAfterTheirBreak) {
  TextCanvas c(10, 10);
  const int h = c.Extent(u"x").cy;
  // In "one\n\n" the second break ends an empty line, which counts, but nothing follows it: two
  // lines, not three.
  const struct {
    const char16_t* text;
    UINT format;
    int lines;
  } cases[] = {
      {u"", 0, 0},        {u"", DT_WORDBREAK, 0}, {u"one\n", 0, 1},    {u"one\r\n", DT_WORDBREAK, 1},
      {u"one\n\n", 0, 2}, {u"\n", 0, 1},          {u"one\ntwo", 0, 2},
  };
  for (const auto& k : cases) {
    RECT r{0, 0, 200, 0};
    EXPECT_EQ(DrawTextW(c.dc(), k.text, -1, &r, DT_CALCRECT | k.format), k.lines * h)
        << QString::fromUtf16(k.text).toStdString();
    EXPECT_EQ(r.bottom, k.lines * h);
  }
  // The left edge is not zero, so a right edge of 3 shows that the width collapsed to nothing from
  // the left edge.
  RECT empty{3, 4, 200, 0};
  DrawTextW(c.dc(), u"", -1, &empty, DT_CALCRECT);
  EXPECT_EQ(empty.right, 3) << "empty text has no width either";
}

TEST(GdiText, AlignmentPlacesTheInk) {
  const RECT box{10, 10, 190, 50};
  // One canvas for each alignment, so that each ink rectangle holds a single drawing.
  TextCanvas left(200, 60), centre(200, 60), right(200, 60);
  left.Draw(u"Mid", box, DT_LEFT | DT_TOP | DT_SINGLELINE);
  int centred = centre.Draw(u"Mid", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  right.Draw(u"Mid", box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  QRect l = left.Ink(), c = centre.Ink(), r = right.Ink();
  ASSERT_FALSE(l.isEmpty());
  // The slack allows for the blank columns and rows that glyphs have inside their cell.
  EXPECT_LE(l.left() - box.left, 2);
  EXPECT_LE(l.top() - box.top, 6);
  EXPECT_NEAR((c.left() + c.right()) / 2.0, (box.left + box.right) / 2.0, 2.0);
  EXPECT_NEAR((c.top() + c.bottom()) / 2.0, (box.top + box.bottom) / 2.0, 3.0);
  // The box's right edge is exclusive while QRect::right() is the last pixel inside, hence the 1:
  // the last usable column here is 189.
  EXPECT_LE(box.right - 1 - r.right(), 2);
  EXPECT_LE(box.bottom - 1 - r.bottom(), 5);
  // Alignment may only move the text, so the ink has the same size in all three.
  EXPECT_EQ(l.size(), c.size());
  EXPECT_EQ(c.size(), r.size());
  const int h = centre.Extent(u"x").cy;
  // The box is 40 high, so a line height of 18 would give (40 - 18) / 2 + 18 = 29.
  EXPECT_EQ(centred, (box.bottom - box.top - h) / 2 + h) << "the offset from the top to the text's bottom";
}

TEST(GdiText, EllipsisClippingAndBackground) {
  const RECT box{0, 0, 60, 20};
  TextCanvas cut(120, 20), expected(120, 20);
  cut.Draw(u"Abcdefghijklmnop", box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The same pixels as the longest start of the text that fits with three periods.
  std::u16string fitted;
  // Starts from the full text and drops one character at a time, so the first candidate that fits
  // is also the longest.
  for (std::u16string s = u"Abcdefghijklmnop"; !s.empty(); s.pop_back()) {
    std::u16string candidate = s + u"...";
    if (expected.Extent(candidate.c_str()).cx <= 60) {
      fitted = candidate;
      break;
    }
  }
  ASSERT_FALSE(fitted.empty());
  expected.Draw(fitted.c_str(), box, DT_SINGLELINE | DT_NOPREFIX);
  // Comparing whole images also proves that the glyphs stand in the same places, not only that the
  // widths agree.
  EXPECT_EQ(cut.image(), expected.image());
  EXPECT_LT(cut.Ink().right(), 60);

  TextCanvas clipped(120, 20);
  // The text is much wider than 30 pixels and the canvas goes on to 120, so ink beyond the
  // rectangle would show.
  clipped.Draw(u"Abcdefghijklmnop", RECT{0, 0, 30, 20}, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_LT(clipped.Ink().right(), 30) << "text stays inside its rectangle";

  TextCanvas opaque(120, 20);
  SetBkMode(opaque.dc(), OPAQUE);
  SetBkColor(opaque.dc(), RGB(0, 0, 255));
  opaque.Draw(u"Ab", box, DT_SINGLELINE | DT_NOPREFIX);
  // The first pixel lies in the corner of the text's cell, the second inside the box but to the
  // right of the two letters.
  EXPECT_EQ(opaque.at(1, 1), RGB(0, 0, 255)) << "the text's cell is filled";
  EXPECT_EQ(opaque.at(50, 1), RGB(255, 255, 255)) << "only the cell";
}

TEST(GdiText, MnemonicsAreUnderlined) {
  TextCanvas plain(80, 24), marked(80, 24);
  plain.Draw(u"File", RECT{0, 0, 80, 24}, DT_SINGLELINE);
  marked.Draw(u"&File", RECT{0, 0, 80, 24}, DT_SINGLELINE);
  // No letter of "File" goes below the baseline, so lower ink can only come from the underline.
  QRect p = plain.Ink(), m = marked.Ink();
  EXPECT_GT(m.bottom(), p.bottom()) << "the underline lies below the letters";
  EXPECT_LE(m.right(), p.right());
  TextCanvas raw(80, 24);
  raw.Draw(u"&File", RECT{0, 0, 80, 24}, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(raw.Ink().width(), p.width()) << "DT_NOPREFIX shows the ampersand";
}

TEST(GdiText, EscapementTurnsText) {
  CCanvas c(80, 80);
  HFONT upright = ArialFont(-16);
  // 900 tenths are 90 degrees counterclockwise: the text starts at the bottom, at y = 70, and runs
  // up the canvas.
  HFONT turned = ArialFont(-16, 900);
  SetBkMode(c.dc(), TRANSPARENT);
  HGDIOBJ old = SelectObject(c.dc(), turned);
  TextOutW(c.dc(), 10, 70, u"Vertical", 8);
  QRect ink = c.Ink();
  EXPECT_GT(ink.height(), 2 * ink.width()) << "900 tenths of a degree read upwards";
  EXPECT_LE(ink.bottom(), 70);
  SelectObject(c.dc(), upright);
  CCanvas flat(80, 80);
  SetBkMode(flat.dc(), TRANSPARENT);
  SelectObject(flat.dc(), upright);
  TextOutW(flat.dc(), 10, 10, u"Vertical", 8);
  EXPECT_GT(flat.Ink().width(), 2 * flat.Ink().height());
  // The stock font takes the place of the upright one, which can then be deleted. Stock objects
  // need no deletion.
  SelectObject(flat.dc(), GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(c.dc(), old);
  DeleteObject(upright);
  DeleteObject(turned);
}

TEST(GdiText, EnumeratesInstalledFaces) {
  // An empty face name with the default character set asks for the faces of all character sets.
  LOGFONTW filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::u16string> faces;
  EnumFontFamiliesExW(
      nullptr, &filter,
      [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) -> int {
        if (type & TRUETYPE_FONTTYPE) reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(lf->lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&faces), 0);
  EXPECT_NE(std::find(faces.begin(), faces.end(), u"Liberation Sans"), faces.end());
  int calls = 0;
  // The comma expression counts the call and then answers 0. Many faces match the filter, so a
  // count of 1 shows the stop.
  EnumFontFamiliesExW(
      nullptr, &filter, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int { return ++*reinterpret_cast<int*>(p), 0; },
      reinterpret_cast<LPARAM>(&calls), 0);
  EXPECT_EQ(calls, 1) << "a callback answering 0 stops the enumeration";
}

}  // namespace
