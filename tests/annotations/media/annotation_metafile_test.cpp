// The metafile picture and the compound behaviour it shares with groups: reading drops children of
// no size, the frame follows the children's turned frames, resizing scales the children, the
// properties it hands down, its transform attribute per mode, and the WMF import.
#include "annotations/media/annotation_metafile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/test_kind.h"
#include "annotations/wmf/wmf_fixture.h"
#include "annotations/wmf/wmf_svg.h"

namespace {

// Checks the metafile picture as a compound: a frame around children that are resized, moved and
// given properties through their parent. Pictures come from SVG text or from a WMF file built on
// the spot, and the children are then inspected through the parent's array. Most tests run in a
// fixture that registers a test kind for shapes; the last test does without it and sees the real
// kinds. Frames are compared as position and size, which is why the edges from GetRect are
// converted first.
Gdiplus::RectF RectOf(IAnnotation4Base* a) {
  float l = 0, t = 0, r = 0, b = 0;
  a->GetRect(&l, &t, &r, &b);
  return Gdiplus::RectF(l, t, r - l, b - t);
}

// Takes over the object the factory returns, so it is released at the end of the calling test. A
// failed parse is reported together with its text.
AnyAnnotation Parse(const std::string& text) {
  IAnnotation4Base* made = nullptr;
  EXPECT_EQ(ParseAnnotationFromSvgText(text, nullptr, &made), S_OK) << text;
  return AnyAnnotation(made);
}

// The cast is unchecked, so pass only a metafile. The array belongs to the picture and is valid
// only while the picture lives.
const CAnnotationArray& ChildrenOf(IAnnotation4Base* a) { return static_cast<CoAnnotationMetafile*>(a)->Children(); }

class Metafile : public ::testing::Test {
 protected:
  // Being a member, it is in place before a test body runs and until it ends. The opacity test
  // depends on it when it casts the children to the test class.
  CTestKindRegistration m_shapes{ANNKIND_SHAPE};
};

TEST_F(Metafile, ReadingDropsChildrenOfNoSizeAndFramesTheRest) {
  AnyAnnotation m = Parse(R"(<g class="metafile"><rect x="0" y="0" width="10" height="10"/>)"
                          R"(<rect x="4" y="4" width="0" height="0"/><rect x="20" y="0" width="10" height="10"/></g>)");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetKind(), ANNKIND_METAFILE);
  // Three rectangles are read and the one of 0 by 0 is dropped. The frame covers the other two,
  // from 0 to 30 across.
  EXPECT_EQ(ChildrenOf(m.get()).size(), 2u);
  EXPECT_EQ(RectOf(m.get()), Gdiplus::RectF(0, 0, 30, 10));

  // A child turned by 90 degrees about its own centre keeps its square box; by 45 it widens.
  ChildrenOf(m.get())[0]->SetRotation(45);
  // The child was turned directly, not through the picture, so the frame is recomputed explicitly
  // before it is read.
  static_cast<CCompoundAnnotation*>(m.get())->RecomputeFrame();
  const Gdiplus::RectF f = RectOf(m.get());
  // A square of 10 turned by 45 degrees is as wide as its diagonal, 14.142. Around its centre at 5
  // that puts the left edge at 5 - 7.071, or -2.071.
  EXPECT_NEAR(f.X, 5 - 7.0711f, 1e-3);
  EXPECT_NEAR(f.Height, 14.1421f, 1e-3);
}

TEST_F(Metafile, ResizingScalesTheChildren) {
  AnyAnnotation m = Parse(R"(<g class="metafile"><rect x="10" y="0" width="10" height="10"/>)"
                          R"(<rect x="30" y="0" width="10" height="20"/></g>)");
  ASSERT_TRUE(m);
  ChildrenOf(m.get())[1]->SetRotation(30);
  // The frame goes from 10..40 to 10..70, so offsets from its left edge double: the second child
  // moves from 20 to 40 away, to X = 50, and becomes 20 wide. Heights stay, and so does the
  // child's own rotation.
  ASSERT_EQ(m->SetRect(10, 0, 70, 20), S_OK);  // twice as wide
  EXPECT_EQ(RectOf(ChildrenOf(m.get())[0]), Gdiplus::RectF(10, 0, 20, 10));
  EXPECT_EQ(RectOf(ChildrenOf(m.get())[1]), Gdiplus::RectF(50, 0, 20, 20));
  EXPECT_EQ(ChildrenOf(m.get())[1]->GetRotation(), 30);

  m->Offset(5, 1);
  EXPECT_EQ(RectOf(ChildrenOf(m.get())[0]), Gdiplus::RectF(15, 1, 20, 10));
  EXPECT_EQ(RectOf(m.get()), Gdiplus::RectF(15, 1, 60, 20));
}

