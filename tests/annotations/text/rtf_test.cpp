// RTF: our own text written, read and written again; RTF as word processors put it on the
// clipboard; and malformed RTF from outside.
#include "platform/win/rtf.h"

#include <gtest/gtest.h>

#include "annotations/text/text_layout.h"
#include "platform/win/rich_edit_control.h"
#include "tests/annotations/text/text_test_support.h"

namespace {

// A mismatch is reported as a non-fatal failure together with the reader's own error message, and
// the content is returned either way, so callers must check sizes before they index into it.
CRichTextContent Read(const std::string& rtf, HRESULT expected = S_OK) {
  CRichTextContent content;
  std::string error;
  EXPECT_EQ(ReadRtf(rtf, content, &error), expected) << error;
  return content;
}

}  // namespace

TEST(RtfTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  using namespace text_test;
  // Braces and the backslash are RTF syntax, so they come back as text only if the writer escapes
  // them. The colour is a COLORREF with red in the low byte: 0x0000FF is red.
  CTextRun bold = MakeRun("Bold {braces} \\ back", 0, 0, 0, 20, 0x0000FF);
  bold.font.bold = 1;
  // These characters come from several scripts, and the emoji needs two UTF-16 units in a QString,
  // so writer and reader have to keep surrogate pairs together.
  CTextRun styled = MakeRun(QString::fromUtf8("é€ שלום 😀"), 0, 0, 0, 13, 0x00FF00, "Times New Roman");
  styled.font.italic = styled.font.underline = styled.font.strikeOut = 1;
  CTextRun super = MakeRun("2", 0, 0, 0, 20);
  super.font.superscript = 1;
  // The face name has a letter outside ASCII, so the font table needs escaping as well as the
  // text.
  CTextRun sub = MakeRun("x", 0, 0, 0, 20, 0, QString::fromUtf8("Ärial"));
  sub.font.subscript = 1;
  sub.font.charSet = 238;
  // The paragraphs cover a tab between two formats, an empty paragraph whose only trace is the
  // font of its break, a bulleted one, and justifications 1, 2 and 3.
  const CTextProperties model =
      Text({Paragraph({Line({bold, MakeRun("\t", 0, 0, 0, 20), styled})}, 1),
            Paragraph({Line({MakeRun("", 0, 0, 0, 30, 0xFF0000)})}), Paragraph({Line({super, sub})}, 2, true),
            Paragraph({Line({MakeRun("end", 0, 0, 0, 20)})}, 3)},
           800);
  const std::string first = model.GetRtf();
  CRichEditControl control(800, 400, kRichEditStyleWrap);
  ASSERT_EQ(control.StreamInRtf(first), S_OK);
  // Comparing bytes catches any attribute that is lost or changed on the way through the control,
  // even one that is not checked below.
  EXPECT_EQ(control.StreamOutRtf(), first);

  CTextProperties back;
  back.BuildFromRichEdit(control, 1);
  // The bulleted paragraph gains its bullet run.
  EXPECT_EQ(back.GetPlainText(), model.GetPlainText().replace("\n2x", QString("\n") + QChar(kBulletCharacter) + "2x"));
  ASSERT_EQ(back.paragraphs.size(), 4u);
  EXPECT_EQ(back.paragraphs[0].justification, 1);
  EXPECT_TRUE(back.paragraphs[2].bullet);
  EXPECT_EQ(back.paragraphs[3].justification, 3);
  EXPECT_FLOAT_EQ(back.paragraphs[1].lines[0].runs[0].font.size, 30);
  // The tab is a run of its own, so the styled text is run 2 after the bold run and the tab.
  const CFontInfo& s = back.paragraphs[0].lines[0].runs[2].font;
  EXPECT_EQ(s.faceName, "Times New Roman");
  EXPECT_TRUE(s.italic && s.underline && s.strikeOut);
  EXPECT_EQ(s.color, 0x00FF00u);
  EXPECT_NEAR(s.size, 200.0 / 15, 1e-4);  // 195 twips are written as 20 half points: 200 twips
  // Run 0 is the bullet added by the layout, which moves the superscript to 1 and the subscript to
  // 2.
  EXPECT_TRUE(back.paragraphs[2].lines[0].runs[1].font.superscript);
  EXPECT_EQ(back.paragraphs[2].lines[0].runs[2].font.charSet, 238);
}

