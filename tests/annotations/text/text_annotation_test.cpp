// The text object: creation by click and drag, resizing and zoom, framing, properties, drawing
// and its page-file element.
#include "annotations/text/text_annotation.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "annotations/annotation_factory.h"
#include "annotations/font_info_prop.h"
#include "annotations/test_kind.h"
#include "annotations/text/text_layout.h"
#include "core/xml/xml_reader.h"
#include "fakes/recording_graphics_context.h"

namespace {

CFontInfo Arial(float size, COLORREF color = 0) {
  return CFontInfo(QStringLiteral("Arial"), 0, size, false, false, false, color);
}

// Holds one reference and releases it.
struct TextObject {
  // Takes over the reference the caller got from new or from a factory function, so there is no
  // AddRef to match the Release in the destructor.
  explicit TextObject(CoAnnotationText* object) : p(object) {}
  ~TextObject() { p->Release(); }
  CoAnnotationText* operator->() const { return p; }
  // GetRect reports edges; they are turned into a position and a size because most checks are
  // about width and height.
  Gdiplus::RectF Rect() const {
    float l, t, r, b;
    p->GetRect(&l, &t, &r, &b);
    return Gdiplus::RectF(l, t, r - l, b - t);
  }
  CoAnnotationText* p;
};

TextObject MakeText(const QString& string, float x = 20, float y = 20) {
  // Laid out 800 wide, the short strings of these tests stay on one line.
  auto* object = static_cast<CoAnnotationText*>(CreateTextAnnotation(string, Arial(20), nullptr, 800, 400, true));
  object->Offset(x, y);
  return TextObject(object);
}

}  // namespace

TEST(TextAnnotationTest, ClickCreatesABoxOfTheDefaultSize) {
  struct Case {
    float x;
    float left, right;
  } cases[] = {{500, 500, 800}, {100, 100, 500}};
  // The default box is 400 wide but ends at 800 at the latest: from 100 it reaches 500, while from
  // 500 it would reach 900 and is cut to a width of 300.
  for (const Case& c : cases) {
    TextObject text(new CoAnnotationText(nullptr));
    // Beginning and ending at the same point, with no ContinueCreate between them, is what makes
    // this a click.
    text->BeginCreate(nullptr, c.x, 200, 0, 0);
    text->EndCreate(nullptr, c.x, 200, 0);
    const Gdiplus::RectF r = text.Rect();
    EXPECT_FLOAT_EQ(r.X, c.left) << c.x;
    EXPECT_FLOAT_EQ(r.X + r.Width, c.right) << c.x;
    EXPECT_FLOAT_EQ(r.Y, 200) << c.x;
    EXPECT_FLOAT_EQ(r.Height, 60) << c.x;
    // The width is forced so that the still empty text keeps the width of the box instead of
    // shrinking to its content.
    EXPECT_TRUE(text->Text().forceWidth);
    EXPECT_FLOAT_EQ(text->Text().GetWidth(), c.right - c.left);
  }
  // A drag upwards and to the left keeps the box between the two points; the repaint spans them.
  TextObject dragged(new CoAnnotationText(nullptr));
  dragged->BeginCreate(nullptr, 400, 300, 0, 0);
  RECT repaint{};
  dragged->ContinueCreate(nullptr, 250, 150, 0, 0, &repaint);
  EXPECT_EQ(repaint.left, 250);
  EXPECT_EQ(repaint.top, 150);
  // The right and bottom edges of a RECT are exclusive, so the starting point 400, 300 is covered
  // only by 401, 301.
  EXPECT_EQ(repaint.right, 401);
  EXPECT_EQ(repaint.bottom, 301);
  dragged->EndCreate(nullptr, 250, 150, 0);
  const Gdiplus::RectF r = dragged.Rect();
  EXPECT_FLOAT_EQ(r.X, 250);
  EXPECT_FLOAT_EQ(r.Width, 150);
  EXPECT_FLOAT_EQ(r.Height, 150);
}

