// The drawing tools: the objects they make and the values those carry, the properties each kind
// answers, taking values from an object, copies, and the previews drawn.
#include <gtest/gtest.h>

#include <memory>

#include "annotations/annotation_factory.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "core/zd/zd_graphics.h"
#include "page/tools/connector_tool.h"
#include "page/tools/eraser_tool.h"
#include "page/tools/fancy_pen_tool.h"
#include "page/tools/hilighter_tool.h"
#include "page/tools/pen_tool.h"
#include "page/tools/selection_tool.h"
#include "page/tools/shape_tool.h"
#include "page/tools/text_tool.h"
#include "tests/fakes/recording_graphics_context.h"

namespace {

// Tools are reference counted, so the smart pointer gives back one reference instead of deleting.
// The tool lives on if something else still holds it.
struct ToolRelease {
  void operator()(CDrawingTool* tool) const {
    if (tool) tool->Release();
  }
};
using Tool = std::unique_ptr<CDrawingTool, ToolRelease>;

// The same for annotation objects. CreateAnnotation may return null, which simply makes an empty
// Object that tests as false.
struct ObjectRelease {
  void operator()(IAnnotation4Base* object) const {
    if (object) object->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, ObjectRelease>;

// A closed square of 40 x 40 with a black stroke and no fill, used wherever a shape tool needs an
// outline that parses.
const char* const kSquare =
    R"(<path fill="none" stroke="#000000" stroke-width="3" fill-rule="evenodd" d="M0.00 0.00 L40.00 0.00 L40.00 40.00 L0.00 40.00 z"/>)";

// The start value -99 is none of the values these tests expect, so a read that leaves the property
// untouched shows up in the caller's comparison as well. EXPECT does not stop the test, so the
// function still returns.
LONG Long(IAnnotation4Base* object, LONG id) {
  CLongProp value(id, -99);
  EXPECT_EQ(object->GetProperty(value), S_OK) << id;
  return value.Value();
}
// Colours are in COLORREF order, with red in the lowest byte: 0x0000FF is red here, while the
// pixel helpers below take RGB, where red is 0xFF0000.
LONG Colour(IAnnotation4Base* object, LONG id) {
  CColorProp value(id, -99);
  EXPECT_EQ(object->GetProperty(value), S_OK) << id;
  return value.Value();
}
LONG Cap(IAnnotation4Base* object, LONG id) {
  CLineCapProp value(id, -99);
  EXPECT_EQ(object->GetProperty(value), S_OK) << id;
  return value.Value();
}
LONG Dash(IAnnotation4Base* object) {
  CDashStyleProp value(ANNPROP_DASH_STYLE, -99);
  EXPECT_EQ(object->GetProperty(value), S_OK);
  return value.Value();
}
// Asks the tool itself, where Long above asks an object. The two can differ, since a tool's sample
// does not follow later changes.
LONG ToolLong(CDrawingTool* tool, LONG id) {
  CLongProp value(id, -99);
  EXPECT_EQ(tool->GetProperty(value), S_OK) << id;
  return value.Value();
}

CFontInfo Font(const char* face, float size, COLORREF colour) {
  return CFontInfo(QString::fromLatin1(face), 0, size, false, false, false, colour);
}

// The ARGB pixel of the recording context's surface.
Gdiplus::ARGB Pixel(CRecordingGraphicsContext& context, int x, int y) {
  Gdiplus::ARGB colour = 0;
  context.Surface()->GetPixel(x, y, &colour);
  return colour;
}

// How many pixels of the surface's rectangle are opaque and close to the colour (RGB).
int PixelsNear(CRecordingGraphicsContext& context, int left, int top, int right, int bottom, Gdiplus::ARGB rgb) {
  // The right and bottom edges are exclusive, so a range from x to x + 1 covers exactly one
  // column.
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const Gdiplus::ARGB p = Pixel(context, x, y);
      // Each channel may be off by up to 47, which lets in pixels softened at an edge. For
      // 0xFF0000 that means red from 208 to 255 and green and blue from 0 to 47. The casts to int
      // keep the difference signed before abs.
      auto near = [&](int shift) { return std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) < 48; };
      if ((p >> 24) > 200 && near(16) && near(8) && near(0)) ++count;
    }
  }
  return count;
}

}  // namespace