TEST(RtfTest, ReadsTheFormOfAWordProcessorWithStylesAndLists) {
  // The kind of text a word processor puts on the clipboard: generator, style sheet, list table,
  // a list paragraph with its list text, 8-bit and Unicode characters with fallbacks.
  const std::string rtf =
      "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\deflang1033"
      "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
      "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial{\\*\\falt Helvetica};}"
      "{\\f3\\fbidi \\froman\\fcharset2\\fprq2 Symbol;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
      "{\\stylesheet{\\ql \\f0\\fs24 \\snext0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
      "{\\*\\generator Writer 16;}{\\info{\\author Someone}}\\viewkind4"
      "\\pard\\plain \\ltrpar\\qc \\rtlch\\af1 \\ltrch\\f1\\fs28\\cf2 Caf\\'e9 \\b bold\\b0  \\u8364\\'80 "
      "{\\i ital}\\par"
      "{\\listtext\\pard\\plain \\f3\\fs24 \\'b7\\tab}\\pard\\plain \\ls1\\ql \\f0\\fs24 item\\par"
      "}";
  // One zero byte is appended to the RTF, as clipboard text often carries a terminator. It must
  // neither fail the read nor add a character.
  const CRichTextContent c = Read(rtf + std::string(1, '\0'));
  EXPECT_EQ(c.text, QString::fromUtf8("Café bold € ital\ritem"));
  ASSERT_EQ(c.paragraphs.size(), 2u);
  EXPECT_EQ(c.paragraphs[0].wAlignment, PFA_CENTER);
  EXPECT_EQ(c.paragraphs[0].wNumbering, PFN_NONE);
  EXPECT_EQ(c.paragraphs[1].wNumbering, PFN_BULLET);
  const CHARFORMAT2W& cafe = c.formats[0];
  EXPECT_EQ(cafe.szFaceName, "Arial");
  // \fs counts half points: 28 is 14 points, and at 20 twips a point that gives 280.
  EXPECT_EQ(cafe.yHeight, 280);
  // The colour table starts with an empty entry 0, so \cf2 is the red one after black.
  EXPECT_EQ(cafe.crTextColor, 0x0000FFu);
  // The family from \fswiss (0x20) is combined with the variable pitch from \fprq2 (2).
  EXPECT_EQ(cafe.bPitchAndFamily, 0x22);
  // Formats are indexed by character: 5 is the "b" of "bold", 10 the euro sign after \b0, and 13
  // the "t" of "ital".
  EXPECT_TRUE(c.formats[5].dwEffects & CFE_BOLD);
  EXPECT_FALSE(c.formats[10].dwEffects & CFE_BOLD);
  EXPECT_TRUE(c.formats[13].dwEffects & CFE_ITALIC);
  EXPECT_EQ(c.formats.back().szFaceName, "Times New Roman");

  // Laid out, the two paragraphs become the expected runs.
  CRichEditControl control(800, 400, kRichEditStyleWrap);
  ASSERT_EQ(control.StreamInRtf(rtf), S_OK);
  CTextProperties text;
  text.BuildFromRichEdit(control, 1);
  ASSERT_EQ(text.paragraphs.size(), 2u);
  const auto& runs = text.paragraphs[0].lines[0].runs;
  // A run ends where the format changes, so the plain text, the bold word, the plain stretch with
  // the euro sign and the italic word make four.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, QString::fromUtf8("Café "));
  EXPECT_EQ(runs[1].text, "bold");
  EXPECT_EQ(runs[2].text, QString::fromUtf8(" € "));
  EXPECT_EQ(runs[3].text, "ital");
  EXPECT_TRUE(text.paragraphs[1].lines[0].runs[0].IsBullet());
  EXPECT_EQ(text.paragraphs[1].lines[0].runs[1].text, "item");
}

