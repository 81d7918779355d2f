// Preview pictures: a stroke, a text box and a picture at the asked pixel size, and the fitting
// of a long thin object.
#include "annotations/preview_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "annotations/annotation_factory.h"
#include "annotations/font_info.h"
#include "annotations/media/picture_annotation.h"
#include "annotations/test_kind.h"
#include "annotations/text/text_annotation.h"
#include "core/zd/picture_fixtures.h"

namespace {

// Pixels that differ from the background in the top-left corner.
int DrawnPixels(const QImage& image) {
  // The corner pixel serves as the background sample, so the object has to leave it free. A
  // picture of one colour gives 0, which is how a preview with nothing drawn shows itself.
  const QRgb background = image.pixel(0, 0);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != background;
  return drawn;
}

TEST(PreviewImageTest, ObjectsOfEachKindFillAPictureOfTheAskedSize) {
  QTemporaryDir dir;
  IAnnotation4Base* stroke = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText("<polyline points=\"0,0 40,30 80,0\" stroke=\"#0000ff\" stroke-width=\"4\"/>",
                                       nullptr, &stroke),
            S_OK);
  IAnnotation4Base* text = CreateTextAnnotation(
      QStringLiteral("Preview"), CFontInfo(QStringLiteral("Liberation Serif"), 0, 20, false, false, false, 0), nullptr,
      800, 400, true);
  auto* picture = static_cast<CoAnnotationRasterImage*>(MakePictureAnnotation(nullptr));
  ASSERT_EQ(
      picture->LoadFromFile(CFilePath(picture_test::WritePicture(dir.filePath("p.png"), "png", 50, 50, 0xFF00AA00))),
      S_OK);
  picture->SetRect(0, 0, 50, 50);
  // The widths must differ, because the file name is made from the width: these rows write
  // preview128.png, preview200.png and preview64.png.
  const struct {
    IAnnotation4Base* object;
    int width, height;
  } cases[] = {{stroke, 128, 128}, {text, 200, 60}, {picture, 64, 32}};
  for (const auto& c : cases) {
    const QString path = dir.filePath(QStringLiteral("preview%1.png").arg(c.width));
    ASSERT_EQ(RenderAnnotationPreview(c.object, CFilePath(path), c.width, c.height), S_OK);
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    // An alpha of 255 in the corner shows that the preview has a filled background and not a
    // transparent one.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_GT(DrawnPixels(image), 20) << c.width;
    // The test's own reference is given up only after the preview has been written from the
    // object.
    c.object->Release();
  }
  EXPECT_EQ(RenderAnnotationPreview(nullptr, CFilePath(dir.filePath("none.png")), 128, 128), E_INVALIDARG);
}

TEST(PreviewImageTest, LongThinObjectIsShrunkAndCentred) {
  QTemporaryDir dir;
  auto* line = new CTestAnnotation(nullptr, ANNKIND_SHAPE);
  // The width decides the scale: 1000 units become about 123.8 pixels, while the height of 10
  // units shrinks to about 1.24 pixels.
  line->SetRect(0, 0, 1000, 10);
  const QString path = dir.filePath("line.png");
  ASSERT_EQ(RenderAnnotationPreview(line, CFilePath(path), 128, 128), S_OK);
  line->Release();
  const QImage image(path);
  // Scale 124 / 1002: from x 2 to about 125.8, and rows 63.26 to 64.5 (smoothed edges), with the
  // window colour above and below.
  auto red = [&image](int x, int y) { return qRed(image.pixel(x, y)) == 255 && qGreen(image.pixel(x, y)) < 200; };
  // Row 63 is covered for about 0.74 of its height and row 64 for about half, so neither has the
  // pure line colour. That is why the check takes full red with green below 200.
  EXPECT_TRUE(red(64, 63));
  EXPECT_TRUE(red(4, 64));
  // Rows 61 and 66 lie on either side of the line, and columns 1 and 127 just beyond its ends, so
  // a wrong scale or an uncentred line would touch one of them.
  EXPECT_EQ(image.pixel(64, 61), image.pixel(0, 0));
  EXPECT_EQ(image.pixel(64, 66), image.pixel(0, 0));
  EXPECT_EQ(image.pixel(1, 63), image.pixel(0, 0));
  EXPECT_EQ(image.pixel(127, 63), image.pixel(0, 0));
}

}  // namespace