TEST(DrawingToolsTest, APenMakesPenInkThatCarriesItsValues) {
  // The two ends get different caps, so a tool that swapped them would be caught below.
  Tool pen(new CPenTool(0x0000FF, 3, 255, DASH_SOLID, LINECAP_NO_ANCHOR, LINECAP_ARROW, nullptr));
  Object ink(pen->CreateAnnotation(nullptr));
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->GetKind(), ANNKIND_PEN);
  EXPECT_EQ(Colour(ink.get(), ANNPROP_COLOR), 0x0000FF);
  EXPECT_EQ(Long(ink.get(), ANNPROP_LINE_WIDTH), 3);
  EXPECT_EQ(Long(ink.get(), ANNPROP_OPACITY), 255);
  EXPECT_EQ(Dash(ink.get()), DASH_SOLID);
  EXPECT_EQ(Cap(ink.get(), ANNPROP_START_CAP), LINECAP_NO_ANCHOR);
  EXPECT_EQ(Cap(ink.get(), ANNPROP_END_CAP), LINECAP_ARROW);
}

TEST(DrawingToolsTest, EachKindMakesItsObjectOrNone) {
  CEraserTool* eraser = new CEraserTool(nullptr, 30);
  struct Case {
    const char* name;
    CDrawingTool* tool;
    LONG toolKind;
    LONG objectKind;  // 0: makes nothing
  } cases[] = {
      {"selection", new CSelectionTool, TOOLKIND_SELECTION, 0},
      {"pen", new CPenTool(0, 3, 255, 0, 16, 16, nullptr), TOOLKIND_PEN, ANNKIND_PEN},
      {"highlighter", new CHilighterTool(0x00FFFF, 21, nullptr), TOOLKIND_HIGHLIGHTER, ANNKIND_HIGHLIGHTER},
      {"connector", new CConnectorTool(0, 3, 255, 0, 16, 20), TOOLKIND_CONNECTOR, ANNKIND_LINE},
      {"text", new CTextTool(Font("Arial", 16, 0), 255), TOOLKIND_TEXT, ANNKIND_TEXT},
      {"shape", new CShapeTool(0, 3, -1, 255, kSquare, 0), TOOLKIND_SHAPE, ANNKIND_SHAPE},
      {"shape of no SVG", new CShapeTool(0, 3, -1, 255, "<nothing", 0), TOOLKIND_SHAPE, 0},
      {"creative pen of no SVG", new CFancyPenTool(21, 255, "", nullptr), TOOLKIND_FANCY_PEN, 0},
      {"eraser", eraser, TOOLKIND_ERASER, 0},
  };
  for (const Case& c : cases) {
    // Takes over the row's reference, so the tool goes at the end of this pass and the pointer in
    // the table must not be used again.
    Tool tool(c.tool);
    EXPECT_EQ(tool->GetKind(), c.toolKind) << c.name;
    Object object(tool->CreateAnnotation(nullptr));
    // A null object counts as kind 0, which lets one comparison cover both the makers and the rows
    // that make nothing.
    EXPECT_EQ(object ? object->GetKind() : 0, c.objectKind) << c.name;
    // Checked in this direction only: a text tool built from a font makes objects and yet has no
    // sample.
    if (!c.objectKind) {
      EXPECT_FALSE(tool->SampleObject()) << c.name;
    }
  }
}

