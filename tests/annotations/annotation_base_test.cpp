// The base class through a minimal kind: defaults, reference counting, interfaces, the frame and
// rotation, and the answers of the operations a kind does not support.
#include "annotations/annotation_base.h"

#include <gtest/gtest.h>

#include "annotations/test_kind.h"
#include "core/zd/zd_geometry.h"

namespace {
using Object = TestObject;

TEST(AnnotationBase, NewObjectHasTheDefaults) {
  Object object(new CTestAnnotation());
  CLongProp id(ANNPROP_OBJECT_ID), opacity(ANNPROP_OPACITY), lock(ANNPROP_LOCK_FLAGS);
  // The colour starts at 0 and the fixed ratio flag below at true, both different from the
  // expected defaults, so a GetProperty that returned S_OK without writing them would fail here.
  CColorProp colour(ANNPROP_COLOR, 0);
  CBoolProp pageItem(ANNPROP_FLAG_22), fixedRatio(ANNPROP_FLAG_14, true);
  for (CAnnProp* value : std::initializer_list<CAnnProp*>{&id, &opacity, &lock, &colour, &pageItem, &fixedRatio}) {
    EXPECT_EQ(object->GetProperty(*value), S_OK) << value->GetId();
  }
  EXPECT_EQ(id.Value(), -1);
  EXPECT_EQ(colour.Value(), -2);
  EXPECT_EQ(opacity.Value(), 255);
  EXPECT_EQ(lock.Value(), 0);
  EXPECT_TRUE(pageItem.Value());
  EXPECT_FALSE(fixedRatio.Value());
  float l, t, r, b;
  object->GetRect(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{0, 0, 640, 480}));
  EXPECT_EQ(object->GetRotation(), 0);
  EXPECT_EQ(object->StrokeMargin(), 5.0f);
  float w, h;
  object->GetMinimumSize(&w, &h);
  EXPECT_EQ(w, 0.1f);
  EXPECT_EQ(h, 0.1f);
  EXPECT_EQ(object->GetPictureIndex(), -1);
  EXPECT_EQ(object->ToggleOnClick(1, 1), 1);
  EXPECT_FALSE(object->MustWriteAsPicture(SVGMODE_DOCUMENT));
}

