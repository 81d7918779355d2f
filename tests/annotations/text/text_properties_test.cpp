// The rich-text model: shrinking, the common font, plain text, overlapping runs and drawing.
#include "annotations/text/text_properties.h"

#include <gtest/gtest.h>

#include "fakes/recording_graphics_context.h"
#include "tests/annotations/text/text_test_support.h"

using namespace text_test;

// Builds small trees of paragraphs, lines and runs by value, applies one operation of the text
// model, and compares the changed fields with numbers worked out by hand. Run positions, widths
// and sizes are given directly, so the layout results don't depend on measuring a real font. A
// run's y is its baseline, and colours have red in the low byte. Drawing is checked in two ways:
// from the recorded text of the drawing calls, and from the pixels of a real bitmap.
TEST(TextPropertiesTest, ShrinkWidthToContentOnlyForSingleLeftLines) {
  // The content needs x 0 + width 120 + one font size of 20, which gives the 140 expected below.
  const CTextLine line = Line({MakeRun("Hello", 0, 20, 120, 20)});
  struct Case {
    const char* name;
    CTextProperties text;
    float expected;
  };
  CTextProperties forced = Text({Paragraph({line})}, 800);
  forced.forceWidth = true;
  // Only the first case shrinks. A second line, another alignment or forceWidth keeps 800, and a
  // box of 100 is not widened to the 140 its content needs.
  const Case cases[] = {
      {"one left line", Text({Paragraph({line})}, 800), 140},
      {"fixed width", forced, 800},
      {"two lines", Text({Paragraph({line, line})}, 800), 800},
      {"centered", Text({Paragraph({line}, 2)}, 800), 800},
      {"mixed alignment", Text({Paragraph({line}), Paragraph({line}, 1)}, 800), 800},
      {"content wider than the box", Text({Paragraph({line})}, 100), 100},
      {"no paragraphs", Text({}, 800), 800},
  };
  for (const Case& c : cases) {
    // Shrinking changes the object in place, so each case works on a copy of its const entry.
    CTextProperties text = c.text;
    text.ShrinkWidthToContent();
    EXPECT_FLOAT_EQ(text.width, c.expected) << c.name;
  }
}

TEST(TextPropertiesTest, ShrinkingRightAlignedTextMovesRunsThatStayRightOfZero) {
  CTextProperties text = Text(
      {Paragraph({Line({MakeRun("a", 700, 20, 80, 20)})}, 1), Paragraph({Line({MakeRun("b", 300, 40, 100, 20)})}, 1)},
      800);
  // Content is 80 + 20 and 100 + 20 → 120; the shift is 680, which the run at 300 cannot take.
  text.ShrinkWidthToContent();
  EXPECT_FLOAT_EQ(text.width, 120);
  // 700 - 680 = 20, so the run still ends at the right edge: 20 + 80 + 20 is the new width of 120.
  EXPECT_FLOAT_EQ(text.paragraphs[0].lines[0].runs[0].x, 20);
  // 300 - 680 would be -380, so this run keeps its place while the other one moves.
  EXPECT_FLOAT_EQ(text.paragraphs[1].lines[0].runs[0].x, 300);
}

// A set mask bit means that the attribute still holds for both fonts. The result goes into the
// object the method is called on, and its argument stays as it was.
TEST(TextPropertiesTest, IntersectWithClearsOnlyTheDifferingBits) {
  CFontInfo bold(QStringLiteral("Arial"), 0, 12, true, false, false, 0x0000FF);
  const CFontInfo regular(QStringLiteral("Arial"), 0, 12, false, false, false, 0x0000FF);
  bold.IntersectWith(regular);
  EXPECT_EQ(bold.mask, FONTINFO_MASK_ALL & ~CFM_BOLD);

  // The comparison is strict: "Arial" and "arial" count as different faces, and 12 and 12.001 as
  // different sizes. A differing face also takes the charset bit with it.
  CFontInfo face(QStringLiteral("Arial"), 0, 12, false, false, false, 0);
  face.IntersectWith(CFontInfo(QStringLiteral("arial"), 0, 12.001f, false, false, false, 0));
  EXPECT_EQ(face.mask, FONTINFO_MASK_ALL & ~(CFM_FACE | CFM_CHARSET | CFM_SIZE));
}

