// The rich text's tspan form inside a text element, read back, and its HTML form.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "tests/annotations/text/text_test_support.h"

using namespace text_test;

namespace {

// Checks the text's markup by writing a model to a string, comparing it with the exact expected
// form, and reading it back into a second model. The text element is opened before the model
// writes itself, because the model puts its own attributes on that open element and then adds
// nested tspans for paragraphs, lines and runs. Reading takes the parsed root element and must
// restore positions that the writer left out. The HTML form is only written, so it is compared as
// a string alone.
std::string WriteText(const CTextProperties& text) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->StartElement("text");
  text.WriteSvg(writer);
  writer->EndElement("text");
  return writer->GetString();
}

// Parses the string and hands its root element to the model, checking both results. The checks are
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. The
// document ends with this call, while the model is returned by value.
CTextProperties ReadText(const std::string& svg, HRESULT expected = S_OK) {
  TiXmlDocument document;
  EXPECT_EQ(ParseXmlString(document, svg), S_OK);
  CTextProperties text;
  EXPECT_EQ(text.ReadSvg(GetXmlRootElement(&document)), expected);
  return text;
}

}  // namespace

// A run that starts where the one before it ends writes neither x nor y. Here 0 + 40 = 40 and 40 +
// 50 = 90, so only the first run has a position, and the reader gets the others by adding up the
// widths.
TEST(TextSvgTest, RunsAfterTheirPredecessorWriteNoPosition) {
  CTextRun first = MakeRun("Ab", 0, 20, 40, 20, 0x0000FF);
  first.font.bold = 1;
  CTextProperties text =
      Text({Paragraph({Line({first, MakeRun("c", 40, 20, 50, 20), MakeRun("<d&>", 90, 20, 30, 20)})}, 2)}, 140);
  // The builder leaves the height alone, so it is set here to 30, the same value that baseline 20
  // + size 20 / 2 gives on reading. The final comparison of the two strings relies on this.
  text.height = 30;
  const std::string svg = WriteText(text);
  EXPECT_EQ(
      svg,
      "<text editwidth=\"140.00\" editheight=\"30.00\" forcewidth=\"0\">"
      "<tspan justification=\"center\" bullet=\"0\"><tspan>"
      "<tspan x=\"0.00\" y=\"20.00\" textLength=\"40.00\" font-family=\"Arial\" font-size=\"20.00\" "
      "font-weight=\"bold\" fill=\"#ff0000\">Ab</tspan>"
      "<tspan textLength=\"50.00\" font-family=\"Arial\" font-size=\"20.00\" fill=\"#000000\">c</tspan>"
      "<tspan textLength=\"30.00\" font-family=\"Arial\" font-size=\"20.00\" fill=\"#000000\">&lt;d&amp;&gt;</tspan>"
      "</tspan></tspan></text>");
  const CTextProperties back = ReadText(svg);
  ASSERT_EQ(back.paragraphs.size(), 1u);
  EXPECT_EQ(back.paragraphs[0].justification, 2);
  const auto& runs = back.paragraphs[0].lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  const float xs[] = {0, 40, 90};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(runs[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(runs[i].y, 20) << i;
    // Every attribute bit is set after reading, also for runs that had no font-weight in the
    // markup.
    EXPECT_EQ(runs[i].font.mask, FONTINFO_MASK_ALL);
  }
  EXPECT_EQ(runs[2].text, "<d&>");
  EXPECT_TRUE(runs[0].font.bold);
  EXPECT_EQ(runs[0].font.color, 0x0000FFu);
  // Reading also works out the common font: only the first run is bold, so the bold bit is
  // cleared.
  EXPECT_EQ(back.commonFont.mask & CFM_BOLD, 0u);
  // Writing the text that was read gives the same string again, so the round trip loses nothing.
  EXPECT_EQ(WriteText(back), svg);
}

TEST(TextSvgTest, PositionsAfterTabsBulletsAndInRightToLeftLines) {
  const QString bullet{QChar(kBulletCharacter)};
  // Each flag says whether that run must carry its own x. A run after a tab does even when it
  // touches it (10 + 30 = 40), and so does the one after the bullet. In the right-to-left line
  // each run lies left of the one before, so widths cannot be added up and all three are
  // positioned.
  struct Case {
    const char* name;
    CTextLine line;
    std::vector<bool> positioned;
  } cases[] = {
      {"after a tab",
       Line({MakeRun("a", 0, 20, 10, 20), MakeRun("\t", 10, 20, 30, 20), MakeRun("b", 40, 20, 10, 20),
             MakeRun("c", 50, 20, 10, 20)}),
       {true, false, true, false}},
      {"after a bullet",
       Line({MakeRun(bullet, 0, 20, 10, 20), MakeRun("a", 20, 20, 10, 20), MakeRun("b", 30, 20, 10, 20)}),
       {true, true, false}},
      {"right to left",
       Line({MakeRun("c", 50, 20, 10, 20), MakeRun("b", 30, 20, 20, 20), MakeRun("a", 0, 20, 30, 20)}),
       {true, true, true}},
  };
  for (const Case& c : cases) {
    const std::string svg = WriteText(Text({Paragraph({c.line})}, 100));
    std::vector<bool> found;
    // The line's tspan has no attributes, so adding the 7 characters of "<tspan>" lands on the
    // first run and skips the paragraph's tspan. From there each "<tspan " is a run, and the 10
    // characters compared show whether x is its first attribute.
    for (size_t pos = svg.find("<tspan><tspan") + 7; (pos = svg.find("<tspan ", pos)) != std::string::npos; ++pos)
      found.push_back(svg.compare(pos, 10, "<tspan x=\"") == 0);
    EXPECT_EQ(found, c.positioned) << c.name;
    const CTextProperties back = ReadText(svg);
    // Whether x was written or left out, each run must come back at the place it had.
    for (size_t i = 0; i < c.line.runs.size(); ++i) {
      EXPECT_FLOAT_EQ(back.paragraphs[0].lines[0].runs[i].x, c.line.runs[i].x) << c.name << i;
    }
  }
}

// font-size holds the reduced size, 13, and the full size, 20, goes into an attribute of its own.
// The shift changes sign on the way: an offset of -7 moves up on a y axis that grows downwards,
// while a positive baseline-shift means up. Reading must undo both.
TEST(TextSvgTest, ScriptRunsKeepTheirOriginalSizeAndShift) {
  CTextRun super = MakeRun("2", 10, 20, 8, 20);
  super.font.superscript = 1;
  super.font.scriptSize = 13;
  super.font.baselineOffset = -7;
  const std::string svg = WriteText(Text({Paragraph({Line({super})})}, 100));
  EXPECT_NE(
      svg.find("font-family=\"Arial\" supersuboriginalfont=\"20.00\" baseline-shift=\"7.00\" font-size=\"13.00\" "),
      std::string::npos)
      << svg;
  const CTextProperties back = ReadText(svg);
  const CFontInfo& f = back.paragraphs[0].lines[0].runs[0].font;
  EXPECT_TRUE(f.superscript);
  EXPECT_FALSE(f.subscript);
  EXPECT_FLOAT_EQ(f.size, 20);
  EXPECT_FLOAT_EQ(f.scriptSize, 13);
  EXPECT_FLOAT_EQ(f.baselineOffset, -7);
}

TEST(TextSvgTest, ReadingEdgeCases) {
  // No edit width: an error. Width 0: 800, then shrunk to the content (x 0 + width 50 + size 20).
  ReadText("<text editheight=\"30\"/>", E_INVALIDARG);
  // Also shows that the alignment is read in capitals and the size with a "px" suffix.
  const CTextProperties zero = ReadText(
      "<text editwidth=\"0\" editheight=\"30\"><tspan justification=\"RIGHT\"><tspan>"
      "<tspan x=\"0\" y=\"20\" textLength=\"50\" font-family=\"Arial\" font-size=\"20px\" fill=\"#00ff00\">a</tspan>"
      "<tspan textLength=\"10\" font-family=\"Arial\">b</tspan></tspan></tspan></text>");
  EXPECT_EQ(zero.paragraphs[0].justification, 1);
  // Run a reaches 0 + 50 + 20 = 70 and run b only 50 + 10 + 0 = 60, so the farther one sets the
  // width, although it is not the last.
  EXPECT_FLOAT_EQ(zero.width, 70);  // all right-aligned: 800 shrinks to the extent 50 + 20 - 0
  const CTextRun& b = zero.paragraphs[0].lines[0].runs[1];
  EXPECT_FLOAT_EQ(b.font.size, 0);  // no font-size: size 0
  EXPECT_EQ(b.font.color, 0u);
  EXPECT_FLOAT_EQ(zero.height, 30);  // editheight is replaced: baseline 20 + size 20 / 2
}

TEST(TextSvgTest, HtmlFormIsExactAndEscaped) {
  CTextProperties right = Text({Paragraph({Line({MakeRun("Hi", 0, 20, 10, 12, 0x0000FF)})}, 1)}, 100);
  // The colour's bytes are turned round, from 0x0000FF with red lowest to #ff0000, and the size
  // has six decimals.
  EXPECT_EQ(right.GetHtml(), "<p align='right'><font size='12.000000' face='Arial' color = '#ff0000'>Hi</font></p>");

  const QString bullet{QChar(kBulletCharacter)};
  // Both the text and the face name contain quotes, because the face goes into a quoted attribute
  // and would end it early if left unescaped.
  CTextRun styled = MakeRun("a<b>&'\"", 20, 20, 10, 10, 0x123456, "Evil' onload='x");
  styled.font.bold = styled.font.italic = styled.font.underline = 1;
  // The bullet run is written as bold Georgia of size 11 whatever its own font, keeping only its
  // colour. The paragraph without lines leaves no trace, and the unknown alignment 7 gives the run
  // without a p element around it.
  CTextProperties list = Text({Paragraph({Line({MakeRun(bullet, 0, 20, 5, 10, 0xFF0000), styled})}, 0, true),
                               Paragraph({}, 1), Paragraph({Line({MakeRun("x", 0, 40, 5, 10)})}, 7)},
                              100);
  EXPECT_EQ(list.GetHtml(),
            QString("<p align='left'><font size='11.000000' face='Georgia' color = '#0000ff'><b>") + bullet +
                "</b></font><font size='10.000000' face='Evil&#39; onload=&#39;x' color = '#563412'><b><i><u>"
                "a&lt;b&gt;&amp;&#39;&quot;</u></i></b></font></p>"
                "<font size='10.000000' face='Arial' color = '#000000'>x</font>");
  EXPECT_EQ(CTextProperties().GetHtml(), "");
}
