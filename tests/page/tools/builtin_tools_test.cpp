// The built-in tools as the tool set makes them: the creative pens' layers and templates, and
// the shapes' outlines within their boxes.
#include "page/tools/builtin_tools.h"

#include <gtest/gtest.h>

#include "annotations/ink/annotation_fancy_pen.h"
#include "page/tools/shape_tool.h"
#include "tests/fakes/recording_graphics_context.h"

namespace {

// Edges in the order GetRect hands them out, so a row of the table below compares one to one.
struct Box {
  float left, top, right, bottom;
};

// The caller owns a reference to each tool in the returned vector and gives them back through
// ReleaseAll. The images are default-constructed.
std::vector<CDrawingTool*> BuiltIn(LONG kind) {
  std::vector<CDrawingTool*> tools;
  AppendBuiltInTools(kind, CToolImages{}, tools);
  return tools;
}

// Drops the references but leaves the pointers in the vector, so nothing may be read through them
// afterwards.
void ReleaseAll(std::vector<CDrawingTool*>& tools) {
  for (CDrawingTool* tool : tools) tool->Release();
}

}  // namespace

TEST(BuiltInToolsTest, CreativePensHaveTheirLayers) {
  struct Case {
    LONG penType;
    size_t layers;
    LONG lastStyle;
  } cases[] = {
      {1, 9, PENINK_SOLID},   {1, 3, PENINK_SOLID},   {2, 2, PENINK_TILED},   {2, 2, PENINK_TILED},
      {3, 1, PENINK_STAMPED}, {3, 1, PENINK_STAMPED}, {3, 3, PENINK_STAMPED},
  };
  std::vector<CDrawingTool*> pens = BuiltIn(TOOLKIND_FANCY_PEN);
  // The sizes must agree before the loop starts, because cases[i] is indexed by the tool's place
  // in the list.
  ASSERT_EQ(pens.size(), std::size(cases));
  for (size_t i = 0; i < pens.size(); ++i) {
    auto* pen = dynamic_cast<CoAnnotationFancyPen*>(pens[i]->SampleObject());
    ASSERT_TRUE(pen) << i;
    EXPECT_EQ(pen->PenType(), cases[i].penType) << i;
    ASSERT_EQ(pen->Layers().size(), cases[i].layers) << i;
    EXPECT_EQ(pen->Layers().back()->GetInkStyle(), cases[i].lastStyle) << i;
    for (CPenInk* layer : pen->Layers()) EXPECT_FALSE(layer->Templates().empty()) << i;
    // Every pen draws a preview.
    CRecordingGraphicsContext context(122, 41);
    pens[i]->DrawPreview(&context, 0, 0, 122, 41, false, false);
    int drawn = 0;
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 122; ++x) {
        Gdiplus::ARGB p = 0;
        context.Surface()->GetPixel(x, y, &p);
        // Alpha is the top byte, so a pixel with any ink counts, however faint. The preview has
        // 122 x 41 = 5002 pixels, and more than 50 of them, about one in a hundred, must be
        // touched.
        drawn += (p >> 24) > 0;
      }
    }
    EXPECT_GT(drawn, 50) << i;
  }
  ReleaseAll(pens);
}

TEST(BuiltInToolsTest, ShapesLieInTheirBoxes) {
  const Box regular = {523, 78, 717, 272};
  const Box boxes[] = {regular,
                       regular,
                       {70.53f, 95.47f, 297.23f, 246.73f},
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       regular,
                       {216.63f, 149.47f, 389.54f, 308.62f},
                       {14.00f, 14.15f, 200.41f, 204.42f}};
  std::vector<CDrawingTool*> shapes = BuiltIn(TOOLKIND_SHAPE);
  ASSERT_EQ(shapes.size(), std::size(boxes));
  for (size_t i = 0; i < shapes.size(); ++i) {
    IAnnotation4Base* shape = shapes[i]->SampleObject();
    ASSERT_TRUE(shape) << i;
    EXPECT_EQ(shape->GetKind(), ANNKIND_SHAPE) << i;
    float l = 0, t = 0, r = 0, b = 0;
    shape->GetRect(&l, &t, &r, &b);
    EXPECT_NEAR(l, boxes[i].left, 0.01) << i;
    EXPECT_NEAR(t, boxes[i].top, 0.01) << i;
    EXPECT_NEAR(r, boxes[i].right, 0.01) << i;
    EXPECT_NEAR(b, boxes[i].bottom, 0.01) << i;
  }
  // Places 13 and 14 are the last two rows of the table. The heart is a closed outline: its path
  // data ends in z right before the closing quote.
  const std::string& heart = static_cast<CShapeTool*>(shapes[13])->SvgText();
  EXPECT_EQ(std::count(heart.begin(), heart.end(), 'L'), 194);
  EXPECT_NE(heart.find(" z\""), std::string::npos);
  const std::string& spiral = static_cast<CShapeTool*>(shapes[14])->SvgText();
  EXPECT_EQ(std::count(spiral.begin(), spiral.end(), 'L'), 55);
  // The spiral stays open. The search covers the whole text, so no attribute may contain a z
  // either.
  EXPECT_EQ(spiral.find('z'), std::string::npos);
  ReleaseAll(shapes);
}