TEST(DrawingToolsTest, EachKindAnswersOnlyItsOwnProperties) {
  Tool pen(new CPenTool(0, 3, 255, 0, 16, 16, nullptr));
  Tool shape(new CShapeTool(0x112233, 3, 0x445566, 200, kSquare, DASH_DOT));
  Tool selection(new CSelectionTool);
  Tool eraser(new CEraserTool(nullptr, 75));

  // One property object is passed to both tools. The pen refuses it with E_NOTIMPL, and the shape
  // then fills in the value.
  CColorProp fill(ANNPROP_FILL_COLOR);
  EXPECT_EQ(pen->GetProperty(fill), E_NOTIMPL);
  EXPECT_EQ(shape->GetProperty(fill), S_OK);
  EXPECT_EQ(fill.Value(), 0x445566);
  // The eraser answers its size under the line width id, though it has no colour to give.
  EXPECT_EQ(ToolLong(eraser.get(), ANNPROP_LINE_WIDTH), 75);
  CColorProp colour(ANNPROP_COLOR);
  EXPECT_EQ(eraser->GetProperty(colour), E_NOTIMPL);

  // The selection tool carries nothing at all, and a value set on it is ignored.
  for (LONG id = 0; id < kAnnPropLimit; ++id) {
    CLongProp value(id);
    EXPECT_EQ(selection->GetProperty(value), E_NOTIMPL) << id;
  }
  // The width is in range and of the right class, so only the tool's kind can be the reason that
  // it is dropped.
  selection->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 9));
  CLongProp width(ANNPROP_LINE_WIDTH);
  EXPECT_EQ(selection->GetProperty(width), E_NOTIMPL);
  Object none(selection->CreateAnnotation(nullptr));
  EXPECT_FALSE(none);
  // A tool without a picture still reports a size of 1 x 1, not zero.
  EXPECT_EQ(selection->GetPreviewSize().cx, 1);
  EXPECT_EQ(selection->GetPreviewSize().cy, 1);

  // A value of the wrong class for its id changes nothing.
  pen->SetProperty(CColorProp(ANNPROP_LINE_WIDTH, 40));
  EXPECT_EQ(ToolLong(pen.get(), ANNPROP_LINE_WIDTH), 3);
}

TEST(DrawingToolsTest, TakingPropertiesKeepsThePresetsForWhatTheObjectLacks) {
  // A highlighter has neither opacity, dash style nor line ends.
  Tool highlighter(new CHilighterTool(0x00FF00, 21, nullptr));
  // The source object has the highlighter's colour and width, 0x00FF00 and 21, and nothing for the
  // other values a pen carries.
  Object ink(highlighter->CreateAnnotation(nullptr));
  Tool pen(new CPenTool(0, 3, 255, DASH_SOLID, 16, 16, nullptr));
  // Values the object lacks do not stay as the pen had them. Dash style and end cap turn to their
  // mixed values and opacity goes from 255 to 1, while width and colour come from the object.
  pen->TakeProperties(ink.get());
  CDashStyleProp dash(ANNPROP_DASH_STYLE);
  ASSERT_EQ(pen->GetProperty(dash), S_OK);
  EXPECT_EQ(dash.Value(), DASH_MIXED);
  CLineCapProp end(ANNPROP_END_CAP);
  ASSERT_EQ(pen->GetProperty(end), S_OK);
  EXPECT_EQ(end.Value(), LINECAP_MIXED);
  EXPECT_EQ(ToolLong(pen.get(), ANNPROP_OPACITY), 1);
  EXPECT_EQ(ToolLong(pen.get(), ANNPROP_LINE_WIDTH), 21);
  CColorProp colour(ANNPROP_COLOR);
  ASSERT_EQ(pen->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0x00FF00);
}