TEST(AnnotationBase, CountsReferencesAndAnswersItsInterfaces) {
  // Held by a plain pointer, because the test itself counts and gives back each reference. The
  // object starts with one.
  auto* object = new CTestAnnotation();
  void* unknown = nullptr;
  void* base = nullptr;
  // Starts as a non-null value to show that a refused interface sets the pointer to null.
  void* list = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IUnknown::kIID, &unknown), S_OK);
  EXPECT_EQ(object->QueryInterface(IAnnotation4Base::kIID, &base), S_OK);
  EXPECT_EQ(object->QueryInterface(IID_IAnnotation4List, &list), E_NOINTERFACE);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(unknown, static_cast<IAnnotation4Base*>(object));
  EXPECT_EQ(base, static_cast<IAnnotation4Base*>(object));
  // One reference from creation and one from each of the two successful queries make 3, so AddRef
  // gives 4. The refused query added none.
  EXPECT_EQ(object->AddRef(), 4u);
  EXPECT_EQ(object->Release(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  // The last release deletes the object (the leak checker would report it otherwise).
  EXPECT_EQ(object->Release(), 0u);
}

TEST(AnnotationBase, FrameAndRotation) {
  Object object(new CTestAnnotation());
  object->SetRect(10.5f, 20, 110.25f, 70);
  float l, t, r, b;
  object->GetRect(&l, &t, &r, &b);
  // Setting back the edges just read must change nothing. The width is 110.25 - 10.5 = 99.75, and
  // these fractions are exact in binary, so the frame can be compared for equality.
  object->SetRect(l, t, r, b);
  EXPECT_EQ(object->Frame(), Gdiplus::RectF(10.5f, 20, 99.75f, 50));
  object->Offset(-0.5f, 5);
  EXPECT_EQ(object->Frame(), Gdiplus::RectF(10, 25, 99.75f, 50));

  object->SetRotation(30);
  // SetRotation takes kKeepRotation as a request to leave the angle alone, so 30 stays. An angle
  // of 0 is an ordinary value, and StoreRotation below stores even kKeepRotation as it is.
  object->SetRotation(kKeepRotation);
  EXPECT_EQ(object->GetRotation(), 30);
  object->SetRotation(0);
  EXPECT_EQ(object->GetRotation(), 0);
  object->StoreRotation(kKeepRotation);
  EXPECT_EQ(object->GetRotation(), kKeepRotation);
}

TEST(AnnotationBase, UnsupportedOperationsAnswerNotImplementedWithEmptyResults) {
  Object object(new CTestAnnotation());
  // Each call gets a filled rectangle and must empty it although it fails, so that a caller does
  // not repaint a stale area.
  const RECT dirty{1, 2, 3, 4};
  RECT changed = dirty;
  EXPECT_EQ(object->EraseAtPoint(1, 1, 5, &changed), E_NOTIMPL);
  EXPECT_EQ(changed.right, 0);
  changed = dirty;
  ZDRegion region;
  EXPECT_EQ(object->EraseInRegion(region, &changed), E_NOTIMPL);
  EXPECT_EQ(changed.right, 0);
  changed = dirty;
  const Gdiplus::PointF corners[4];
  EXPECT_EQ(object->EraseInPolygon(corners, &changed), E_NOTIMPL);
  EXPECT_EQ(changed.right, 0);
  changed = dirty;
  EXPECT_EQ(object->ContinueCreate(nullptr, 1, 1, 0, 0, &changed), E_NOTIMPL);
  EXPECT_EQ(changed.right, 0);
  // The flag starts true and the point list below starts with three entries, so both checks prove
  // that the failing call cleared its result.
  bool split = true;
  EXPECT_EQ(object->SplitStrokes(&split, 0), E_NOTIMPL);
  EXPECT_FALSE(split);
  std::vector<Gdiplus::PointF> points(3);
  EXPECT_EQ(object->GetPoints(0, &points, 0), E_NOTIMPL);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(object->SetPoints(points), E_NOTIMPL);
  EXPECT_EQ(object->SetInkStyle(0, 0, 0, 1, 0), E_NOTIMPL);
  EXPECT_EQ(object->BeginCreate(nullptr, 0, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(object->EndCreate(nullptr, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(object->Reserved24(0, 0), E_NOTIMPL);
  EXPECT_EQ(object->Reserved25(0), E_NOTIMPL);
  // This one answers a plain 0, not an error code.
  EXPECT_EQ(object->Reserved43(0, 0, 0), 0);
}

TEST(AnnotationBase, DrawClippedPassesTheClipOrTheWholePage) {
  const RECT clip{10, 20, 30, 60};
  struct Recorder final : CAnnotationBase {
    Recorder() : CAnnotationBase(nullptr) {}
    HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return S_OK; }
    HRESULT Draw(ZDGraphicsContext*, float x, float y, float w, float h, bool always, float zoom) override {
      // The flag is stored as 1 or 0 so that one vector comparison covers all the arguments.
      seen = {x, y, w, h, always ? 1.0f : 0.0f, zoom};
      return S_OK;
    }
    LONG GetKind() override { return 0; }
    std::vector<float> seen;
  };
  auto* recorder = new Recorder();
  recorder->DrawClipped(nullptr, &clip, true, 2);
  // The clip's edges become a position and a size: 30 - 10 = 20 wide and 60 - 20 = 40 high.
  EXPECT_EQ(recorder->seen, (std::vector<float>{10, 20, 20, 40, 1, 2}));
  recorder->DrawClipped(nullptr, nullptr, false, 1);
  // Without a clip the area is 10000 by 10000 from the origin.
  EXPECT_EQ(recorder->seen, (std::vector<float>{0, 0, 10000, 10000, 0, 1}));
  // The object is reference counted, so its one reference is released instead of the object being
  // deleted.
  recorder->Release();
}

}  // namespace