TEST(RtfTest, ReadsTheFormOfAnOfficeSuiteWithCodePagesAndOldBullets) {
  // Another writer: font table without groups, Cyrillic and Japanese bytes in their fonts' code
  // pages, a right-aligned paragraph, old-style bullets, \uN with a two-character fallback.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0\\adeflang1025\n"
      "{\\fonttbl\\f0\\fswiss\\fprq2\\fcharset204 Liberation Sans;\\f1\\fnil\\fcharset128 MS Gothic;}\n"
      "{\\colortbl;\\red0\\green128\\blue0;}\n"
      "\\pard\\plain\\qr\\f0\\fs20\\cf1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\f1\\'82\\'a0\\'82\\'a2\\par\n"
      "\\pard{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\uc2 \\u1488\\'3f\\'3f "
      "x\\par\n"
      "}";
  const CRichTextContent c = Read(rtf);
  EXPECT_EQ(c.text, QString::fromUtf8("Привет あい\rא x"));
  ASSERT_EQ(c.paragraphs.size(), 2u);
  EXPECT_EQ(c.paragraphs[0].wAlignment, PFA_RIGHT);
  EXPECT_EQ(c.paragraphs[1].wNumbering, PFN_BULLET);
  // \pard resets the right alignment of the paragraph before.
  EXPECT_EQ(c.paragraphs[1].wAlignment, PFA_LEFT);
  EXPECT_EQ(c.formats[0].szFaceName, "Liberation Sans");
  EXPECT_EQ(c.formats[0].bCharSet, 204);
  EXPECT_EQ(c.formats[0].crTextColor, 0x008000u);
  EXPECT_EQ(c.formats[0].yHeight, 200);
  // Six Cyrillic letters, a space and the first Japanese character come before it, so index 8 is
  // the second Japanese character.
  EXPECT_EQ(c.formats[8].szFaceName, "MS Gothic");
}

TEST(RtfTest, MalformedRtfFailsClearlyOrIsSkipped) {
  struct Case {
    const char* name;
    std::string rtf;
    HRESULT expected;
    QString text;
  } cases[] = {
      {"empty", "", E_INVALIDARG, ""},
      {"not rtf", "hello {\\b x}", E_INVALIDARG, ""},
      {"unclosed group", "{\\rtf1 abc{\\b def}", E_FAIL, ""},
      {"cut inside a control word", "{\\rtf1 abc\\", E_FAIL, ""},
      {"closing groups after the end", "{\\rtf1 abc}}}junk", S_OK, "abc"},
      {"too deep", "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}", E_FAIL, ""},
      {"just deep enough",
       "{\\rtf1 " + std::string(kMaxRtfGroupDepth - 1, '{') + "x" + std::string(kMaxRtfGroupDepth - 1, '}') + "}", S_OK,
       "x"},
      {"huge numbers",
       "{\\rtf1 \\fs999999999999999999999 \\cf88888888888 \\f-99999999999 \\uc99999999 \\u-99999999999 a}", S_OK,
       QString(QChar(0x8000))},
      {"binary larger than the text", "{\\rtf1 a\\bin999999999 xyz}", E_FAIL, ""},
      {"binary data skipped", "{\\rtf1 a\\bin3 }}}b}", S_OK, "ab"},
      {"unknown destinations", "{\\rtf1 a{\\*\\secret hidden {nested}}{\\pict 0123}b}", S_OK, "ab"},
      {"bad hex", "{\\rtf1 a\\'zzb\\'4}", S_OK, "azzb"},
      {"long control word", "{\\rtf1 \\" + std::string(5000, 'q') + " x}", S_OK, "x"},
      {"font table that never ends its names", "{\\rtf1 {\\fonttbl{\\f0 " + std::string(3000, 'n') + "}}\\f0 y}", S_OK,
       "y"},
  };
  for (const Case& c : cases) {
    CRichTextContent content;
    // The content is filled beforehand to show both outcomes: a failed read must leave the old
    // text alone, and a successful one must replace it and the four stale formats.
    content.text = "kept";
    content.formats.resize(4);
    std::string error;
    EXPECT_EQ(ReadRtf(c.rtf, content, &error), c.expected) << c.name;
    if (c.expected == S_OK) {
      EXPECT_EQ(content.text, c.text) << c.name;
      // There is one format per UTF-16 unit of the text, which other code relies on when it
      // indexes both by the same position.
      EXPECT_EQ(content.formats.size(), static_cast<size_t>(content.text.size())) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
      EXPECT_EQ(content.text, "kept") << c.name;
    }
  }
}