TEST(DrawingToolsTest, AShapeTakesTheObjectAsItsOutline) {
  Object ellipse;
  {
    // The parser hands out a reference through a raw pointer. The reset below passes it to the
    // smart pointer, which lives outside this block because the test needs the ellipse later.
    IAnnotation4Base* parsed = nullptr;
    ASSERT_EQ(ParseAnnotationFromSvgText(
                  R"(<ellipse cx="50" cy="50" rx="20" ry="10" fill="#ff0000" stroke="#0000ff" stroke-width="5"/>)",
                  nullptr, &parsed),
              S_OK);
    ellipse.reset(parsed);
  }
  // The typed pointer is kept for SvgText, which the base class pointer in owner does not offer;
  // owner alone releases the tool.
  auto* shape = new CShapeTool(0, 3, -1, 255, kSquare, 0);
  Tool owner(shape);
  shape->TakeProperties(ellipse.get());
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the ellipse element and no longer with the square's path.
  EXPECT_EQ(shape->SvgText().rfind("<ellipse", 0), 0u) << shape->SvgText();
  EXPECT_EQ(ToolLong(shape, ANNPROP_LINE_WIDTH), 5);
  CColorProp fill(ANNPROP_FILL_COLOR);
  ASSERT_EQ(shape->GetProperty(fill), S_OK);
  // The SVG fill #ff0000 is red in RGB order and comes out as 0x0000FF in COLORREF order.
  EXPECT_EQ(fill.Value(), 0x0000FF);
  Object made(shape->CreateAnnotation(nullptr));
  ASSERT_TRUE(made);
  float l = 0, t = 0, r = 0, b = 0;
  made->GetRect(&l, &t, &r, &b);
  // Twice the radius of 20 gives 40. The stroke of 5 is not part of the rectangle, which would
  // otherwise be about 45 wide.
  EXPECT_NEAR(r - l, 40, 0.5);
}

TEST(DrawingToolsTest, ChangesReachNewObjectsAndCopiesButNotTheSample) {
  Tool pen(new CPenTool(0, 3, 255, 0, 16, 16, nullptr));
  // The tool now holds 12, but its sample was made with 3 and is not rebuilt. New objects are made
  // from the tool's current values, and a copy gets a sample of its own that starts with 12.
  pen->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 12));
  EXPECT_EQ(Long(pen->SampleObject(), ANNPROP_LINE_WIDTH), 3);
  Object made(pen->CreateAnnotation(nullptr));
  EXPECT_EQ(Long(made.get(), ANNPROP_LINE_WIDTH), 12);
  Tool copy(pen->MakeCopy());
  EXPECT_EQ(copy->GetKind(), TOOLKIND_PEN);
  EXPECT_NE(copy->SampleObject(), pen->SampleObject());
  EXPECT_EQ(Long(copy->SampleObject(), ANNPROP_LINE_WIDTH), 12);
}

TEST(DrawingToolsTest, TheTextToolCarriesItsFontAndCaption) {
  // The size has a fraction so that the caption shows how it is treated: 24.7 is cut to 24, not
  // rounded to 25.
  auto* text = new CTextTool(Font("Arial", 24.7f, 0xFF0000), 255);
  Tool owner(text);
  EXPECT_EQ(text->PreviewCaption(), "Arial - 24");
  // A text tool made from a font has no sample; one made from an existing object, as at the end of
  // this test, has.
  EXPECT_FALSE(text->SampleObject());
  CColorProp colour(ANNPROP_COLOR);
  ASSERT_EQ(text->GetProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0xFF0000);
  // The tool's colour is the colour of its font, so setting the property must show in Font() too.
  text->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FF00));
  EXPECT_EQ(text->Font().color, 0x00FF00u);
  Object made(text->CreateAnnotation(nullptr));
  ASSERT_TRUE(made);
  CFontInfoProp font;
  ASSERT_EQ(made->GetProperty(font), S_OK);
  EXPECT_EQ(font.Value().faceName, "Arial");
  Tool fromObject(new CTextTool(made.get()));
  EXPECT_TRUE(fromObject->SampleObject());
  EXPECT_EQ(static_cast<CTextTool*>(fromObject.get())->Font().faceName, "Arial");
}

TEST(DrawingToolsTest, PreviewSizes) {
  // The eraser's preview grows with its image: 48 x 48 gives 68 x 58, which is 20 more across and
  // 10 more down. Without an image it falls back to 1 x 1, whereas a creative pen of no SVG keeps
  // its full size.
  ZDBitmap image(48, 48);
  struct Case {
    const char* name;
    CDrawingTool* tool;
    LONG width, height;
  } cases[] = {
      {"pen", new CPenTool(0, 3, 255, 0, 16, 16, nullptr), 100, 41},
      {"highlighter", new CHilighterTool(0, 21, nullptr), 100, 41},
      {"connector", new CConnectorTool(0, 3, 255, 0, 16, 16), 100, 41},
      {"creative pen", new CFancyPenTool(21, 255, "", nullptr), 122, 41},
      {"shape", new CShapeTool(0, 3, -1, 255, kSquare, 0), 60, 36},
      {"text", new CTextTool(Font("Arial", 16, 0), 255), 251, 55},
      {"eraser", new CEraserTool(&image, 30), 68, 58},
      {"eraser without image", new CEraserTool(nullptr, 30), 1, 1},
  };
  for (const Case& c : cases) {
    Tool tool(c.tool);
    EXPECT_EQ(tool->GetPreviewSize().cx, c.width) << c.name;
    EXPECT_EQ(tool->GetPreviewSize().cy, c.height) << c.name;
  }
}

