// The element factory: which element makes which kind, reading a parent's children with their
// link elements, cloning, and stand-alone SVG files.
#include "annotations/annotation_factory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "annotations/test_kind.h"
#include "core/xml/xml_reader.h"

namespace {

using AnyObject = AnyAnnotation;

// Parses each element text by itself and checks both the result code and the kind of the object
// that comes back.
TEST(AnnotationFactory, ElementsChooseTheirKinds) {
  struct Case {
    const char* element;
    HRESULT result;
    LONG kind;
  };
  // A polyline becomes a highlighter only when its hilighter attribute is 1; without the attribute
  // it is a pen. A g element is chosen by its class and refused without one. An empty "group" is
  // refused too, while a "layer" is accepted even when empty. Element names are case-sensitive, so
  // "Polyline" fails.
  const Case cases[] = {
      {"<path/>", S_OK, ANNKIND_SHAPE},
      {"<polygon/>", S_OK, ANNKIND_SHAPE},
      {"<rect/>", S_OK, ANNKIND_SHAPE},
      {"<ellipse/>", S_OK, ANNKIND_SHAPE},
      {"<line/>", S_OK, ANNKIND_LINE},
      {"<polyline/>", S_OK, ANNKIND_PEN},
      {R"(<polyline hilighter="0"/>)", S_OK, ANNKIND_PEN},
      {R"(<polyline hilighter="1"/>)", S_OK, ANNKIND_HIGHLIGHTER},
      {"<text/>", S_OK, ANNKIND_TEXT},
      {"<image/>", S_OK, ANNKIND_PICTURE},
      {"<flash/>", S_OK, ANNKIND_FLASH},
      {"<video/>", S_OK, ANNKIND_FLASH_VIDEO},
      {R"(<g class="metafile"/>)", S_OK, ANNKIND_METAFILE},
      {R"(<g class="AnimatedGif"/>)", S_OK, ANNKIND_PICTURE},
      {R"(<g class="textshape"/>)", S_OK, ANNKIND_TEXT},
      {R"(<g class="fancypen"/>)", S_OK, ANNKIND_FANCY_PEN},
      {R"(<g class="Group"><rect/></g>)", S_OK, ANNKIND_GROUP},
      {R"(<g class="group"/>)", E_INVALIDARG, 0},
      {R"(<g class="layer"/>)", S_OK, ANNKIND_GROUP},
      {"<g/>", E_INVALIDARG, 0},
      {"<Polyline/>", E_INVALIDARG, 0},
      {"<circle/>", E_INVALIDARG, 0},
  };
  // The registrations are held here so that they last through the loop below. With a class present
  // for each kind, a wrong result comes from the choice of element and not from a missing class.
  std::vector<std::unique_ptr<CTestKindRegistration>> kinds;
  for (LONG kind = 1; kind < kAnnotationKindLimit; ++kind)
    kinds.push_back(std::make_unique<CTestKindRegistration>(kind));
  for (const Case& c : cases) {
    IAnnotation4Base* made = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(c.element, nullptr, &made), c.result) << c.element;
    // A refused element leaves the pointer null, so the kind compared is 0, as in the E_INVALIDARG
    // rows.
    AnyObject object(made);
    EXPECT_EQ(object ? object->GetKind() : 0, c.kind) << c.element;
  }
}

TEST(AnnotationFactory, KindsWithoutAClassAreNotMade) {
  // Registering returns the maker that was there before. It has to be put back further down,
  // because the registry outlives this test.
  const AnnotationMaker previous = RegisterAnnotationKind(ANNKIND_FLASH, nullptr);
  // Starts as a non-null dummy so that the null check below proves the failing parse cleared it.
  IAnnotation4Base* made = reinterpret_cast<IAnnotation4Base*>(1);
  EXPECT_EQ(ParseAnnotationFromSvgText("<flash/>", nullptr, &made), E_NOTIMPL);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(CreateAnnotationOfKind(ANNKIND_FLASH, nullptr), nullptr);
  EXPECT_EQ(CreateAnnotationOfKind(0, nullptr), nullptr);
  EXPECT_EQ(CreateAnnotationOfKind(12, nullptr), nullptr);
  RegisterAnnotationKind(ANNKIND_FLASH, previous);
  // Malformed text gives E_INVALIDARG, distinct from the E_NOTIMPL of a known element whose kind
  // has no class.
  EXPECT_EQ(ParseAnnotationFromSvgText("<rect", nullptr, &made), E_INVALIDARG);
  EXPECT_EQ(WriteAnnotationToSvgString(nullptr, nullptr, 0), E_INVALIDARG);
}

