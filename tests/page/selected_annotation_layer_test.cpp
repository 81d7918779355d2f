// The selection layer on a real page: the order of the selected ids, the common property answers
// and lock rules, the handle rules with the aspect release, clone, delete, the arrow nudge and
// what each repaints, and undo with a selection.
#include "page/layers/selected_annotation_layer.h"

#include <gtest/gtest.h>

#include <QRegion>

#include "annotations/annotation_collection.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "page_fixture.h"

namespace {

// Drives selections through a real page's pointer, key and command calls and checks what they
// leave in the model, the undo list and the recorded repaint requests. Tests put objects on the
// page with Place, select them through Selection(), act on the page, and read the outcome back by
// id with Object, Rect or SelectedIds. Ids are the link between these steps, since a position
// changes with each order change, group or delete. Placing objects adds no undo step, so the undo
// counts show just what the tested command recorded.
class SelectionTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // At 100 the pointer coordinates match the objects' own units: a press at (150, 150) lands
    // inside a shape placed from 100 to 200. The coordinates in the tests rest on this.
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
  }
  // A shape on top of the page; answers its id.
  LONG Place(float left, float top, float right, float bottom, LONG kind = ANNKIND_SHAPE) {
    TestObject object(new CTestAnnotation(nullptr, kind));
    object->SetRect(left, top, right, bottom);
    // The object gets its id first, because AddAnnotation finds it by that id. The -1 puts it on
    // top, so on an empty page the n-th placed object has index n - 1.
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  // The result is a CComPtr, so a call chained on the temporary has a live object until the
  // statement ends.
  CComPtr<IAnnotation4Base> Object(LONG id) { return TakeReference(model->GetAnnotationById(id)); }
  ISelectedAnnotations* Selection() { return page->GetSelection(); }
  CSelectedAnnotationLayer* Layer() { return page->Chain().selectionLayer; }
  std::vector<LONG> SelectedIds() {
    std::vector<LONG> ids;
    Layer()->GetSelectedIds(&ids);
    return ids;
  }
  RECT Rect(LONG id) {
    float l = 0, t = 0, r = 0, b = 0;
    Object(id)->GetRect(&l, &t, &r, &b);
    // The casts cut off fractions, so 99.6 reads as 99. The exact comparisons in the tests work
    // because they use whole units.
    return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
  }
  // A page point at which the selected object answers the hit code (resize and rotate handles
  // lie outside the frame, so the search covers the bounds with handles).
  POINT PointOf(LONG id, LONG code) {
    // Rows are searched from the top and each row from the left, so the answer is the topmost and
    // then leftmost point with that code. The 40 units around the bounds leave room for handles
    // outside the frame.
    CComPtr<IAnnotation4Base> object = Object(id);
    RECT area{};
    object->GetBounds(&area, true, 1.0f);
    for (LONG y = area.top - 40; y <= area.bottom + 40; ++y)
      for (LONG x = area.left - 40; x <= area.right + 40; ++x)
        if (object->HitTestPoint(x, y, 1.0f, code, nullptr) == code) return POINT{x, y};
    // ADD_FAILURE does not stop the test. The caller goes on with the point (0, 0), so later
    // failures in the same test may only follow from this one.
    ADD_FAILURE() << "no point answers " << code;
    return POINT{};
  }
  // The value replaces the whole lock field and is not merged into it: 4 set after 2 leaves 4
  // alone, and 0 unlocks.
  void SetLock(LONG id, LONG flags) { Object(id)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, flags)); }
};

