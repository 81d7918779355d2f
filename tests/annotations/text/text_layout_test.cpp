// Laying rich text out through the layout control and reading it back: line breaks, run
// splitting, alignment, bullets, empty paragraphs, shrinking, right-to-left text and zoom.
#include "annotations/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/win/rich_edit_control.h"
#include "tests/annotations/text/text_test_support.h"

namespace {

CFontInfo Arial(float size, COLORREF color = 0) {
  return CFontInfo(QStringLiteral("Arial"), 0, size, false, false, false, color);
}

// Runs joined by "|", lines by " / ", paragraphs by " // "; tabs as "\t", empty runs as "()".
std::string Describe(const CTextProperties& text) {
  std::string out;
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    if (p) out += " // ";
    const auto& lines = text.paragraphs[p].lines;
    for (size_t l = 0; l < lines.size(); ++l) {
      if (l) out += " / ";
      for (size_t r = 0; r < lines[l].runs.size(); ++r) {
        if (r) out += "|";
        const QString& t = lines[l].runs[r].text;
        out += t.isEmpty() ? "()" : t.toStdString();
      }
    }
  }
  return out;
}

// Paragraphs of one font filled into a wrapping control of the width and built back.
std::unique_ptr<CTextProperties> Lay(const QString& string, int width, float size = 20) {
  return CreateTextFromString(string, Arial(size), width, 400, true);
}

}  // namespace

TEST(TextLayoutTest, LineBreaksAndRunsForTextsAndWidths) {
  const QString hebrew = QString::fromUtf8("שלום");
  struct Case {
    QString text;
    int width;
    // The expected string in the form Describe gives. A tab is always a run of its own here, a
    // change of writing direction splits a run although the font stays the same, and a final
    // newline opens one more paragraph that holds an empty run.
    std::string expected;
  } cases[] = {
      {"Hello world", 800, "Hello world"},
      {"Hello world", 80, "Hello  / world"},  // the space stays at the end of the first line
      {"Hello big world", 110, "Hello big  / world"},
      {"abcdefghijklmnop", 60, "abcdef / ghijkl / mnop"},  // no space: broken anywhere
      {"ab\tcd", 800, "ab|\t|cd"},
      {"ab " + hebrew, 800, "ab |" + hebrew.toStdString()},
      {"one\ntwo", 800, "one // two"},
      {"a\n\nb", 800, "a // () // b"},
      {"a\n", 800, "a // ()"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(*Lay(c.text, c.width)), c.expected) << c.text.toStdString() << " at " << c.width;
}

TEST(TextLayoutTest, RunsFollowEachOtherAndWidthsReachTheLineEnd) {
  auto text = Lay("ab\tcd", 800);
  const auto& runs = text->paragraphs[0].lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FLOAT_EQ(runs[0].x, 0);
  // Each run must start where the one before it ends, so a gap or an overlap shows up at its
  // index.
  for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i].x + runs[i].width, runs[i + 1].x, 0.01) << i;
  EXPECT_GT(runs[1].width, runs[0].width / 2);  // the tab reaches its stop
  // y is the baseline, which all runs of a line share whatever their text.
  EXPECT_FLOAT_EQ(runs[0].y, runs[2].y);
  // The baseline lies below the top by the ascent of a 20-pixel face (about 18).
  EXPECT_NEAR(runs[0].y, 18, 1.5);
}

TEST(TextLayoutTest, SecondLineLiesOneLineBelowTheFirst) {
  // At 80 units the line breaks after "Hello ", so there are two lines of one run each.
  auto text = Lay("Hello world", 80);
  const auto& lines = text->paragraphs[0].lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[1].runs[0].x, 0);
  // Baselines are compared, so their distance is the full line height, about 23 for a size of 20.
  EXPECT_NEAR(lines[1].runs[0].y - lines[0].runs[0].y, 23, 1.5);  // a line of Arial 20
  // The wrapping space adds nothing to the first line's width.
  auto word = Lay("Hello", 800);
  EXPECT_NEAR(lines[0].runs[0].width, word->paragraphs[0].lines[0].runs[0].width, 0.01);
  EXPECT_FLOAT_EQ(text->width, 80);  // two lines keep the width
  // The text ends half a font size below its last baseline: 20 / 2 = 10.
  EXPECT_NEAR(text->height, lines[1].runs[0].y + 10, 0.01);
}