TEST(TextPropertiesTest, CommonFontAcrossParagraphs) {
  CTextRun red = MakeRun("a", 0, 20, 10, 20, 0x0000FF);
  CTextRun blue = MakeRun("b", 10, 20, 10, 20, 0xFF0000);
  // Copied from red, so that bold is the only attribute this run adds to the differences.
  CTextRun boldRed = red;
  boldRed.font.bold = 1;
  CTextProperties text = Text({Paragraph({Line({red, blue})}), Paragraph({Line({boldRed})})}, 800);
  text.ComputeCommonFont();
  // Differences add up over the whole text: the colour bit falls within the first line, the bold
  // bit only through the second paragraph.
  EXPECT_EQ(text.commonFont.mask, FONTINFO_MASK_ALL & ~(CFM_COLOR | CFM_BOLD));
  EXPECT_EQ(text.commonFont.faceName, "Arial");

  CTextProperties empty;
  // 7 is a marker value: if the common font were reset for an empty text, it would be lost.
  empty.commonFont.size = 7;
  empty.ComputeCommonFont();
  EXPECT_FLOAT_EQ(empty.commonFont.size, 7);  // left alone without paragraphs
}

// A bullet is an ordinary run holding the bullet character, so it appears in the plain text like
// any other. The line feed stands between paragraphs only, with none after the last.
TEST(TextPropertiesTest, PlainTextKeepsBulletsAndJoinsParagraphsWithLineFeeds) {
  const QString bullet{QChar(kBulletCharacter)};
  CTextProperties text =
      Text({Paragraph({Line({MakeRun(bullet, 0, 20, 10, 20), MakeRun("a", 20, 20, 10, 20)})}, 0, true),
            Paragraph({Line({MakeRun(bullet, 0, 40, 10, 20), MakeRun("b", 20, 40, 10, 20)})}, 0, true)},
           800);
  EXPECT_EQ(text.GetPlainText(), bullet + "a\n" + bullet + "b");
}

TEST(TextPropertiesTest, HeightAndExtentOfLines) {
  CTextProperties text = Text({Paragraph({Line({MakeRun("a", 5, 20, 30, 20), MakeRun("b", 35, 24, 10, 10)})})}, 800);
  text.UpdateHeight();
  EXPECT_FLOAT_EQ(text.height, 30);  // 20 + 20 / 2 against 24 + 10 / 2
  // Both runs reach 55 once their font size is added (5 + 30 + 20 and 35 + 10 + 10); less the left
  // edge at 5, that is 50.
  EXPECT_FLOAT_EQ(text.paragraphs[0].lines[0].GetExtent(), 35 + 10 + 10 - 5);
  // A line without runs answers -1, which callers can tell apart from a measured extent.
  EXPECT_FLOAT_EQ(CTextLine().GetExtent(), -1);
}

TEST(TextPropertiesTest, CloneIsDeepAndDropsCharacterIndexes) {
  CTextProperties text = Text({Paragraph({Line({MakeRun("a", 0, 20, 10, 20)})}, 1)}, 300);
  text.paragraphs[0].lines[0].runs[0].charIndex = 4;
  text.forceWidth = true;
  text.scaleMode = 1;
  auto copy = text.Clone();
  // The original is changed after cloning, so runs shared between the two would show up in the
  // copy.
  text.paragraphs[0].lines[0].runs[0].text = "changed";
  EXPECT_EQ(copy->paragraphs[0].lines[0].runs[0].text, "a");
  // The index 4 is not carried over; -1 stands for a run without an index.
  EXPECT_EQ(copy->paragraphs[0].lines[0].runs[0].charIndex, -1);
  EXPECT_TRUE(copy->forceWidth);
  EXPECT_EQ(copy->scaleMode, 1);
  EXPECT_EQ(copy->paragraphs[0].justification, 1);
}