TEST_F(SelectionTest, SelectedIdsAreFrontMostFirstAndEachOnce) {
  std::vector<LONG> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Place(10.0f + i * 20, 10, 30.0f + i * 20, 30));
  // The objects are added as 2, 7, 4 but answered as 7, 4, 2: the order comes from the stacking on
  // the page and not from the order of adding.
  for (int position : {2, 7, 4}) Selection()->Add(Object(ids[position]));
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{ids[7], ids[4], ids[2]}));
  IAnnotation4Base* first = nullptr;
  // Index 0 of GetAt is the front-most object too, so it agrees with the first entry of
  // GetSelectedIds.
  ASSERT_EQ(Selection()->GetAt(&first, 0), S_OK);
  EXPECT_EQ(GetAnnotationId(TakeReference(first)), ids[7]);

  // Adding a selected object again keeps one entry: a nudge, a clone or a group acts on it once.
  const auto invalidated = parent.invalidated.size();
  Selection()->Add(Object(ids[4]));
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{ids[7], ids[4], ids[2]}));
  // Adding an object that is already selected changes nothing on the screen, so it asks for no
  // repaint either.
  EXPECT_EQ(parent.invalidated.size(), invalidated);
  Selection()->Remove(Object(ids[4]));
  EXPECT_FALSE(Selection()->Contains(Object(ids[4])));

  std::vector<IAnnotation4Base*> objects;
  // GetAnnotations runs the other way, from the bottom up: after 4 is removed it gives 2 and then
  // 7, where GetSelectedIds would give 7 and then 2. Code that moves between the two lists has to
  // keep this in mind.
  Selection()->GetAnnotations(&objects);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(GetAnnotationId(TakeReference(objects[0])), ids[2]);
  EXPECT_EQ(GetAnnotationId(TakeReference(objects[1])), ids[7]);
}

TEST_F(SelectionTest, TheFirstObjectSelectedSwitchesToTheSelectionTool) {
  GivePen(0);
  const LONG a = Place(10, 10, 50, 50), b = Place(100, 10, 150, 50);
  Selection()->Add(Object(a));
  EXPECT_EQ(tools->GetToolKind(0), 1);
  // The pen comes back while a is still selected. The next Add therefore does not start from an
  // empty selection, and the tool stays at 2.
  GivePen(0);
  Selection()->Add(Object(b));
  EXPECT_EQ(tools->GetToolKind(0), 2);
}

TEST_F(SelectionTest, ClearAndRemoveRepaintOnlyWhatTheyShould) {
  const LONG a = Place(10, 10, 50, 50), b = Place(100, 10, 150, 50);
  parent.invalidated.clear();
  Selection()->Clear();
  // Clearing a selection that is already empty asks for no repaint.
  EXPECT_TRUE(parent.invalidated.empty());
  Selection()->Add(Object(a));
  parent.invalidated.clear();
  // An object that is not selected is still repainted.
  Selection()->Remove(Object(b));
  EXPECT_FALSE(parent.invalidated.empty());
  EXPECT_EQ(Selection()->GetCount(), 1);
}

TEST_F(SelectionTest, CommonPropertyAnswers) {
  const LONG a = Place(10, 10, 50, 50), b = Place(100, 10, 150, 50);
  CColorProp colour(ANNPROP_COLOR);
  // Three answers are told apart: E_UNEXPECTED with nothing selected, S_OK with the shared value,
  // and S_FALSE when the objects differ. SUCCEEDED accepts S_FALSE as well, so a caller has to
  // compare with S_OK before using the value.
  EXPECT_EQ(page->GetSelectionProperty(colour), E_UNEXPECTED);
  for (LONG id : {a, b}) Object(id)->SetProperty(CColorProp(ANNPROP_COLOR, 0x112233));
  Selection()->SelectByIdList({a, b});
  EXPECT_EQ(page->GetSelectionProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0x112233);
  Object(b)->SetProperty(CColorProp(ANNPROP_COLOR, 0x445566));
  EXPECT_EQ(page->GetSelectionProperty(colour), S_FALSE);
  // The property still held 0x112233 from the call before, so this shows that differing objects
  // overwrite the old value and do not leave it standing.
  EXPECT_EQ(colour.Value(), kColorUnset);
  EXPECT_TRUE(Selection()->HasNoEditableProperties() == false);
  Selection()->Clear();
  // An empty selection counts as having nothing to edit.
  EXPECT_TRUE(Selection()->HasNoEditableProperties());
}

TEST_F(SelectionTest, LockFlagsExactOrAnyBit) {
  const LONG a = Place(10, 10, 50, 50);
  Selection()->Add(Object(a));
  // With exact set, each bit of the mask has to be there; without it one shared bit is enough. 28
  // is 16 + 8 + 4 and lacks the 2 of mask 30, so it fails the exact test and passes the other. 4
  // and mask 2 share no bit and fail.
  struct Case {
    LONG flags, mask;
    bool exact, answer;
  } cases[] = {{30, 30, true, true},  {28, 30, true, false}, {28, 30, false, true},
               {0, 30, false, false}, {2, 2, false, true},   {4, 2, false, false}};
  for (const Case& c : cases) {
    SetLock(a, c.flags);
    EXPECT_EQ(page->SelectionHasLockFlags(c.mask, c.exact), c.answer) << c.flags << " " << c.mask << " " << c.exact;
  }
}