TEST(TextLayoutTest, AlignmentShiftsTheLine) {
  CTextProperties model =
      text_test::Text({text_test::Paragraph({text_test::Line({text_test::MakeRun("Hello", 0, 0, 0, 20)})})}, 400);
  // Indexed by the justification code: 0 is left, 1 right and 2 centred.
  float widths[4] = {};
  float lefts[4] = {};
  for (int justification : {0, 1, 2}) {
    // The layout returns a new text and leaves the model as it is, so the same model serves for
    // each round.
    model.paragraphs[0].justification = justification;
    auto laid = RelayoutTextAtWidth(model, 400);
    ASSERT_EQ(laid->paragraphs[0].justification, justification);
    const CTextRun& run = laid->paragraphs[0].lines[0].runs[0];
    widths[justification] = run.width;
    lefts[justification] = run.x;
  }
  EXPECT_FLOAT_EQ(lefts[0], 0);
  // Right-aligned text ends at the edge of the 400 units; centred text below has its middle at
  // 200.
  EXPECT_NEAR(lefts[1] + widths[1], 400, 0.5);
  EXPECT_NEAR(lefts[2] + widths[2] / 2, 200, 0.5);
  // Alignment may move a run but must not change its width.
  EXPECT_NEAR(widths[0], widths[1], 0.01);
}

TEST(TextLayoutTest, BulletRunsOpenBulletedParagraphs) {
  using namespace text_test;
  CTextRun big = MakeRun("Big", 0, 0, 0, 30, 0x00FF00);
  CTextRun small = MakeRun("small", 0, 0, 0, 20);
  for (int justification : {0, 2}) {
    // The model only sets the bullet flag and has no bullet run. The layout adds that run, which
    // makes three runs out of two.
    CTextProperties model = Text({Paragraph({Line({big, small})}, justification, true)}, 400);
    auto laid = RelayoutTextAtWidth(model, 400);
    const auto& runs = laid->paragraphs[0].lines[0].runs;
    ASSERT_EQ(runs.size(), 3u) << justification;
    const CTextRun& bullet = runs[0];
    EXPECT_TRUE(bullet.IsBullet());
    EXPECT_EQ(bullet.font.faceName, "Symbol");
    EXPECT_FLOAT_EQ(bullet.font.size, 30);  // the largest size of the line
    // The bullet is half as wide as its size: 30 / 2 = 15.
    EXPECT_FLOAT_EQ(bullet.width, 15);
    // The colour is that of "Big", which is both the first and the largest run of the line.
    EXPECT_EQ(bullet.font.color, 0x00FF00u);
    EXPECT_FLOAT_EQ(bullet.y, runs[1].y);
    if (justification == 0) {
      EXPECT_FLOAT_EQ(bullet.x, 0);
      EXPECT_GE(runs[1].x, bullet.width);  // the text starts after the bullet
    } else {
      // In a centred line the bullet moves with the text and sits one bullet size, 30 units, to
      // its left.
      EXPECT_FLOAT_EQ(bullet.x, runs[1].x - 30);
    }
    // Filling skips the bullet run: laying out again gives the same runs.
    auto again = RelayoutTextAtWidth(*laid, 400);
    EXPECT_EQ(Describe(*again), Describe(*laid));
    EXPECT_FLOAT_EQ(again->paragraphs[0].lines[0].runs[1].x, runs[1].x);
  }
}