// Only the rects with x 1 and 2 become objects. The first link has no object before it and is
// dropped, nextPage(); goes to rect 1, and "bogus" leaves rect 2 without a link. The circle and
// the empty group are skipped without failing the read, and the rect nested inside a link element
// is not read.
TEST(AnnotationFactory, ReadingChildrenGivesLinksToTheObjectBefore) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, R"(<svg><a xlink:href="http://first.org"/><rect x="1"/>)"
                                     R"(<a xlink:href="nextPage();"/><circle/><g class="group"/>)"
                                     R"(<rect x="2"/><a xlink:href="bogus"/><a><rect x="3"/></a></svg>)"),
            S_OK);
  CAnnotationArray objects;
  EXPECT_EQ(ReadAnnotationElement(objects, GetXmlRootElement(&document), nullptr), S_OK);
  ASSERT_EQ(objects.size(), 2u);
  const QString expected[] = {QStringLiteral("nextPage();"), QString()};
  for (size_t i = 0; i < objects.size(); ++i) {
    CStringProp link(ANNPROP_LINK);
    objects[i]->GetProperty(link);
    EXPECT_EQ(link.Value(), expected[i]) << i;
    // The left edge equals the rect's x, so 1 and 2 show which elements were kept and that
    // document order holds.
    float left = 0;
    objects[i]->GetRect(&left, nullptr, nullptr, nullptr);
    EXPECT_EQ(left, static_cast<float>(i + 1));
    // The array holds plain pointers, so the reference to each object is given up by hand.
    objects[i]->Release();
  }
}

TEST(AnnotationFactory, CloneCarriesEverythingButTheObjectId) {
  CTestKindRegistration shapes(ANNKIND_SHAPE);
  AnyObject original(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
  original->SetRect(10, 20, 110, 70);
  original->SetRotation(45);
  original->SetProperty(CBoolProp(ANNPROP_MIRROR_V, true));
  original->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 28));
  original->SetProperty(CLongProp(ANNPROP_OBJECT_ID, 5));
  AnyObject clone(CloneAnnotation(original.get(), nullptr));
  ASSERT_TRUE(clone);
  CLongProp lock(ANNPROP_LOCK_FLAGS), id(ANNPROP_OBJECT_ID);
  CBoolProp mirrorV(ANNPROP_MIRROR_V);
  clone->GetProperty(lock);
  clone->GetProperty(id);
  clone->GetProperty(mirrorV);
  EXPECT_EQ(lock.Value(), 28);
  // The original's id is 5, yet the clone reports -1, so two objects never share an id through
  // cloning.
  EXPECT_EQ(id.Value(), -1);
  EXPECT_TRUE(mirrorV.Value());
  EXPECT_EQ(clone->GetRotation(), 45);
}

// The object is written as if its frame started at the origin: (100, 50, 140, 80) becomes x 0, y
// 0, 40 by 30, with the rotation centre at (20, 15). The object itself must still report its old
// frame afterwards.
TEST(AnnotationFactory, StandAloneDocumentLeavesTheFrameAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const CFilePath path(dir.path() + QStringLiteral("/page0.svg"));
  AnyObject object(new CTestAnnotation());
  object->SetRect(100, 50, 140, 80);
  EXPECT_EQ(WriteAnnotationAsSvgDocument(object.get(), path, SVGMODE_THUMBNAIL), S_OK);
  float l, t, r, b;
  object->GetRect(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{100, 50, 140, 80}));
  QFile file(path.ToString());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(),
            R"x(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><svg width="40.00" height="30.00" )x"
            R"x(xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)x"
            R"x(<rect x="0.00" y="0.00" width="40.00" height="30.00" transform="rotate(0.00,20.00,15.00)"/></svg>)x");
  // Missing folders are not created on the way; the write fails instead.
  EXPECT_EQ(WriteAnnotationAsSvgDocument(object.get(), CFilePath(dir.path() + QStringLiteral("/no/such/a.svg")), 0),
            E_FAIL);
}

}  // namespace