TEST_F(Metafile, ANearlyFlatCompoundPutsChildrenAtItsLeftEdge) {
  // A width of 0.0005 is too small to divide by sensibly, so the child is not stretched to 30: it
  // sits at the new left edge with no width. The height is scaled normally, from 10 to 20.
  AnyAnnotation m = Parse(R"(<g class="metafile"><rect x="0" y="0" width="0.0005" height="10"/></g>)");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->SetRect(50, 0, 80, 20), S_OK);
  const Gdiplus::RectF child = RectOf(ChildrenOf(m.get())[0]);
  EXPECT_EQ(child.X, 50);
  EXPECT_EQ(child.Width, 0);
  EXPECT_EQ(child.Height, 20);
}

TEST_F(Metafile, PropertiesHandedToTheChildren) {
  AnyAnnotation m = Parse(R"(<g class="metafile"><rect x="0" y="0" width="10" height="10"/>)"
                          R"(<rect x="20" y="0" width="10" height="10"/></g>)");
  ASSERT_TRUE(m);
  // Opacity is passed on to the children and not stored in the picture, whose own value stays 255;
  // otherwise it could take effect twice. Reading the property gives the children's 100.
  ASSERT_EQ(m->SetProperty(CLongProp(ANNPROP_OPACITY, 100)), S_OK);
  for (IAnnotation4Base* child : ChildrenOf(m.get())) EXPECT_EQ(static_cast<CTestAnnotation*>(child)->Opacity(), 100);
  EXPECT_EQ(static_cast<CoAnnotationMetafile*>(m.get())->Opacity(), 255);
  CLongProp opacity(ANNPROP_OPACITY);
  EXPECT_EQ(m->GetProperty(opacity), S_OK);
  EXPECT_EQ(opacity.Value(), 100);

  CColorProp fill(ANNPROP_FILL_COLOR);
  EXPECT_EQ(m->GetProperty(fill), E_NOTIMPL);
  CColorProp colour(ANNPROP_COLOR);
  EXPECT_EQ(m->GetProperty(colour), E_NOTIMPL);
  EXPECT_EQ(m->SetProperty(CColorProp(ANNPROP_COLOR, 0)), E_NOTIMPL);

  AnyAnnotation empty(CreateMetafileAnnotation(nullptr));
  // With no children there is nothing to read the opacity from, hence a different error from that
  // of an unsupported property.
  EXPECT_EQ(empty->GetProperty(opacity), E_INVALIDARG);
}

TEST_F(Metafile, TransformAttributePerModeAndRoundTrip) {
  const std::string text =
      R"x(<g class="metafile" vqk_transform="rotate(30,15,5)">)x"
      R"(<rect x="0" y="0" width="10" height="10"/><rect x="20" y="0" width="10" height="10"/></g>)";
  AnyAnnotation m = Parse(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetRotation(), 30);
  std::string document, html;
  ASSERT_EQ(WriteAnnotationToSvgString(m.get(), &document, SVGMODE_DOCUMENT), S_OK);
  ASSERT_EQ(WriteAnnotationToSvgString(m.get(), &html, SVGMODE_HTML), S_OK);
  EXPECT_NE(document.find("vqk_transform=\"rotate(30"), std::string::npos) << document;
  // The blank before the name matters: it keeps the search from matching the tail of
  // vqk_transform, the name used in document mode.
  EXPECT_NE(html.find(" transform=\"rotate(30"), std::string::npos) << html;
  // The children keep the picture's unrotated frame in the file.
  EXPECT_NE(document.find(R"(<rect x="0.00" y="0.00" width="10.00")"), std::string::npos) << document;
  std::string again;
  AnyAnnotation back = Parse(document);
  ASSERT_EQ(WriteAnnotationToSvgString(back.get(), &again, SVGMODE_DOCUMENT), S_OK);
  // Writing, reading and writing again must give identical text, so nothing drifts or gets lost
  // over repeated saves.
  EXPECT_EQ(again, document);
}