TEST(TextLayoutTest, EmptyParagraphKeepsItsHeightPositionAndFont) {
  using namespace text_test;
  // An empty paragraph is kept as one line with an empty run. That run carries the font of the
  // paragraph break, which alone determines the height of the line.
  CTextRun breakRun = MakeRun("", 0, 0, 0, 40, 0xFF0000);
  CTextProperties model = Text({Paragraph({Line({MakeRun("a", 0, 0, 0, 20)})}), Paragraph({Line({breakRun})}),
                                Paragraph({Line({MakeRun("b", 0, 0, 0, 20)})})},
                               400);
  auto laid = RelayoutTextAtWidth(model, 400);
  ASSERT_EQ(Describe(*laid), "a // () // b");
  const CTextRun& empty = laid->paragraphs[1].lines[0].runs[0];
  EXPECT_FLOAT_EQ(empty.font.size, 40);
  EXPECT_EQ(empty.font.color, 0xFF0000u);
  EXPECT_FLOAT_EQ(empty.x, 0);
  EXPECT_FLOAT_EQ(empty.width, 0);
  const float a = laid->paragraphs[0].lines[0].runs[0].y, b = laid->paragraphs[2].lines[0].runs[0].y;
  EXPECT_GT(empty.y, a + 30);  // a 40-unit line between the two
  // A line of size 20 takes about 23 units and one of 40 about 46, so the two baselines are some
  // 69 apart.
  EXPECT_GT(b - a, 60);
}

TEST(TextLayoutTest, ShrinkToContentAndEmptyControls) {
  auto text = Lay("Hi", 800);
  const CTextRun& run = text->paragraphs[0].lines[0].runs[0];
  EXPECT_NEAR(text->width, run.width + 20, 0.01);  // the extent: width plus one size
  EXPECT_FALSE(text->forceWidth);

  CRichEditControl empty(300, 100, kRichEditStyleWrap);
  // The zoom is given as a fraction, 3/2. The control's 300 pixels therefore stand for 300 / 1.5 =
  // 200 units, the width expected below.
  empty.SetZoom(3, 2);
  CTextProperties built;
  built.BuildFromRichEdit(empty, empty.GetZoom());
  // A control without text gives no paragraphs at all, unlike an empty paragraph between others,
  // so code that takes the first paragraph has to check.
  EXPECT_TRUE(built.paragraphs.empty());
  EXPECT_FLOAT_EQ(built.width, 200);
  EXPECT_FLOAT_EQ(built.height, 0);
}

TEST(TextLayoutTest, RightToLeftRunsRunLeftwards) {
  // Three Hebrew words, the middle one bold: three runs whose x decrease in character order.
  CRichEditControl control(400, 200, kRichEditStyleWrap);
  const QString words = QString::fromUtf8("שלום עולם טוב");
  control.InsertText(0, words);
  control.SetCharFormat(0, control.GetTextLength(), Arial(20).ToCharFormat());
  CHARFORMAT2W bold;
  // Only the attributes named in the mask are applied, so the bold word keeps the face and size
  // set for the whole text.
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  // The first word takes positions 0 to 3 and the space 4, so the range from 5 up to but not
  // including 9 is the second word.
  control.SetCharFormat(5, 9, bold);
  PARAFORMAT2 right;
  right.dwMask = PFM_ALIGNMENT;
  right.wAlignment = PFA_RIGHT;
  control.SetParaFormat(0, control.GetTextLength(), right);
  CTextProperties text;
  // The width is fixed before building, so the text keeps its 400 units instead of shrinking to
  // its content and the right edge can be checked against 400.
  text.SetFixedWidth(400);
  text.BuildFromRichEdit(control, 1);
  const auto& runs = text.paragraphs.at(0).lines.at(0).runs;
  ASSERT_EQ(runs.size(), 3u) << Describe(text);
  EXPECT_EQ(text.paragraphs[0].justification, 1);
  EXPECT_GT(runs[0].x, runs[1].x);
  EXPECT_GT(runs[1].x, runs[2].x);
  EXPECT_TRUE(runs[1].font.bold);
  EXPECT_NEAR(runs[0].x + runs[0].width, 400, 0.5);  // the first word ends at the right edge
  // In right-to-left text the end of a run lies left of its start, so a plain difference of
  // positions would be negative; the stored widths must be positive.
  for (const CTextRun& r : runs) EXPECT_GT(r.width, 5);
}