TEST(TextAnnotationTest, ResizingScalesTheTextWithoutLayingItOutAgain) {
  TextObject text = MakeText("Two words");
  const Gdiplus::RectF before = text.Rect();
  EXPECT_FLOAT_EQ(before.Width, text->Text().GetWidth());
  EXPECT_FLOAT_EQ(before.Height, text->Text().GetHeight());
  EXPECT_FLOAT_EQ(text->GetZoom(), 1);
  const float runWidth = text->Text().paragraphs[0].lines[0].runs[0].width;

  // The bottom edge asks for a height of 1, which is ignored: unframed text keeps its proportions,
  // so doubling the width doubles the height and the zoom.
  text->SetRect(before.X, before.Y, before.X + 2 * before.Width, before.Y + 1);
  const Gdiplus::RectF after = text.Rect();
  EXPECT_FLOAT_EQ(after.Height, 2 * before.Height);
  EXPECT_FLOAT_EQ(text->GetZoom(), 2);
  // Run widths are in unzoomed units. An unchanged value shows that only the zoom grew and no new
  // layout took place.
  EXPECT_FLOAT_EQ(text->Text().paragraphs[0].lines[0].runs[0].width, runWidth);
}

TEST(TextAnnotationTest, FramedTextIsLaidOutAgainAtTheInnerWidth) {
  TextObject text = MakeText("Several words that wrap inside a narrow frame");
  auto* frame = new CTestAnnotation(nullptr, ANNKIND_SHAPE);
  // The four fractions place the text inside the frame: a tenth in from the left and top, and
  // eight tenths of the width and height.
  EXPECT_EQ(text->SetProperty(CTextShape(ANNPROP_TEXT_SHAPE, frame, 0.1f, 0.1f, 0.8f, 0.8f)), S_OK);
  // The test gives up its own reference but goes on using the pointer below, so it is the text's
  // reference that keeps the frame alive.
  frame->Release();
  CBoolProp fixedRatio(ANNPROP_FLAG_14);
  text->GetProperty(fixedRatio);
  // Without a fixed ratio, SetRect below can take the height of 300 as given rather than deriving
  // it from the width.
  EXPECT_FALSE(fixedRatio.Value());

  text->SetRect(0, 0, 200, 300);
  EXPECT_TRUE(text->Text().forceWidth);
  // 0.8 of the frame's 200 is 160, and the text has to wrap at that width.
  EXPECT_FLOAT_EQ(text->Text().GetWidth(), 160);
  EXPECT_GT(text->Text().paragraphs[0].lines.size(), 1u);
  EXPECT_FLOAT_EQ(text.Rect().Height, 300);
  float l, t, r, b;
  // Resizing the text object resizes the frame along with it, so both report the same edges.
  frame->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(r, 200);
  EXPECT_FLOAT_EQ(b, 300);
  // Framed text adapts by breaking its lines anew, so its zoom stays at 1 where unframed text
  // would have been scaled.
  EXPECT_FLOAT_EQ(text->GetZoom(), 1);

  CTextShape shape(ANNPROP_TEXT_SHAPE);
  EXPECT_EQ(text->GetProperty(shape), S_OK);
  EXPECT_EQ(shape.Shape(), frame);
  EXPECT_FLOAT_EQ(shape.layoutWidth, 0.8f);
}

TEST(TextAnnotationTest, PropertiesOfTheText) {
  TextObject text = MakeText("ab");
  CColorProp colour(ANNPROP_COLOR);
  EXPECT_EQ(text->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0);

  // Two colours: mixed.
  auto twoColours = text->Text().Clone();
  // The run is copied by value before the push_back below, which may move the elements of the
  // vector. The copy carries the text too, which is why the plain text later reads "abab".
  CTextRun second = twoColours->paragraphs[0].lines[0].runs[0];
  second.font.color = 0x0000FF;
  twoColours->paragraphs[0].lines[0].runs.push_back(second);
  // The runs were edited directly, so the common font has to be computed again before the text is
  // handed over.
  twoColours->ComputeCommonFont();
  // The property carries a bare pointer that the unique_ptr here still owns, so the setter must
  // not keep or delete it.
  EXPECT_EQ(text->SetProperty(CTextPropertiesPtr(twoColours.get())), S_OK);
  EXPECT_EQ(text->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), kColorUnset);

  // A colour for the whole text lays it out again and keeps its scale on the page.
  text->SetRect(20, 20, 20 + 3 * text.Rect().Width, 0);
  EXPECT_FLOAT_EQ(text->GetZoom(), 3);
  EXPECT_EQ(text->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FF00)), S_OK);
  EXPECT_EQ(text->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0x00FF00);
  // The new layout replaces the old one, and the zoom is worked out again from the page size,
  // hence a tolerance instead of an exact match.
  EXPECT_NEAR(text->GetZoom(), 3, 1e-4);
  EXPECT_EQ(text->Text().paragraphs[0].lines[0].runs.size(), 1u);  // one colour: one run

  CStringProp plain(ANNPROP_PLAIN_TEXT);
  EXPECT_EQ(text->GetProperty(plain), S_OK);
  EXPECT_EQ(plain.Value(), "abab");
  CFontInfoProp font;
  EXPECT_EQ(text->GetProperty(font), S_OK);
  EXPECT_EQ(font.Value().faceName, "Arial");
  // The mask tells which attributes hold for the whole text; the colour is among them again now
  // that both runs share one.
  EXPECT_TRUE(font.Value().mask & CFM_COLOR);
  CTextPropertiesPtr copy;
  EXPECT_EQ(text->GetProperty(copy), S_OK);
  // Reading works the other way round from setting: the getter hands out a text that the caller
  // has to delete.
  std::unique_ptr<CTextProperties> owned(copy.Value());
  EXPECT_EQ(owned->GetPlainText(), "abab");
  CLongProp lineWidth(ANNPROP_LINE_WIDTH);
  EXPECT_EQ(text->GetProperty(lineWidth), E_NOTIMPL);  // no frame
  EXPECT_EQ(text->SetProperty(CDashStyleProp(ANNPROP_DASH_STYLE)), E_NOTIMPL);
}

