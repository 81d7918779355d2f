// Shared helpers of the selection-menu and recognition tests: a page with the selection tool,
// shapes and pen strokes placed on it, the objects looked up by id, and a recognizer that answers
// from the ink it is fed.
#pragma once

#include <QString>
#include <set>
#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/recognition/ink_recognizer.h"
#include "annotations/test_kind.h"
#include "page/layers/selected_annotation_layer.h"
#include "page_fixture.h"

// Answers "x<left>" and "y<left>" for ink whose first point lies at x = left (so each stroke has
// its own answer), nothing at all for the lefts in `silent`; counts its recognitions.
class CInkPlaceRecognizer final : public IKAVRAInkRecognizer {
 public:
  bool BeginRecognition(bool, bool) override {
    m_first = -1;
    return true;
  }
  bool AddStroke(const std::vector<Gdiplus::PointF>& points) override {
    if (m_first < 0 && !points.empty()) m_first = static_cast<int>(points.front().X + 0.5f);
    return true;
  }
  HRESULT Recognize(std::vector<QString>& results) override {
    ++recognitions;
    if (silent.count(m_first)) return S_OK;
    results.push_back(QStringLiteral("x%1").arg(m_first));
    results.push_back(QStringLiteral("y%1").arg(m_first));
    return S_OK;
  }
  bool EndRecognition() override { return true; }
  bool SupportsOption5() override { return true; }
  bool SupportsOption6() override { return true; }

  std::set<int> silent;
  int recognitions = 0;

 private:
  int m_first = -1;
};

class SelectionPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
  }
  // A test object of the kind on top of the page; answers its id.
  LONG Place(float left, float top, float right, float bottom, LONG kind = ANNKIND_SHAPE) {
    TestObject object(new CTestAnnotation(nullptr, kind));
    object->SetRect(left, top, right, bottom);
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  // A pen stroke drawn through the points with the colour; the selection tool is back afterwards.
  LONG Ink(const std::vector<POINT>& points, LONG colour = 0x0000FF) {
    GivePen(0, colour, 4);
    Stroke(0, points);
    tools->SetSelectionTool(0);
    CComPtr<IAnnotation4Base> last = TakeReference(model->GetAnnotationAt(model->GetAnnotationCount() - 1));
    return last ? GetAnnotationId(last) : -1;
  }
  CComPtr<IAnnotation4Base> Object(LONG id) { return TakeReference(model->GetAnnotationById(id)); }
  CComPtr<IAnnotation4Base> At(int index) { return TakeReference(model->GetAnnotationAt(index)); }
  CSelectedAnnotationLayer* Layer() { return page->Chain().selectionLayer; }
  void Select(const std::vector<LONG>& ids) { Layer()->SelectByIds(ids); }
  std::vector<LONG> SelectedIds() {
    std::vector<LONG> ids;
    Layer()->GetSelectedIds(&ids);
    return ids;
  }
  LONG Lock(LONG id) {
    CLongProp flags(ANNPROP_LOCK_FLAGS, 0);
    Object(id)->GetProperty(flags);
    return flags.Value();
  }
  void SetLock(LONG id, LONG flags) { Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, flags)); }
  bool Flag(LONG id, LONG property) {
    CBoolProp value(property, false);
    Object(id)->GetProperty(value);
    return value.Value();
  }
};