TEST(TextLayoutTest, ApplyFontRecoloursAndShrinksBack) {
  using namespace text_test;
  auto original = Lay("Some words", 300);
  ASSERT_LT(original->width, 300);
  // The text had shrunk to its content, so it is widened by hand to show that applying a font
  // shrinks it again.
  original->width = 300;
  CFontInfo red;
  // With only the colour in the mask, the other fields of this font are not applied and the runs
  // keep their size of 20.
  red.mask = CFM_COLOR;
  red.color = 0x0000FF;
  auto recoloured = ApplyFontToText(*original, red);
  EXPECT_EQ(Describe(*recoloured), "Some words");
  for (const CTextRun& r : recoloured->paragraphs[0].lines[0].runs) {
    EXPECT_EQ(r.font.color, 0x0000FFu);
    EXPECT_FLOAT_EQ(r.font.size, 20);
  }
  EXPECT_FLOAT_EQ(recoloured->width, Lay("Some words", 800)->width);
  EXPECT_EQ(recoloured->commonFont.color, 0x0000FFu);
}

TEST(TextLayoutTest, ZoomedWindowGivesUnzoomedPositions) {
  auto text = Lay("Hello world", 800);
  // The window is 800 by 400 pixels, which at a zoom of 2 leaves 400 units for the line, still
  // enough for both words.
  auto zoomed = CreateTextAnnotationInWindow(*text, 10, 10, 810, 410, 2.0);
  EXPECT_EQ(Describe(*zoomed), "Hello world");
  const CTextRun& a = text->paragraphs[0].lines[0].runs[0];
  const CTextRun& b = zoomed->paragraphs[0].lines[0].runs[0];
  // The positions are divided by the zoom, so they match the layout at a zoom of 1 up to rounding.
  EXPECT_NEAR(b.width, a.width, 0.01);
  EXPECT_NEAR(b.y, a.y, 0.01);
}

TEST(TextLayoutTest, RtfTextIsLaidOut800WideWhenNoWidthIsGiven) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs30 ";
  // Sixty words of this size are far wider than 800 units, so the text has to wrap; text of one
  // line would shrink below that width.
  for (int i = 0; i < 60; ++i) rtf += "word ";
  rtf += "}";
  // Set to a failure first, so the S_OK below can only come from the call.
  HRESULT hr = E_FAIL;
  auto text = CreateTextFromRtf(rtf, 0, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(text);
  EXPECT_GT(text->paragraphs[0].lines.size(), 1u);
  EXPECT_FLOAT_EQ(text->width, 800);
  EXPECT_TRUE(text->forceWidth);
  for (const CTextLine& line : text->paragraphs[0].lines)
    for (const CTextRun& r : line.runs) EXPECT_LE(r.x + r.width, 800.5);

  CFontInfo common;
  EXPECT_EQ(GetRtfCommonFont(rtf, 0, common), S_OK);
  EXPECT_FLOAT_EQ(common.size, 20);  // 30 half points: 300 twips, 20 units
  EXPECT_EQ(common.faceName, "Arial");
  // Text that is not RTF gives a null pointer and the same E_INVALIDARG as the reader itself.
  EXPECT_EQ(CreateTextFromRtf("plain words", 0, &hr), nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(TextLayoutTest, UnitsAndCharacterClasses) {
  // A text unit is 15 twips: 300 / 15 = 20.
  EXPECT_NEAR(TwipsToTextUnits(300), 20, 1e-4);
  EXPECT_EQ(TextUnitsToTwips(20), 300);
  // Class 2 is neutral, 1 right to left and 0 the rest. U+0700 is already outside the range
  // counted as right to left.
  EXPECT_EQ(GetDirectionClass(u' '), 2);
  EXPECT_EQ(GetDirectionClass(QChar(0x05D0)), 1);
  EXPECT_EQ(GetDirectionClass(QChar(0x0700)), 0);
  // A vertical tab breaks the line within a paragraph, while a horizontal tab stays in the line as
  // a run.
  EXPECT_TRUE(IsLineBreakCharacter(u'\v'));
  EXPECT_FALSE(IsLineBreakCharacter(u'\t'));
}