TEST_F(SelectionTest, ResizeHandlesOnlyForASingleObject) {
  const LONG a = Place(100, 100, 300, 300), b = Place(400, 100, 600, 300);
  Selection()->Add(Object(a));
  // The point is looked up while a is selected alone, when its resize handle answers. The same
  // point is tested again after b joins the selection.
  const POINT corner = PointOf(a, HIT_RESIZE_HANDLE);
  LONG code = 0;
  EXPECT_TRUE(Layer()->HitTestSelection(corner.x, corner.y, &code));
  EXPECT_EQ(code, HIT_RESIZE_HANDLE);
  Selection()->Add(Object(b));
  Layer()->HitTestSelection(corner.x, corner.y, &code);
  // Only the code is checked here: the point may still hit something else of the selection, but no
  // longer a resize handle.
  EXPECT_NE(code, HIT_RESIZE_HANDLE);
}

TEST_F(SelectionTest, ARotateHandleUnderALockIsAPressOnNothing) {
  const LONG a = Place(100, 100, 300, 300), b = Place(400, 100, 600, 300);
  Selection()->SelectByIdList({a, b});
  // The handle's place is found before the lock is set, so the press goes to where the handle was
  // when turning was still allowed.
  const POINT handle = PointOf(a, HIT_ROTATE_HANDLE);
  // The lock sits on b while the pressed handle belongs to a: one object locked with 8 stops the
  // turning for the whole selection.
  SetLock(b, 8);
  LONG capture = 0;
  page->OnPointerDown(0, nullptr, 1, handle.x, handle.y, &capture);
  page->OnPointerUp(0, nullptr, 1, handle.x, handle.y);
  EXPECT_EQ(Selection()->GetCount(), 0);
  EXPECT_EQ(capture, 2) << "a press on nothing starts a rubber band, which captures without confining";
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(SelectionTest, RotatingOneOfThreeTurnsTheOthersByTheSameAngle) {
  const LONG a = Place(100, 200, 200, 300), b = Place(300, 200, 400, 300), c = Place(500, 200, 600, 300);
  Selection()->SelectByIdList({a, b, c});
  const POINT handle = PointOf(b, HIT_ROTATE_HANDLE);
  LONG capture = 0;
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1, handle.x, handle.y, &capture), S_OK);
  // Turning captures with 2, as the rubber band does, while a resize captures with 1.
  EXPECT_EQ(capture, 2);
  // The centre of b is (350, 250), so the pointer ends level with it on the right, away from where
  // the drag began.
  page->OnPointerMove(0, nullptr, 1, 450, 250, 0);
  page->OnPointerUp(0, nullptr, 1, 450, 250);
  // The angle of b, whose handle was dragged, is the measure for the other two. The test asks for
  // equal angles and not for a certain number.
  const float turned = Object(b)->GetRotation();
  EXPECT_NE(turned, 0.0f);
  EXPECT_FLOAT_EQ(Object(a)->GetRotation(), turned);
  EXPECT_FLOAT_EQ(Object(c)->GetRotation(), turned);
  // Three objects turned in one drag make one undo step, so a single undo can take the whole turn
  // back.
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(UndoName(), "Rotate");
}