TEST_F(Metafile, ImportedWmfIsAMetafileNamedAfterItsFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("logo.wmf");
  using namespace wmf;
  // Rectangle records list their values as bottom, right, top, left. {10, 40, 0, 30} thus spans 30
  // to 40 across and 0 to 10 down, which gives a total frame of 40 by 10.
  ASSERT_TRUE(CWmfBuilder()
                  .Placeable(96)
                  .Record(kRectangle, {10, 10, 0, 0})
                  .Record(kRectangle, {5, 5, 5, 5})  // no size: dropped
                  .Record(kRectangle, {10, 40, 0, 30})
                  .Save(path));
  IAnnotation4Base* made = nullptr;
  ASSERT_EQ(ImportWmfFile(nullptr, CFilePath(path), &made, 0), S_OK);
  AnyAnnotation m(made);
  EXPECT_EQ(m->GetKind(), ANNKIND_METAFILE);
  EXPECT_EQ(ChildrenOf(m.get()).size(), 2u);
  EXPECT_EQ(RectOf(m.get()), Gdiplus::RectF(0, 0, 40, 10));
  CStringProp comment(ANNPROP_COMMENT);
  ASSERT_EQ(m->GetProperty(comment), S_OK);
  // The comment is the file name without folder and extension.
  EXPECT_EQ(comment.Value(), QStringLiteral("logo"));
}

}  // namespace

namespace {

// With the program's own kinds: the picture's polyline becomes a pen stroke without its
// collinear points, its rectangle a shape.
TEST(MetafileImport, GivesAGroupOfSimplifiedShapes) {
  // The directory and the file in it are removed when this object goes out of scope, so the import
  // has to happen within the test.
  QTemporaryDir dir;
  const QString path = dir.filePath("strokes.wmf");
  using namespace wmf;
  // The pen has width 2 and colour 0x00FF, red in the low byte, which is written as "#ff0000". The
  // polyline record starts with its count of 6, followed by x, y pairs: four steps along the top
  // edge to (40, 0), then down to (40, 40).
  ASSERT_TRUE(CWmfBuilder()
                  .Placeable(96)
                  .Record(kCreatePen, {0, 2, 0, 0x00FF, 0})
                  .Record(kSelectObject, {0})
                  .Record(kPolyline, {6, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0, 40, 40})
                  .Record(kRectangle, {40, 100, 0, 60})
                  .Save(path));
  IAnnotation4Base* made = nullptr;
  ASSERT_EQ(ImportWmfFile(nullptr, CFilePath(path), &made, 0), S_OK);
  AnyAnnotation m(made);
  ASSERT_EQ(ChildrenOf(m.get()).size(), 2u);
  // Children keep the order of the records, so the polyline comes first. The pointer is borrowed
  // from the picture.
  IAnnotation4Base* stroke = ChildrenOf(m.get())[0];
  EXPECT_EQ(stroke->GetKind(), ANNKIND_PEN);
  EXPECT_EQ(ChildrenOf(m.get())[1]->GetKind(), ANNKIND_SHAPE);
  std::string text;
  ASSERT_EQ(WriteAnnotationToSvgString(stroke, &text, SVGMODE_DOCUMENT), S_OK);
  // The points at 10, 20 and 30 lie on a straight run and are gone, leaving the two ends and the
  // corner. They are written from the last to the first, with one decimal.
  EXPECT_NE(text.find(R"(points="40.0,40.0 40.0,0.0 0.0,0.0 ")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(stroke="#ff0000" stroke-width="2")"), std::string::npos) << text;
  std::vector<Gdiplus::PointF> points;
  ASSERT_EQ(stroke->GetPoints(0, &points, 0), S_OK);
  EXPECT_EQ(points.size(), 3u);
}

}  // namespace