TEST(DrawingToolsTest, PreviewsDrawTheirContentInsideTheirBox) {
  struct Case {
    const char* name;
    CDrawingTool* tool;
    Gdiplus::ARGB rgb;  // the colour the content shows
  } cases[] = {
      {"red pen", new CPenTool(0x0000FF, 6, 255, 0, 16, 16, nullptr), 0xFF0000},
      {"blue connector", new CConnectorTool(0xFF0000, 6, 255, 0, 16, 20), 0x0000FF},
      {"green shape", new CShapeTool(0x00C000, 4, -1, 255, kSquare, 0), 0x00C000},
      {"blue text", new CTextTool(Font("Liberation Sans", 16, 0xFF0000), 255), 0x0000FF},
  };
  for (const Case& c : cases) {
    Tool tool(c.tool);
    const SIZE size = tool->GetPreviewSize();
    // Large enough for the widest row: a text preview of 251 x 55 placed at 10,20 ends at 261,75.
    CRecordingGraphicsContext context(300, 100);
    tool->DrawPreview(&context, 10, 20, 10 + size.cx, 20 + size.cy, false, false);
    // The preview must reach the context as one finished image. For a pen the single recorded call
    // reads DrawImageAtI(image(100x41) 10,20), so the strokes themselves never appear as calls.
    ASSERT_EQ(context.Calls().size(), 1u) << c.name;
    EXPECT_EQ(context.Calls()[0],
              "DrawImageAtI(image(" + std::to_string(size.cx) + "x" + std::to_string(size.cy) + ") 10,20)");
    EXPECT_GT(PixelsNear(context, 10, 20, 10 + size.cx, 20 + size.cy, c.rgb), 20) << c.name;
    // Plain: nothing outside the box, and no ground inside it.
    EXPECT_EQ(Pixel(context, 5, 5) >> 24, 0u) << c.name;
    // One pixel inside the box's corner. It would be opaque if the unframed preview painted a
    // ground.
    EXPECT_EQ(Pixel(context, 11, 21) >> 24, 0u) << c.name;
  }
}

// Pens, highlighters and lines show their width as a dot in the column at the right (62 to 90 of
// 100); the stroke beside it is thin, whatever the width.
TEST(DrawingToolsTest, PenAndLinePreviewsShowTheirWidthAsADot) {
  struct Case {
    const char* name;
    CDrawingTool* tool;
    Gdiplus::ARGB rgb;
    int width;
  } cases[] = {
      {"red pen", new CPenTool(0x0000FF, 16, 255, 0, 16, 16, nullptr), 0xFF0000, 16},
      {"thin blue pen", new CPenTool(0xFF0000, 6, 255, 0, 16, 16, nullptr), 0x0000FF, 6},
      {"green line", new CConnectorTool(0x00C000, 12, 255, 0, 16, 16), 0x00C000, 12},
  };
  for (const Case& c : cases) {
    Tool tool(c.tool);
    CRecordingGraphicsContext context(100, 41);
    tool->DrawPreview(&context, 0, 0, 100, 41, false, false);
    // The area of a disc with the given width as its diameter, in pixels. Width 16 gives about
    // 201, so the count must lie between 120 and 332. The extra 10 gives small dots room, as width
    // 6 has an area of only 28.
    const double disc = 3.14159 * c.width * c.width / 4;
    const int dot = PixelsNear(context, 62, 0, 90, 41, c.rgb);
    EXPECT_GT(dot, disc * 0.6) << c.name;
    EXPECT_LT(dot, disc * 1.6 + 10) << c.name;
    // The stroke: no column of it is as thick as the width.
    int thickest = 0;
    // Each pass counts one column of pixels, which is the stroke's thickness at that x. The range
    // stops at 57, before the dot's column begins at 62, so the dot cannot be mistaken for the
    // stroke.
    for (int x = 20; x < 58; ++x) thickest = std::max(thickest, PixelsNear(context, x, 0, x + 1, 41, c.rgb));
    EXPECT_GT(thickest, 0) << c.name;
    EXPECT_LE(thickest, 8) << c.name;
  }
}