// The resize keeps the ratio until the pointer strays more than 100 pixels from the corner the
// ratio gives, then follows it; Shift keeps it; a line keeps it only with Shift.
TEST_F(SelectionTest, AspectRelease) {
  // The shape starts 200 by 100, a ratio of 2. The step to (520, 150) strays far: a width of 420
  // would need a height of 210, but the pointer gives only 50. That is 160 off and over the limit
  // of 100, so the ratio is let go unless Shift holds it.
  struct Case {
    const char* name;
    LONG kind;
    bool shift;
    std::vector<POINT> path;
    bool keptAtEnd;
  } cases[] = {
      {"near the ratio corner", ANNKIND_SHAPE, false, {{380, 330}}, true},
      {"strayed, then free", ANNKIND_SHAPE, false, {{520, 150}, {400, 300}}, false},
      {"strayed with Shift", ANNKIND_SHAPE, true, {{520, 150}, {400, 300}}, true},
      {"a line without Shift", ANNKIND_LINE, false, {{400, 300}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LONG id = Place(100, 100, 300, 200, c.kind);
    Selection()->Clear();
    Selection()->Add(Object(id));
    const POINT corner = PointOf(id, HIT_RESIZE_HANDLE);
    LONG capture = 0;
    // The flags are those of Windows mouse messages: 1 is the left button, 4 is Shift and, in the
    // click test further down, 8 is Ctrl.
    const UINT flags = 1 | (c.shift ? 4 : 0);
    ASSERT_EQ(page->OnPointerDown(0, nullptr, flags, corner.x, corner.y, &capture), S_OK);
    EXPECT_EQ(capture, 1);
    for (POINT p : c.path) page->OnPointerMove(0, nullptr, flags, p.x, p.y, 0);
    page->OnPointerUp(0, nullptr, flags, c.path.back().x, c.path.back().y);
    const RECT r = Rect(id);
    const float ratio = float(r.right - r.left) / float(r.bottom - r.top);
    // The object is left either at ratio 2 or at the pointer. An end at (400, 300) is about 300 by
    // 200, a ratio of 1.5, and one at (380, 330) about 280 by 230, or 1.2. Both lie far outside
    // the tolerance of 0.05, so the check can tell the two outcomes apart.
    EXPECT_EQ(std::abs(ratio - 2.0f) < 0.05f, c.keptAtEnd) << ratio;
    EXPECT_EQ(UndoName(), "Resize");
    // The next row places its object on the same spot, so this one has to go first or two would
    // lie on top of each other.
    controller->RemoveAnnotation(id);
  }
}

// Every step of a handle drag repaints where the object and its handles were and where they are:
// a picture made smaller (or turned) left its old handles on the screen until the page was drawn
// again.
TEST_F(SelectionTest, AHandleDragRepaintsTheHandlesOldPlace) {
  for (const LONG code : {HIT_RESIZE_HANDLE, HIT_ROTATE_HANDLE}) {
    SCOPED_TRACE(code);
    const LONG id = Place(100, 100, 400, 300, ANNKIND_PICTURE);
    Selection()->Clear();
    Selection()->Add(Object(id));
    const POINT handle = PointOf(id, code);
    LONG capture = 0;
    ASSERT_EQ(page->OnPointerDown(0, nullptr, 1, handle.x, handle.y, &capture), S_OK);
    // A RECT holds edges while QRegion wants a corner with width and height, hence the
    // subtractions.
    const auto region = [](const RECT& r) { return QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top); };
    for (const POINT step : {POINT{handle.x - 60, handle.y - 40}, POINT{handle.x - 150, handle.y - 90}}) {
      // The old bounds are read before the move and with the handles included, since the drag
      // changes both. Read afterwards, they would only describe the new place.
      RECT was{};
      Object(id)->GetBounds(&was, true, 1.0f);
      // Both records are emptied for each step, so a repaint from the press or from the step
      // before cannot cover for a missing one.
      parent.invalidated.clear();
      documentParent.redraws.clear();
      page->OnPointerMove(0, nullptr, 1, step.x, step.y, 0);
      QRegion repainted;
      // A repaint may be asked for through the page's parent or the document's parent. Either one
      // counts, so the two are joined before the comparison.
      for (const RECT& r : parent.invalidated) repainted += region(r);
      for (const RECT& r : documentParent.redraws) repainted += region(r);
      // What remains of the old area after taking away the repainted parts must be empty. Its
      // bounding rectangle goes into the message to show where the gap lies.
      const QRect left = (region(was) - repainted).boundingRect();
      EXPECT_TRUE(left.isEmpty()) << "left unpainted at " << left.x() << "," << left.y() << " " << left.width() << "x"
                                  << left.height();
    }
    page->OnPointerUp(0, nullptr, 1, handle.x - 150, handle.y - 90);
    controller->RemoveAnnotation(id);
  }
}

TEST_F(SelectionTest, ClickSelectsCtrlClickRemovesAndLockedSelectionSwallowsCtrl) {
  const LONG a = Place(100, 100, 200, 200), b = Place(400, 100, 500, 200);
  Selection()->Add(Object(a));
  Selection()->Add(Object(b));
  LONG capture = 0;
  // The press with Ctrl lands inside a, which is selected already, so a leaves the selection and b
  // stays.
  page->OnPointerDown(0, nullptr, 1 | 8, 150, 150, &capture);
  page->OnPointerUp(0, nullptr, 1 | 8, 150, 150);
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{b}));
  SetLock(b, 2);
  // The point lies on no object. With b locked by 2 the Ctrl press there is taken, as S_OK shows,
  // and the selection stays as it is.
  EXPECT_EQ(page->OnPointerDown(0, nullptr, 1 | 8, 700, 500, &capture), S_OK);
  page->OnPointerUp(0, nullptr, 1 | 8, 700, 500);
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{b}));
  // The same press without Ctrl does clear the selection, locked or not.
  page->OnPointerDown(0, nullptr, 1, 700, 500, &capture);
  page->OnPointerUp(0, nullptr, 1, 700, 500);
  EXPECT_EQ(Selection()->GetCount(), 0);
}