TEST(TextAnnotationTest, DrawingLeavesGlyphInkInsideTheFrame) {
  TextObject text = MakeText("Hello", 30, 20);
  text->SetRect(30, 20, 30 + 2 * text.Rect().Width, 0);  // zoom 2
  const Gdiplus::RectF frame = text.Rect();
  ZDBitmap bitmap(300, 150);
  {
    // The inner scope ends the context, and with it the drawing, before the pixels are read.
    ZDGraphicsContext context(&bitmap);
    EXPECT_EQ(text->Draw(&context, 0, 0, 300, 150, true, 1), S_OK);
  }
  const QImage image = bitmap.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32);
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The bitmap starts out transparent, so alpha alone marks ink. Faint antialiased pixels
      // below half coverage are not counted.
      if (qAlpha(image.pixel(x, y)) < 128) continue;
      // One pixel of slack on each side allows for glyph edges that fall between pixels.
      const bool in =
          x >= frame.X - 1 && x <= frame.X + frame.Width + 1 && y >= frame.Y - 1 && y <= frame.Y + frame.Height + 1;
      (in ? inside : outside)++;
    }
  // A clear minimum is needed, since a drawing without any ink would also pass the check for
  // nothing outside.
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);

  // On the screen the same ink is drawn when the clip rectangle meets the object, none otherwise.
  for (const bool meets : {true, false}) {
    ZDBitmap screen(300, 150);
    {
      ZDGraphicsContext context(&screen);
      // The clip is left, top, width and height. The second one covers 250 to 290 by 120 to 140,
      // to the right of and below the text, so nothing may be drawn.
      text->Draw(&context, meets ? 0.0f : 250.0f, meets ? 0.0f : 120.0f, meets ? 300.0f : 40.0f, meets ? 150.0f : 20.0f,
                 false, 1);
    }
    const QImage shown = screen.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) ink += qAlpha(shown.pixel(x, y)) >= 128;
    EXPECT_EQ(ink > 0, meets);
  }

  // Drawn a tenth of its size (a thumbnail), the 40-pixel text becomes bars.
  CRecordingGraphicsContext small(60, 30);
  // At a tenth, the 60 by 30 context spans 600 by 300 units, the area passed to Draw, and the
  // 40-pixel text is only 4 pixels high.
  small.ScaleTransform(0.1f, 0.1f);
  small.Clear();
  text->Draw(&small, 0, 0, 600, 300, true, 1);
  bool bar = false, string = false;
  for (const std::string& call : small.Calls()) {
    // A match at position 0 means the call begins with the name. The parenthesis limits the first
    // test to that exact call, while the second accepts each call whose name starts with
    // DrawString.
    bar |= call.rfind("FillRectangle(", 0) == 0;
    string |= call.rfind("DrawString", 0) == 0;
  }
  EXPECT_TRUE(bar);
  EXPECT_FALSE(string);
}