// A caption in a large font is drawn smaller, whole: its ink ends before the box's right edge
// and keeps clear of the check strip.
TEST(DrawingToolsTest, ALargeTextCaptionFitsItsItem) {
  Tool text(new CTextTool(Font("Liberation Sans", 72, 0xFF0000), 255));
  const SIZE size = text->GetPreviewSize();
  // The surface is exactly as large as the item, so a caption that runs too far would leave ink
  // right up to the last columns.
  CRecordingGraphicsContext context(size.cx, size.cy);
  text->DrawPreview(&context, 0, 0, size.cx, size.cy, false, false);
  // Starting values for an empty result: rightmost stays at -1 when no ink is found, which the
  // assertion after the loop catches before the extents are used.
  int leftmost = size.cx, rightmost = -1;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (PixelsNear(context, x, y, x + 1, y + 1, 0x0000FF)) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  ASSERT_GE(rightmost, 0);
  // The ink may begin at column 17 at the earliest. In an item 251 wide it must also end before
  // column 249 and span more than 125 columns, so shrinking the caption to almost nothing does not
  // pass.
  EXPECT_GE(leftmost, 17);
  EXPECT_LT(rightmost, size.cx - 2);
  EXPECT_GT(rightmost - leftmost, size.cx / 2) << "drawn at a readable size";
}

TEST(DrawingToolsTest, AFramedPreviewHasItsGroundAndTheHotOneItsTint) {
  Tool pen(new CPenTool(0, 3, 255, 0, 16, 16, nullptr));
  CRecordingGraphicsContext normal(100, 41), hot(100, 41);
  // The last two arguments are the frame and the hot state. Both previews are framed, so the tint
  // is the only difference between them.
  pen->DrawPreview(&normal, 0, 0, 100, 41, true, false);
  pen->DrawPreview(&hot, 0, 0, 100, 41, true, true);
  EXPECT_EQ(Pixel(normal, 2, 2), 0xFFFFFFFFu);
  EXPECT_NE(Pixel(hot, 2, 2), 0xFFFFFFFFu);
  // The hot ground differs from white but is still fully opaque, so it is a colour of its own and
  // not a see-through layer.
  EXPECT_EQ(Pixel(hot, 2, 2) >> 24, 0xFFu);
}

TEST(DrawingToolsTest, TheEraserPreviewIsItsImageCentred) {
  ZDBitmap image(20, 10);
  {
    // The block ends the painting context before the tool draws from the image.
    ZDGraphicsContext paint(&image);
    ZDSolidBrush red(0xFFFF0000);
    paint.FillRectangleI(&red, 0, 0, 20, 10);
  }
  Tool eraser(new CEraserTool(&image, 30));
  CRecordingGraphicsContext context(60, 30);
  // The box of 40 x 20 is larger than the image of 20 x 10, so centring puts it at columns 10 to
  // 29 and rows 5 to 14. The point 20,10 lies inside that and 5,10 to its left.
  eraser->DrawPreview(&context, 0, 0, 40, 20, false, false);
  EXPECT_EQ(Pixel(context, 20, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(context, 5, 10) >> 24, 0u);
  // Exactly 20 x 10 pixels are red on the whole surface, so the image was neither stretched nor
  // drawn twice.
  EXPECT_EQ(PixelsNear(context, 0, 0, 60, 30, 0xFF0000), 200);
}