TEST_F(SelectionTest, CloneOffsetsAndOrder) {
  const LONG a = Place(100, 100, 200, 200), b = Place(300, 100, 400, 200);
  // The list names b first, yet the copy of a lands below the copy of b: copies follow the
  // stacking of their originals and not the order of selecting.
  Selection()->SelectByIdList({b, a});
  ASSERT_EQ(page->CloneSelection(), S_OK);
  ASSERT_EQ(model->GetAnnotationCount(), 4);
  const LONG copyA = GetAnnotationId(TakeReference(model->GetAnnotationAt(2)));
  const LONG copyB = GetAnnotationId(TakeReference(model->GetAnnotationAt(3)));
  // Each copy lies 30 to the right of and below its original, so 100 becomes 130 and 300 becomes
  // 330. The originals do not move.
  EXPECT_EQ(Rect(copyA).left, 130);
  EXPECT_EQ(Rect(copyA).top, 130);
  EXPECT_EQ(Rect(copyB).left, 330);
  EXPECT_EQ(Rect(a).left, 100);
  EXPECT_EQ(Rect(b).left, 300);
  // The copies take the place of the originals in the selection, so a following command acts on
  // them.
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{copyB, copyA}));
  EXPECT_EQ(UndoName(), "Clone");
}

TEST_F(SelectionTest, DeleteIsOneUndoAndNothingSelectedPassesOn) {
  const LONG a = Place(100, 100, 200, 200);
  // With nothing selected the answer is E_NOTIMPL, which leaves the command free for others to
  // handle.
  EXPECT_EQ(page->DeleteSelection(), E_NOTIMPL);
  Selection()->Add(Object(a));
  EXPECT_EQ(page->DeleteSelection(), S_OK);
  EXPECT_EQ(model->GetAnnotationCount(), 0);
  EXPECT_EQ(Selection()->GetCount(), 0);
  EXPECT_EQ(UndoName(), "Delete");
  document->UndoManager().Undo();
  EXPECT_EQ(model->GetAnnotationCount(), 1);
}

// The arrows move on release, record no undo step and repaint only the old and new bounds.
TEST_F(SelectionTest, ArrowNudgeRepaintsTheUnionOfOldAndNewBounds) {
  const LONG a = Place(100, 100, 200, 200);
  // This shape is never selected. It stands far off, so a repaint that reaches too wide shows up
  // in the checks on 400 below.
  Place(500, 400, 600, 500);
  Selection()->Add(Object(a));
  RECT before{};
  Object(a)->GetBounds(&before, false, 1.0f);
  documentParent.redraws.clear();
  // Key 37 is the left arrow and 39 the right one. The press is not taken and moves nothing; the
  // release does the move of one unit.
  EXPECT_NE(page->OnKeyDown(37, 0), S_OK);
  EXPECT_EQ(Rect(a).left, 100);
  EXPECT_EQ(page->OnKeyUp(37, 0), S_OK);
  EXPECT_EQ(Rect(a).left, 99);
  EXPECT_EQ(UndoCount(), 1) << "a nudge is a move of its own";
  ASSERT_FALSE(documentParent.redraws.empty());
  for (const RECT& r : documentParent.redraws) {
    // Each repaint has to reach from the new left edge, one unit further out, to the old right
    // edge. A smaller one would leave a strip of the old picture behind.
    EXPECT_LE(r.left, before.left - 1);
    EXPECT_GE(r.right, before.right);
    EXPECT_LT(r.right, 400) << "the other object is not repainted";
    EXPECT_LT(r.bottom, 400);
  }
  SetLock(a, 2);
  // With lock flag 2 set the key is refused with E_FAIL, and the object stays at 99 from the first
  // nudge.
  EXPECT_EQ(page->OnKeyUp(39, 0), E_FAIL);
  EXPECT_EQ(Rect(a).left, 99);
}