TEST(TextAnnotationTest, StoredAndReadBack) {
  // Without the common attributes the page width comes from the rotation centre, in whole units.
  TextObject text = MakeText("Stored text", 100.4f, 50);
  // The width of 174 is even, so the rotation centre at half of it, 87, is a whole number and the
  // exact width can be recovered from it.
  text->SetRect(100, 50, 274, 0);
  text->SetRotation(30);
  const std::string svg = text->GetSvgText();
  ASSERT_EQ(svg.rfind("<text transform=\"translate(100,50) rotate(30,", 0), 0u) << svg;
  // Both factors are equal because unframed text is scaled evenly.
  EXPECT_NE(svg.find(") scale(1.492,1.492)\" editwidth="), std::string::npos) << svg;

  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, svg), S_OK);
  TextObject back(new CoAnnotationText(nullptr));
  ASSERT_EQ(back->ReadSvg(GetXmlRootElement(&document)), S_OK);
  EXPECT_EQ(back->Text().GetPlainText(), "Stored text");
  EXPECT_FLOAT_EQ(back->GetRotation(), 30);
  EXPECT_NEAR(back.Rect().X, 100, 0.01);
  EXPECT_FLOAT_EQ(back.Rect().Width, 174);
  EXPECT_NEAR(back.Rect().Height, text.Rect().Height, 0.01);
  // Writing the object that was read must give the same string, so repeated saving does not make
  // the text drift.
  EXPECT_EQ(back->GetSvgText(), svg);
}

TEST(TextAnnotationTest, MirroredTextWritesANegativeScaleAndReadsBackMirrored) {
  const std::string svg =
      "<text transform=\"translate(300,40) rotate(0,-50,10) scale(-1.000,1.000)\" editwidth=\"100\" editheight=\"20\" "
      "forcewidth=\"0\"><tspan><tspan><tspan x=\"0\" y=\"15\" textLength=\"60\" font-family=\"Arial\" font-size=\"20\" "
      "fill=\"#000000\">m</tspan></tspan></tspan></text>";
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, svg), S_OK);
  TextObject text(new CoAnnotationText(nullptr));
  ASSERT_EQ(text->ReadSvg(GetXmlRootElement(&document)), S_OK);
  EXPECT_TRUE(text->IsMirroredH());
  EXPECT_FALSE(text->IsMirroredV());
  // With a scale of -1 the text runs leftwards from the translation, so 300 is its right edge and
  // 300 - 100 = 200 its left. The rotation centre at -50 has the same cause.
  EXPECT_FLOAT_EQ(text.Rect().X, 200);
  EXPECT_FLOAT_EQ(text.Rect().Width, 100);
  EXPECT_EQ(text->GetSvgText().rfind("<text transform=\"translate(300,40) rotate(0,-50,10) scale(-1.000,1.000)\"", 0),
            0u);
}

TEST(TextAnnotationTest, FramedTextIsStoredWithItsShape) {
  // The <rect> inside the group can only be read if a maker for shapes is registered. The call
  // returns the maker it replaces, which the last line puts back so that later tests find the
  // registry unchanged.
  const AnnotationMaker previous = RegisterAnnotationKind(
      ANNKIND_SHAPE,
      [](ITempFileManager* files) -> IAnnotation4Base* { return new CTestAnnotation(files, ANNKIND_SHAPE); });
  const std::string svg =
      "<g class=\"textshape\" layoutx=\"0.10\" layouty=\"0.10\" layoutwidth=\"0.80\" layoutheight=\"0.80\">"
      "<rect x=\"10\" y=\"20\" width=\"200\" height=\"100\"/>"
      "<text transform=\"translate(30,30) rotate(0,100,50) scale(1.000,1.000)\" editwidth=\"160\" editheight=\"30\" "
      "forcewidth=\"1\"><tspan justification=\"center\" bullet=\"0\"><tspan><tspan x=\"50\" y=\"18\" textLength=\"60\" "
      "font-family=\"Arial\" font-size=\"20\" fill=\"#000000\">Inside</tspan></tspan></tspan></text></g>";
  IAnnotation4Base* object = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &object), S_OK);
  // The parser returns the object through its out parameter with a reference that passes to this
  // holder.
  TextObject text(static_cast<CoAnnotationText*>(object));
  EXPECT_EQ(text->GetKind(), ANNKIND_TEXT);
  ASSERT_NE(text->FrameShape(), nullptr);
  // The object reports the rectangle of its frame, not the text's. The text begins at 30, 30, a
  // tenth of 200 by 100 in from the frame's corner 10, 20.
  EXPECT_FLOAT_EQ(text.Rect().X, 10);
  EXPECT_FLOAT_EQ(text.Rect().Width, 200);
  EXPECT_FLOAT_EQ(text.Rect().Height, 100);
  EXPECT_EQ(text->Text().GetPlainText(), "Inside");
  const std::string written = text->GetSvgText();
  EXPECT_EQ(written.rfind(
                "<g class=\"textshape\" layoutx=\"0.10\" layouty=\"0.10\" layoutwidth=\"0.80\" layoutheight=\"0.80\">"
                "<rect x=\"10.00\" y=\"20.00\" width=\"200.00\" height=\"100.00\"",
                0),
            0u)
      << written;
  // The edit width of 160 is 0.8 of the frame's 200, while the rotation centre 100, 50 is the
  // middle of the frame rather than of the text.
  EXPECT_NE(
      written.find("<text transform=\"translate(30,30) rotate(0,100,50) scale(1.000,1.000)\" editwidth=\"160.00\""),
      std::string::npos)
      << written;
  // The closing tags take 7 and 4 characters, so the last 11 show that the text is the last child
  // of the group.
  EXPECT_EQ(written.substr(written.size() - 11), "</text></g>");
  RegisterAnnotationKind(ANNKIND_SHAPE, previous);
}