TEST(TextPropertiesTest, OverlappingRunsNeedCharacterIndexes) {
  // The first run covers 0 to 40 and the second 20 to 60, so they share 20 units, yet they count
  // only once both have an index.
  CTextProperties text = Text({Paragraph({Line({MakeRun("ab", 0, 20, 40, 20), MakeRun("cd", 20, 20, 40, 20)})})}, 800);
  EXPECT_FALSE(text.HasOverlappingRuns());  // runs without an index are passed over
  text.paragraphs[0].lines[0].runs[0].charIndex = 0;
  text.paragraphs[0].lines[0].runs[1].charIndex = 2;
  EXPECT_TRUE(text.HasOverlappingRuns());
  text.paragraphs[0].lines[0].runs[1].x = 40;  // touching edges do not overlap
  EXPECT_FALSE(text.HasOverlappingRuns());
}

// Merging needs equal fonts and runs of the same kind, tabs with tabs or words with words, and the
// mixed pair is tried in both directions. All runs here start at x 0, so the check does not ask
// for the second to begin where the first ends.
TEST(TextPropertiesTest, CanMergeKeepsTabsApart) {
  const CTextRun word = MakeRun("ab", 0, 20, 10, 20);
  const CTextRun tab = MakeRun("\t", 0, 20, 10, 20);
  const CTextRun tabs = MakeRun("\t\t", 0, 20, 10, 20);
  CTextRun bold = word;
  bold.font.bold = 1;
  EXPECT_TRUE(word.CanMergeWith(word));
  EXPECT_FALSE(word.CanMergeWith(tab));
  EXPECT_FALSE(tab.CanMergeWith(word));
  EXPECT_TRUE(tabs.CanMergeWith(tab));
  EXPECT_FALSE(word.CanMergeWith(bold));
}

TEST(TextPropertiesTest, DrawGreeksSmallRunsSkipsTabsAndStopsAtTheBottomLimit) {
  CTextProperties text = Text({Paragraph({Line({MakeRun("small", 2, 20, 40, 10, 0x0000FF),
                                                MakeRun("\t", 42, 20, 10, 10), MakeRun("big", 52, 20, 30, 20)}),
                                          Line({MakeRun("below", 2, 50, 40, 20)})})},
                              800);
  CRecordingGraphicsContext context(200, 100);
  // The last three arguments are the bottom limit for baselines (50), the alpha (200) and the
  // smallest size drawn as text (15). "small" at size 10 becomes a bar, "big" at 20 is drawn as
  // text, and "below" has its baseline exactly on the limit.
  text.Draw(&context, Gdiplus::RectF(0, 0, 200, 100), 50, 200, 15);
  std::vector<std::string> fills, strings;
  for (const std::string& call : context.Calls()) {
    if (call.rfind("FillRectangle", 0) == 0) fills.push_back(call);
    if (call.rfind("DrawString", 0) == 0) strings.push_back(call);
  }
  // The bar is 7.5 high at half the alpha (200 >> 1 = 0x64), in the run's red.
  ASSERT_EQ(fills.size(), 1u);
  // The bar stands on the baseline: 20 - 7.5 = 12.5. The tab is also below size 15 but gets no
  // bar, which is why there is one fill only.
  EXPECT_EQ(fills[0], "FillRectangle(solid(#64FF0000) 2,12.5,40,7.5)");
  ASSERT_EQ(strings.size(), 1u);  // "big"; the line at the bottom limit is not drawn
  EXPECT_NE(strings[0].find("\"big\""), std::string::npos);
}

TEST(TextPropertiesTest, DrawLeavesGlyphInkInsideTheRunBox) {
  CTextProperties text = Text({Paragraph({Line({MakeRun("Hello", 10, 40, 80, 30)})})}, 800);
  ZDBitmap bitmap(120, 60);
  {
    // The inner scope ends the context before the bitmap's pixels are read.
    ZDGraphicsContext context(&bitmap);
    text.Draw(&context, Gdiplus::RectF(0, 0, 120, 60), 100, 255, 0);
  }
  const QImage image = bitmap.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32);
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Pixels less than half opaque are ignored, so faint antialiased edges don't count as ink.
      if (qAlpha(image.pixel(x, y)) < 128) continue;
      // The run spans x 10 to 90, with one pixel of slack on each side, and y from one font size
      // (30) above the baseline at 40 to 8 below it.
      const bool inBox = x >= 9 && x <= 91 && y >= 40 - 30 && y <= 40 + 8;  // descenders may pass the baseline
      (inBox ? inside : outside)++;
    }
  // Without this lower bound, a bitmap with nothing drawn on it would pass the check for ink
  // outside.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}