TEST_F(SelectionTest, UndoEmptiesTheSelectionFirst) {
  const LONG a = Place(100, 100, 200, 200);
  Selection()->Add(Object(a));
  // No step has been recorded at this point, so the test fixes the false answer and the emptied
  // selection, not a change to the page.
  EXPECT_FALSE(page->Undo());
  EXPECT_EQ(Selection()->GetCount(), 0);
}

TEST_F(SelectionTest, SelectByIdListSkipsUnknownIdsAndAToolChangeClears) {
  const LONG a = Place(100, 100, 200, 200);
  // The unknown id 9999 is passed over without stopping the list, so the id after it is still
  // selected.
  page->SelectByIdList({9999, a});
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{a}));
  page->OnToolChanged(2, 0);
  EXPECT_EQ(Selection()->GetCount(), 0);
}

TEST_F(SelectionTest, GroupTwoFiveSevenTakesTheTopPlaceAndOneUndoRestores) {
  std::vector<LONG> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Place(10.0f + i * 50, 10, 50.0f + i * 50, 50));
  Selection()->SelectByIdList({ids[2], ids[5], ids[7]});
  EXPECT_TRUE(Selection()->CanGroup());
  ASSERT_EQ(page->GroupSelection(), S_OK);
  // Three of eight objects become one, which leaves 8 - 3 + 1 = 6. The group takes the place of
  // its top member, so it is last at index 5, above the untouched 0, 1, 3, 4 and 6.
  ASSERT_EQ(model->GetAnnotationCount(), 6);
  CComPtr<IAnnotation4Base> group = TakeReference(model->GetAnnotationAt(5));
  EXPECT_EQ(group->GetKind(), ANNKIND_GROUP);
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{GetAnnotationId(group)}));
  CComPtr<IAnnotation4List> list;
  ASSERT_EQ(group.QueryInterface(&list), S_OK);
  ASSERT_EQ(list->GetCount(), 3);
  IAnnotation4Base* firstChild = nullptr;
  list->GetAt(0, &firstChild);
  // The children keep their stacking inside the group, the lowest first.
  EXPECT_EQ(GetAnnotationId(TakeReference(firstChild)), ids[2]);
  EXPECT_EQ(UndoName(), "Group");
  EXPECT_TRUE(Selection()->CanUngroup());

  document->UndoManager().Undo();
  EXPECT_EQ(model->GetAnnotationCount(), 8);
  // Undo puts the members back among their old neighbours and does not pile them on top.
  EXPECT_EQ(model->IndexOfAnnotation(ids[5]), 5);
}

TEST_F(SelectionTest, GroupOfOneIsRefusedWithoutAnUndoStep) {
  const LONG a = Place(10, 10, 50, 50);
  Selection()->Add(Object(a));
  EXPECT_FALSE(Selection()->CanGroup());
  EXPECT_EQ(page->GroupSelection(), E_INVALIDARG);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(SelectedIds(), (std::vector<LONG>{a}));
}

