// Drawing whole pages: background patterns down the page, the background colour, scaling into a
// rectangle, the first null entry, and the package preview's size.
#include "document/page_preview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "annotations/annotation_base.h"
#include "annotations/annotation_factory.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"
#include "document/page_model.h"

namespace {

// An object that notes where it stood each time it was drawn.
class CDrawnObject final : public CAnnotationBase {
 public:
  // The object is 200 wide, and its top and height are what the tests vary. It starts with one
  // reference, which the test gives back with Release.
  CDrawnObject(float top, float height) : CAnnotationBase(nullptr) { SetRect(0, top, 200, top + height); }
  LONG GetKind() override { return ANNKIND_SHAPE; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  // Records the position at the moment of the call. The caller moves one object down the page
  // between draws, so reading the rectangle afterwards would show only where it ended.
  HRESULT DrawClipped(ZDGraphicsContext*, const RECT*, bool, float factor) override {
    float left = 0, top = 0, right = 0, bottom = 0;
    GetRect(&left, &top, &right, &bottom);
    tops.push_back(top);
    factors.push_back(factor);
    return S_OK;
  }
  std::vector<float> tops, factors;
};

float TopOf(IAnnotation4Base* object) {
  float left = 0, top = 0, right = 0, bottom = 0;
  object->GetRect(&left, &top, &right, &bottom);
  return top;
}

// Returns the parsed object with a reference the caller must release, or null when the text yields
// no object.
IAnnotation4Base* Shape(const char* svg) {
  IAnnotation4Base* object = nullptr;
  ParseAnnotationFromSvgText(svg, nullptr, &object);
  return object;
}

QRgb PixelAt(ZDBitmap* bitmap, int x, int y) { return bitmap->GetNativeImage()->image.pixel(x, y); }

}  // namespace

TEST(PagePreview, RepeatingBackgroundRunsDownThePage) {
  struct Case {
    float topHeight;  // 0: no non-repeating background
    float cellHeight;
    std::vector<float> tops;
  };
  // Copies start at 0, or below the top background if there is one, and go on while they begin
  // above 600. With a top of 100 and a cell of 150 they start at 100, 250, 400 and 550, the last
  // running past the page. A cell of half a unit is not drawn at all, which avoids 1200 copies.
  const Case cases[] = {
      {0, 150, {0, 150, 300, 450}},
      {100, 150, {100, 250, 400, 550}},
      {0, 0.5f, {}},
  };
  for (const Case& c : cases) {
    auto* top = c.topHeight > 0 ? new CDrawnObject(0, c.topHeight) : nullptr;
    auto* cell = new CDrawnObject(0, c.cellHeight);
    ZDBitmap bitmap(8, 8);
    ZDGraphicsContext context(&bitmap);
    DrawPageBackgroundPatterns(&context, RECT{0, 0, 800, 600}, top, cell, false);
    EXPECT_EQ(cell->tops, c.tops) << c.topHeight;
    // The one cell is moved for each copy, so it has to be put back; otherwise the next drawing
    // would start lower down.
    EXPECT_FLOAT_EQ(TopOf(cell), 0) << "the pattern ends where it was";
    if (top) {
      EXPECT_EQ(top->tops, std::vector<float>{0});
      top->Release();
    }
    cell->Release();
  }
}

TEST(PagePreview, ObjectsUpToTheFirstNullAndFlashFactors) {
  auto* first = new CDrawnObject(0, 10);
  auto* after = new CDrawnObject(0, 10);
  ZDBitmap bitmap(8, 8);
  ZDGraphicsContext context(&bitmap);
  // The null ends the list rather than being skipped, so the object after it must not be drawn
  // although it is valid.
  DrawPageContent(&context, false, true, {first, nullptr, after}, 0xFFFFFF, 600, nullptr, nullptr);
  EXPECT_EQ(first->factors, std::vector<float>{1.0f});
  EXPECT_TRUE(after->tops.empty());
  first->Release();
  after->Release();
}

// A page of 800 by 600 fitted into 200 by 200 is limited by its width: the scale is 0.25 and the
// height 150. The black corner then spans x 150 to 200 and y 0 to 25, so (190, 10) is black and
// (10, 100) shows the background.
TEST(PagePreview, ColourScaleAndThePackagePreviewSize) {
  CNotePageModel page(nullptr, QStringLiteral("page0.svg"), QString());
  page.SetBackgroundColor(0x0000FF);  // red
  IAnnotation4Base* corner = Shape(R"(<rect x="600" y="0" width="200" height="100" fill="#000000"/>)");
  const LONG id = page.RegisterAnnotation(corner);
  corner->Release();  // the page keeps its own reference
  ASSERT_EQ(page.InsertAnnotationId(id, -1), S_OK);

  std::unique_ptr<ZDBitmap> preview(RenderPageImage(&page, 200, 200, true));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetWidth(), 200u);
  EXPECT_EQ(preview->GetHeight(), 150u);
  EXPECT_EQ(PixelAt(preview.get(), 10, 100), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(preview.get(), 190, 10), qRgb(0, 0, 0));

  // 400 by 600 for a 600-unit page: the width limits, so the scale is 0.5.
  ZDBitmap bitmap(400, 600, Gdiplus::PixelFormat32bppARGB);
  {
    ZDGraphicsContext context(&bitmap);
    CAnnotationArray objects;
    page.CollectAnnotations(&objects);
    DrawPageScaled(&context, 0, 0, 400, 600, true, true, objects, page.GetBackgroundColor(), 600, nullptr, nullptr);
    // CollectAnnotations hands out a reference with each object, and the array does not give them
    // back by itself.
    for (IAnnotation4Base* object : objects) object->Release();
  }
  // At scale 0.5 the corner is 50 high and the page 300 high: y 40 is black, y 60 is background,
  // and y 400 lies below the page, where the bitmap keeps its transparent start value.
  EXPECT_EQ(PixelAt(&bitmap, 390, 40), qRgb(0, 0, 0));
  EXPECT_EQ(PixelAt(&bitmap, 390, 60), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(PixelAt(&bitmap, 200, 400)), 0) << "nothing below the scaled page";
}