TEST(RtfTest, TextLongerThanTheLimitFails) {
  std::string rtf = "{\\rtf1 ";
  // One character over the limit is the smallest text that has to fail.
  rtf.append(kMaxRtfCharacters + 1, 'a');
  rtf += "}";
  CRichTextContent content;
  std::string error;
  EXPECT_EQ(ReadRtf(rtf, content, &error), E_FAIL);
  // E_FAIL is also the result for unclosed groups and excessive depth, so the message is what
  // shows that the limit was hit.
  EXPECT_EQ(error, "text too long");
}

TEST(RtfTest, FontNamesReadTheirUnicodeEscapes) {
  const struct {
    const char* rtf;
    const char* face;
  } cases[] = {
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset238 Times\\u729?x;}}\\f0 y}", "Times\xcb\x99x"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\u26085\\'93 Gothic;}}\\f0 y}", "\xe6\x97\xa5 Gothic"},
      {"{\\rtf1{\\fonttbl{\\f0 Plain;}}\\f0 y}", "Plain"},
  };
  for (const auto& c : cases) {
    CRichTextContent content;
    ASSERT_EQ(ReadRtf(c.rtf, content), S_OK) << c.rtf;
    ASSERT_EQ(content.formats.size(), 1u) << c.rtf;
    EXPECT_EQ(QString(content.formats[0].szFaceName), QString::fromUtf8(c.face)) << c.rtf;
    // What is written of the face reads back to the same face.
    CRichTextContent again;
    ASSERT_EQ(ReadRtf(WriteRtf(content), again), S_OK) << c.rtf;
    EXPECT_EQ(QString(again.formats[0].szFaceName), QString(content.formats[0].szFaceName)) << c.rtf;
  }
}

// The scale to other programs is 4/3, so 42 becomes 56 and 21 becomes 28; the way back turns 56
// into 42. \fswiss merely begins like \fs, and \fs without digits has nothing to scale, so both
// stay as they are.
TEST(RtfTest, FontSizesAreRescaledAndNothingElse) {
  const struct {
    const char* rtf;
    CRtfSizeScale scale;
    const char* expected;
  } cases[] = {
      {"{\\rtf1\\f0\\fs42 a\\fs21 b}", kRtfSizeToOtherPrograms, "{\\rtf1\\f0\\fs56 a\\fs28 b}"},
      {"{\\rtf1\\fs56 a}", kRtfSizeFromOtherPrograms, "{\\rtf1\\fs42 a}"},
      {"{\\rtf1{\\f0\\fswiss Arial;}\\fs x}", kRtfSizeToOtherPrograms, "{\\rtf1{\\f0\\fswiss Arial;}\\fs x}"},
      {"{\\rtf1 \\\\fs42 text}", kRtfSizeToOtherPrograms, "{\\rtf1 \\\\fs42 text}"},  // an escaped backslash
      {"\\fs99999999999999", kRtfSizeToOtherPrograms, "\\fs133333333299999"},         // nine digits read, the rest text
  };
  for (const auto& c : cases)
    EXPECT_EQ(RescaleRtfFontSizes(c.rtf, c.scale.numerator, c.scale.denominator), c.expected) << c.rtf;
}