TEST_F(SelectionTest, UngroupSelectsTheChildrenAndTheOthers) {
  const LONG a = Place(10, 10, 50, 50), b = Place(100, 10, 150, 50), c = Place(200, 10, 250, 50);
  Selection()->SelectByIdList({a, b});
  ASSERT_EQ(page->GroupSelection(), S_OK);
  // Grouping leaves the new group as the only selected object, so the first selected id is the
  // group's.
  const LONG group = SelectedIds().front();
  Selection()->Add(Object(c));
  SetLock(group, 16);
  EXPECT_FALSE(Selection()->CanUngroup());
  // The answer is S_OK although the locked group is left alone, so S_OK does not mean that
  // something was ungrouped.
  EXPECT_EQ(page->UngroupSelection(), S_OK);
  EXPECT_EQ(model->IndexOfAnnotation(group), 0) << "a locked group stays";
  EXPECT_EQ(Selection()->GetCount(), 2);
  SetLock(group, 0);
  ASSERT_EQ(page->UngroupSelection(), S_OK);
  EXPECT_EQ(model->GetAnnotationCount(), 3);
  // The two children come in for the group and c stays selected, which makes three.
  EXPECT_EQ(Selection()->GetCount(), 3);
  EXPECT_EQ(UndoName(), "Ungroup");
}