TEST(TextAnnotationTest, FramedElementsNeedTwoChildrenAndSaneLayouts) {
  TiXmlDocument document;
  // The group has a shape but no text, and its layout width of 0.05 is too narrow to be accepted.
  ASSERT_EQ(ParseXmlString(document, "<g class=\"textshape\" layoutx=\"0.2\" layoutwidth=\"0.05\"><rect/></g>"), S_OK);
  TextObject text(new CoAnnotationText(nullptr));
  EXPECT_EQ(text->ReadSvg(GetXmlRootElement(&document)), E_INVALIDARG);
  CTextShape shape(ANNPROP_TEXT_SHAPE);
  text->GetProperty(shape);
  // After the failed read the layout covers the whole frame, so neither 0.2 nor 0.05 was kept.
  EXPECT_FLOAT_EQ(shape.layoutX, 0);
  EXPECT_FLOAT_EQ(shape.layoutWidth, 1);
}

TEST(TextAnnotationTest, TextFromRtfAndFontSamples) {
  IAnnotation4Base* object =
      CreateTextAnnotationFromRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 Pasted}", 0, nullptr);
  ASSERT_NE(object, nullptr);
  TextObject text(static_cast<CoAnnotationText*>(object));
  EXPECT_EQ(text->Text().GetPlainText(), "Pasted");
  EXPECT_TRUE(text->Text().forceWidth);
  // The width is forced here, yet a text of one line still ends up narrower than the 800 it was
  // laid out in.
  EXPECT_LT(text->Text().GetWidth(), 800);
  // RTF that cannot be read gives a null pointer instead of an empty object, so callers have to
  // check for it.
  EXPECT_EQ(CreateTextAnnotationFromRtf("{\\rtf1 unclosed", 0, nullptr), nullptr);

  EXPECT_EQ(SetFontSampleText(text.p, 800, 400), S_OK);
  // The size in the sample is cut off, not rounded: 26.7 is shown as 26.
  EXPECT_EQ(text->Text().GetPlainText(), "Arial - 26");  // 40 half points: 400 twips, 26.7 units
}

TEST(TextAnnotationTest, RelativeRectangles) {
  // Offsets are fractions of the outer size: 10 + 0.1 * 200 = 30 across, 20 + 0.2 * 100 = 40 down,
  // and 0.5 * 200 = 100 wide.
  const Gdiplus::RectF inner = MapRelativeRectF(Gdiplus::RectF(10, 20, 200, 100), 0.1f, 0.2f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(inner.X, 30);
  EXPECT_FLOAT_EQ(inner.Y, 40);
  EXPECT_FLOAT_EQ(inner.Width, 100);
  // The inverse divides first and then moves back: 100 / 0.5 = 200 wide, and 30 - 0.1 * 200 = 10.
  const Gdiplus::RectF outer = RelativeRectFToOuterBox(inner, 0.1f, 0.2f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(outer.X, 10);
  EXPECT_FLOAT_EQ(outer.Height, 100);
  // The far edges are added up before being truncated towards zero: 1.9 + 3.5 = 5.4 gives 5,
  // whereas truncating each part first would give 4. Likewise -1.9 + 2.0 = 0.1 gives 0.
  const RECT r = RectFToRect(1.9f, -1.9f, 3.5f, 2.0f);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 0);
}