// Positions on a page of five (0 bottom): what is selected, the enabler, where they end.
TEST_F(SelectionTest, StackingOrderStepsAndEnablers) {
  // The enabler is true when at least one selected object has an unselected one to pass. With 4
  // and 3 chosen nothing can rise. With 4 and 2, 4 stays and 2 passes 3, giving 0, 1, 3, 2, 4.
  // Backward with 3 and 1, each passes the one below it, giving 1, 0, 3, 2, 4.
  struct Case {
    const char* name;
    std::vector<int> selected;
    bool forward;  // else backward
    bool enabled;
    std::vector<int> order;  // page order afterwards, as the original positions
  } cases[] = {
      {"the two top-most", {4, 3}, true, false, {0, 1, 2, 3, 4}},
      {"top-most and third from the top", {4, 2}, true, true, {0, 1, 3, 2, 4}},
      {"one up", {1}, true, true, {0, 2, 1, 3, 4}},
      {"bottom-most", {0}, false, false, {0, 1, 2, 3, 4}},
      {"two down", {3, 1}, false, true, {1, 0, 3, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is emptied so that the positions in each row start from 0 again.
    controller->ClearPage();
    std::vector<LONG> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(Place(10.0f + i * 50, 10, 50.0f + i * 50, 50));
    std::vector<LONG> chosen;
    for (int i : c.selected) chosen.push_back(ids[i]);
    Selection()->SelectByIdList(chosen);
    const int undo = UndoCount();
    if (c.forward) {
      EXPECT_EQ(page->CanMoveSelectionForward(), c.enabled);
      EXPECT_EQ(page->CanMoveSelectionToFront(), c.enabled);
      page->MoveSelectionForward();
    } else {
      EXPECT_EQ(page->CanMoveSelectionBackward(), c.enabled);
      EXPECT_EQ(page->CanMoveSelectionToBack(), c.enabled);
      page->MoveSelectionBackward();
    }
    // The step is counted in each row, also in the two whose order does not change.
    EXPECT_EQ(UndoCount(), undo + 1);
    std::vector<LONG> expected;
    for (int i : c.order) expected.push_back(ids[i]);
    std::vector<LONG> order;
    for (int i = 0; i < model->GetAnnotationCount(); ++i)
      order.push_back(GetAnnotationId(TakeReference(model->GetAnnotationAt(i))));
    EXPECT_EQ(order, expected);
    Selection()->Clear();
  }
  // With nothing selected both enablers are off.
  EXPECT_FALSE(page->CanMoveSelectionToFront());
  EXPECT_FALSE(page->CanMoveSelectionToBack());
}

TEST_F(SelectionTest, ToFrontAndBackKeepTheSelectedOrder) {
  std::vector<LONG> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(Place(10.0f + i * 50, 10, 50.0f + i * 50, 50));
  Selection()->SelectByIdList({ids[0], ids[1]});
  // The two move as a block: 0 and 1 go to 2 and 3, with the higher one still on top. Moving them
  // one by one to the top in the wrong order would swap them.
  page->MoveSelectionToFront();
  EXPECT_EQ(model->IndexOfAnnotation(ids[1]), 3);
  EXPECT_EQ(model->IndexOfAnnotation(ids[0]), 2);
  page->MoveSelectionToBack();
  EXPECT_EQ(model->IndexOfAnnotation(ids[0]), 0);
  EXPECT_EQ(model->IndexOfAnnotation(ids[1]), 1);
  EXPECT_EQ(UndoName(), "Order Change");
}

TEST_F(SelectionTest, LinkOnThreeObjectsIsOneUndoStep) {
  const LONG a = Place(10, 10, 50, 50), b = Place(100, 10, 150, 50), c = Place(200, 10, 250, 50);
  Selection()->SelectByIdList({a, b, c});
  const int undo = UndoCount();
  // The 1 is the link area and is stored on each object along with the target, as the loop below
  // reads back.
  EXPECT_EQ(page->SetLink(QStringLiteral("https://example.org"), 1, 0), S_OK);
  EXPECT_EQ(UndoCount(), undo + 1);
  EXPECT_EQ(model->GetAnnotationCount(), 3);
  for (LONG id : {a, b, c}) {
    CStringProp link(ANNPROP_LINK);
    CLongProp area(ANNPROP_LINK_AREA);
    Object(id)->GetProperty(link);
    Object(id)->GetProperty(area);
    EXPECT_EQ(link.Value(), QStringLiteral("https://example.org"));
    EXPECT_EQ(area.Value(), 1);
  }
  document->UndoManager().Undo();
  CStringProp link(ANNPROP_LINK);
  Object(b)->GetProperty(link);
  EXPECT_TRUE(link.Value().isEmpty());
}

TEST_F(SelectionTest, LinkWithNothingSelectedMakesALinkText) {
  struct Case {
    const char* target;
    bool made;
  } cases[] = {{"", false}, {"nextPage();", true}, {"file:///tmp/notes.txt", true}, {"no link", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const int count = model->GetAnnotationCount(), undo = UndoCount();
    // The answer is S_OK even when the target is turned down, so only the object count tells
    // whether a text was made.
    EXPECT_EQ(page->SetLink(QString::fromUtf8(c.target), 0, 0), S_OK);
    EXPECT_EQ(model->GetAnnotationCount(), count + (c.made ? 1 : 0));
    EXPECT_EQ(UndoCount(), undo + (c.made ? 1 : 0));
    if (c.made) {
      EXPECT_EQ(UndoName(), "Insert Link");
      // The count from before the call is the index of the new object, because it is added on top.
      CComPtr<IAnnotation4Base> text = TakeReference(model->GetAnnotationAt(count));
      CStringProp link(ANNPROP_LINK);
      text->GetProperty(link);
      EXPECT_EQ(link.Value(), QString::fromUtf8(c.target));
    }
    // The new text is not selected, so the next row also starts with nothing selected.
    EXPECT_EQ(Selection()->GetCount(), 0);
  }
}

TEST_F(SelectionTest, FlippingTwiceRestoresWithTwoUndoSteps) {
  const LONG a = Place(10, 10, 50, 50);
  Selection()->Add(Object(a));
  for (bool expected : {true, false}) {
    // Each call turns the mirror over and is a step of its own. The second flip restores the
    // picture but does not remove the first step.
    page->FlipSelection(ANNPROP_MIRROR_H);
    CBoolProp mirrored(ANNPROP_MIRROR_H);
    Object(a)->GetProperty(mirrored);
    EXPECT_EQ(mirrored.Value(), expected);
  }
  EXPECT_EQ(UndoCount(), 2);
}

TEST_F(SelectionTest, APropertyChangeIsOneUndoAndRepaintsOnce) {
  const LONG a = Place(10, 10, 50, 50), b = Place(300, 300, 350, 350);
  Selection()->SelectByIdList({a, b});
  // Selecting may have asked for redraws of its own, so the record is emptied before the change is
  // measured.
  documentParent.redraws.clear();
  EXPECT_EQ(page->SetSelectionProperty(CColorProp(ANNPROP_COLOR, 0x00FF00)), S_OK);
  EXPECT_EQ(UndoCount(), 1);
  // The two shapes lie far apart, yet one redraw covers both; a redraw for each object would make
  // this 2.
  EXPECT_EQ(documentParent.redraws.size(), 1u);
  CColorProp colour(ANNPROP_COLOR);
  EXPECT_EQ(page->GetSelectionProperty(colour), S_OK);
  EXPECT_EQ(colour.Value(), 0x00FF00);
}

}  // namespace
