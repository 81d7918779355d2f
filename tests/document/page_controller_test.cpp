// The page controller: redraw batches, pasting with cascade, ink grouping on the test clock,
// page-state undo (Flash movies activated again), item properties, properties inside groups,
// merging a drag between pages, erase splitting and picture replacement.
#include <gtest/gtest.h>

#include <algorithm>

#include "annotations/annotation_factory.h"
#include "document/document_fixture.h"
#include "document/page_undo_records.h"
#include "document/undo_kinds.h"
#include "fakes/flash_container_fake.h"
#include "flash/interfaces/flash_container.h"
#include "platform/win/clock.h"

namespace {

RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// A test object that erasing has split into nothing but erased runs.
class CFullyErased final : public CAnnotationBase {
 public:
  CFullyErased() : CAnnotationBase(nullptr) {}
  LONG GetKind() override { return ANNKIND_PEN; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  // Raises the split flag and hands over no remaining pieces. SplitErasedStrokes has to take that
  // pair of answers as "nothing is left" and drop the object.
  HRESULT SplitStrokes(bool* split, LONG) override {
    *split = true;
    return S_OK;
  }
};

// A picture kind that keeps the reference it read.
class CPictureWithHref final : public CAnnotationBase {
 public:
  CPictureWithHref() : CAnnotationBase(nullptr) {}
  LONG GetKind() override { return ANNKIND_PICTURE; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  // Turns position and size into the corner form that SetRect takes: x 10, y 20, width 100, height
  // 50 become 10, 20, 110, 70. The reference is kept as the XML parser gives it, already
  // unescaped, so a test can compare it with the path it started from.
  HRESULT ReadSvg(const TiXmlElement* element) override {
    float x = 0, y = 0, w = 0, h = 0;
    GetXmlFloatAttribute(element, "x", x);
    GetXmlFloatAttribute(element, "y", y);
    GetXmlFloatAttribute(element, "width", w);
    GetXmlFloatAttribute(element, "height", h);
    SetRect(x, y, x + w, y + h);
    GetXmlAttributeW(element, "xlink:href", href);
    return S_OK;
  }
  // Has the shape RegisterAnnotationKind asks for. The new object's first reference goes to the
  // caller, and the temp file manager is not used.
  static IAnnotation4Base* Make(ITempFileManager*) { return new CPictureWithHref; }
  QString href;
};

// A rectangle read from element text (a new reference).
IAnnotation4Base* Rectangle(int x) {
  // Starts as null, so a failed parse is seen by the caller as a null pointer. The check below is
  // an EXPECT because GoogleTest's ASSERT macros return without a value and do not compile in a
  // function that returns one. The stroke is green, so a later change to red can be told apart.
  IAnnotation4Base* made = nullptr;
  const std::string svg =
      "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"20\" height=\"20\" stroke=\"#00ff00\"/>";
  EXPECT_EQ(ParseAnnotationFromSvgText(svg, nullptr, &made), S_OK);
  return made;
}

// Reads through a property object that GetProperty fills in. The result code is dropped, so use it
// only on objects that have a colour.
LONG ColourOf(IAnnotation4Base* annotation) {
  CColorProp colour(ANNPROP_COLOR);
  annotation->GetProperty(colour);
  return colour.Value();
}

}  // namespace

// GoogleTest builds a new fixture for each test, so the undo counts below are absolute numbers and
// not differences from an earlier test.
class PageControllerTest : public DocumentTest {
 protected:
  CUndoRedoManager& Undo() { return document->UndoManager(); }
};

// Runs the same nested batch twice, and only the argument of the outer end differs. The inner end
// asks for a flush both times and must not get one.
TEST_F(PageControllerTest, RedrawBatchesJoinIntoOneRectangle) {
  for (bool flush : {true, false}) {
    parent.redraws.clear();
    Controller()->BeginRedrawBatch();
    Controller()->BeginRedrawBatch();
    Controller()->RequestRedraw(Rect(0, 0, 10, 10), false);
    Controller()->EndRedrawBatch(true);  // inner: nothing yet
    Controller()->RequestRedraw(Rect(20, 20, 30, 30), false);
    EXPECT_TRUE(parent.redraws.empty());
    Controller()->EndRedrawBatch(flush);
    if (flush) {
      ASSERT_EQ(parent.redraws.size(), 1u);
      // The joined area is the smallest rectangle around both requests: (0,0,10,10) and
      // (20,20,30,30) give (0,0,30,30), including the gap between them.
      EXPECT_EQ(parent.redraws[0], Rect(0, 0, 30, 30));
    } else {
      EXPECT_TRUE(parent.redraws.empty());
    }
  }
  parent.redraws.clear();
  Controller()->EndRedrawBatch(true);  // unmatched: no batch, nothing pending
  // If the extra end had upset the nesting depth, this request could be held back. It has to reach
  // the parent at once.
  Controller()->RequestRedraw(Rect(1, 1, 2, 2), false);
  EXPECT_EQ(parent.redraws.size(), 1u);
}

// A redraw request also refreshes the page's thumbnail. Under a hold that refresh waits, and the
// release delivers it once.
TEST_F(PageControllerTest, ChangeHoldsKeepTheThumbnailUntilReleased) {
  parent.thumbnailPages.clear();
  Controller()->HoldChanges();
  Controller()->RequestRedraw(Rect(0, 0, 5, 5), false);
  EXPECT_TRUE(parent.thumbnailPages.empty());
  Controller()->ReleaseChanges();
  EXPECT_EQ(parent.thumbnailPages.size(), 1u);
  Controller()->ReleaseChanges();  // unmatched: stays at 0 and refreshes
  EXPECT_EQ(parent.thumbnailPages.size(), 2u);
  // With no hold left, a plain request refreshes straight away, taking the count from 2 to 3. A
  // hold count that had gone below zero must not get in the way here.
  Controller()->RequestRedraw(Rect(0, 0, 5, 5), false);
  EXPECT_EQ(parent.thumbnailPages.size(), 3u);
}

// Pastes 20 equal objects at one point. Each lands 30 further right and down than the one before;
// x starts again at 0 after 420, while y keeps growing. So object 14 is at (420, 420), object 15
// at (0, 450) and object 19 at (120, 570).
TEST_F(PageControllerTest, PasteCascadesAndWraps) {
  std::vector<TestObject> objects;
  std::vector<IAnnotation4Base*> list;
  for (int i = 0; i < 20; ++i) {
    // The objects list keeps the annotations alive while the plain list holds bare pointers to
    // them, so it has to outlast the paste and the checks.
    objects.emplace_back(new CTestAnnotation(nullptr, ANNKIND_PEN));
    objects.back()->SetRect(0, 0, 10, 10);
    list.push_back(objects.back().get());
  }
  // The objects' bounds (with their stroke margin) move to the point.
  const RECT box = GetAnnotationArrayBounds(list);
  // The bounds include the stroke margin and so begin left of 0, while GetRect answers without it.
  // The difference is added to each expected position, for y as well, since the margin is taken to
  // be the same on both axes.
  const float shift = -static_cast<float>(box.left);
  Gdiplus::PointF point(0, 0);
  std::vector<LONG> ids;
  ASSERT_EQ(Controller()->PasteAnnotations(list, &point, false, true, 0, 0, false, &ids), S_OK);
  ASSERT_EQ(ids.size(), 20u);
  const float wantX[] = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360, 390, 420, 0, 30, 60, 90, 120};
  for (int i = 0; i < 20; ++i) {
    float l = 0, t = 0, r = 0, b = 0;
    list[i]->GetRect(&l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, wantX[i] + shift) << i;
    EXPECT_FLOAT_EQ(t, 30.0f * i + shift) << i;
    EXPECT_EQ(Model()->IndexOfAnnotation(ids[i]), i);
  }
  // The point is both input and output: it comes back where a 21st object would go, so that a
  // following paste can carry on the cascade. After (120, 570) that is (150, 600), plus the
  // margin.
  EXPECT_FLOAT_EQ(point.X, 150 + shift);  // the offset applied plus the final cascade
  EXPECT_FLOAT_EQ(point.Y, 600 + shift);
}

// Order runs from back to front. The pasted objects go to the back one after the other, so the
// last one listed ends lowest: b, a, then the object that was there before.
TEST_F(PageControllerTest, PasteLockedSendsTheObjectsToTheBack) {
  const LONG existing = Place(0, 0, 5, 5);
  TestObject a(new CTestAnnotation), b(new CTestAnnotation);
  a->SetRect(0, 0, 10, 10);
  b->SetRect(0, 0, 10, 10);
  Gdiplus::PointF point(100, 100);
  std::vector<LONG> ids;
  Controller()->PasteAnnotations({a.get(), b.get()}, &point, true, false, 0, 0, true, &ids);
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{ids[1], ids[0], existing}));
  EXPECT_TRUE(HasLockFlags(a.get(), LOCK_ALL));
  float l = 0, t = 0, r = 0, bottom = 0;
  a->GetRect(&l, &t, &r, &bottom);
  // The object is 10 wide, so centring it on x 100 puts its left edge at 100 - 5 = 95.
  EXPECT_FLOAT_EQ(l, 95);  // centred on the point
}

// Starts from a, b, c. Sending a to the back changes nothing, then c goes beneath it, giving c, a,
// b. Bringing c and a to the front works as if from the end of the list: a first gives c, b, a,
// then c gives b, a, c.
TEST_F(PageControllerTest, MovingToTheBackKeepsAnObjectAlreadyThere) {
  const LONG a = Place(0, 0, 1, 1), b = Place(0, 0, 1, 1), c = Place(0, 0, 1, 1);
  Controller()->MoveAnnotationsToBack({a, c});
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{c, a, b}));
  Controller()->MoveAnnotationsToFront({c, a});
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{b, a, c}));  // the first listed ends on top
}

// Puts the grouping of strokes under a clock set by hand, so the pauses between strokes are exact
// and do not depend on the speed of the machine.
class InkGroupingTest : public PageControllerTest {
 protected:
  // Adds a stroke 50 wide and 20 high at the given time. The clock is set first because
  // AddInkStroke judges the pause by it. The stroke is only registered, not placed, since
  // AddInkStroke itself decides whether it stands on the page or goes into a group.
  LONG Stroke(ULONGLONG at, float left) {
    clock.SetTicks(at);
    const LONG id = Register(left, 100, left + 50, 120);
    EXPECT_EQ(Controller()->AddInkStroke(id), S_OK);
    return id;
  }
  // The group's children as ids.
  std::vector<LONG> ChildIds(LONG groupId) {
    // The id must name a group, as the child array is used without a check. The group is held in a
    // local for as long as its array is walked.
    std::vector<LONG> ids;
    AnyAnnotation group(Model()->GetAnnotationById(groupId));
    for (IAnnotation4Base* child : *GetAnnotationChildren(group.get())) ids.push_back(GetAnnotationId(child));
    return ids;
  }

  CTestGroupKind groups;
  platform::CManualClock clock;
  // Declared after the clock on purpose: members are destroyed in reverse order, so the scope ends
  // while the clock it refers to still exists.
  platform::CClockScope scope{clock};
};

// The strokes are 500 ms apart and overlap (100 to 150 and 120 to 170), so they meet both
// conditions. The second stroke also joins the first one's undo step, which is why a single undo
// empties the page.
TEST_F(InkGroupingTest, StrokesCloseInTimeAndPlaceFormOneGroupAndOneStep) {
  const LONG first = Stroke(1000, 100);
  EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{first});  // the first stroke stands alone
  const LONG second = Stroke(1500, 120);
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  const LONG group = Model()->GetOrder()[0];
  EXPECT_EQ(ChildIds(group), (std::vector<LONG>{first, second}));
  EXPECT_EQ(Undo().GetUndoCount(), 1);
  EXPECT_EQ(Undo().GetUndoKind(), UNDO_WRITING);
  Undo().Undo();
  EXPECT_EQ(Model()->GetAnnotationCount(), 0);
}

// The third stroke comes 1500 ms after the second but lies close to it. It therefore joins the
// group's content while opening a new undo step. Adding it to the existing group would change what
// the first step has to bring back, so a new group with the same children takes its place.
TEST_F(InkGroupingTest, APauseStartsANewStepWithACopyOfTheGroup) {
  const LONG first = Stroke(1000, 100);
  const LONG second = Stroke(1500, 120);
  const LONG oldGroup = Model()->GetOrder()[0];
  const LONG third = Stroke(3000, 140);
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  const LONG newGroup = Model()->GetOrder()[0];
  EXPECT_NE(newGroup, oldGroup);
  EXPECT_EQ(ChildIds(newGroup), (std::vector<LONG>{first, second, third}));
  EXPECT_EQ(Undo().GetUndoCount(), 2);
  Undo().Undo();
  EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{oldGroup});
  // The old group must still have two children. A third one here would mean that the new group
  // shares its child list with the old one.
  EXPECT_EQ(ChildIds(oldGroup), (std::vector<LONG>{first, second}));
}

// Only 200 ms pass, so time alone would join the strokes. The distance, 0 to 50 against 800 to
// 850, is what separates them.
TEST_F(InkGroupingTest, ADistantStrokeStartsANewGroupAndStep) {
  const LONG first = Stroke(1000, 0);
  const LONG far = Stroke(1200, 800);
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{first, far}));
  EXPECT_EQ(Undo().GetUndoCount(), 2);
}

TEST_F(InkGroupingTest, TheTickCountWrapsWithoutEndingTheGroup) {
  // The low 32 bits go from 0xFFFFFF00 to 0x10, so a plain comparison would see time run
  // backwards. Unsigned 32-bit subtraction still gives 0x110, which is 272.
  Stroke(0xFFFFFF00ull, 100);
  Stroke(0x100000010ull, 110);  // 272 ms later, across the wrap of the 32-bit count
  EXPECT_EQ(Model()->GetAnnotationCount(), 1);
  EXPECT_EQ(Undo().GetUndoCount(), 1);
}

// The strokes cover the same spot and would otherwise be grouped. With no maker set, each is
// placed by itself with its own undo step.
TEST_F(PageControllerTest, WithoutAGroupKindEveryStrokeStandsAlone) {
  const InkGroupMaker previous = SetInkGroupMaker(nullptr);
  const LONG a = Register(0, 0, 10, 10), b = Register(0, 0, 10, 10);
  Controller()->AddInkStroke(a);
  Controller()->AddInkStroke(b);
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{a, b}));
  EXPECT_EQ(Undo().GetUndoCount(), 2);
  // The maker is set through a free function and outlives the fixture, so it has to be put back
  // for the tests that follow.
  SetInkGroupMaker(previous);
}

// No test group kind is installed here, so this checks the group that the program makes by itself,
// with strokes as close as those in the grouping tests.
TEST_F(PageControllerTest, ByDefaultStrokesJoinThePagesGroupObject) {
  platform::CManualClock clock;
  platform::CClockScope scope{clock};
  clock.SetTicks(1000);
  const LONG a = Register(100, 100, 150, 120);
  Controller()->AddInkStroke(a);
  clock.SetTicks(1500);
  const LONG b = Register(120, 100, 170, 120);
  Controller()->AddInkStroke(b);
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  AnyAnnotation group(Model()->GetAnnotationById(Model()->GetOrder()[0]));
  EXPECT_EQ(group->GetKind(), ANNKIND_GROUP);
  EXPECT_EQ(GetAnnotationChildren(group.get())->size(), 2u);
}

// The state is recorded before the changes, so one step covers the move, the background and the
// added object together. The second round shows that undo and redo can swap the two states
// repeatedly without using either up.
TEST_F(PageControllerTest, PageStateUndoRedoUndoRestoresGeometryAndColour) {
  const LONG id = Place(0, 0, 10, 10);
  Controller()->RecordPageState(UNDO_MOVE, false);
  Controller()->OffsetAnnotation(id, 100, 50, 1);
  Controller()->SetBackgroundColor(0x0000FF);
  const LONG added = Place(300, 300, 310, 310);
  auto left = [&] {
    float l = 0, t = 0, r = 0, b = 0;
    Object(id)->GetRect(&l, &t, &r, &b);
    return l;
  };
  for (int round = 0; round < 2; ++round) {
    Undo().Undo();
    EXPECT_FLOAT_EQ(left(), 0) << round;
    EXPECT_EQ(Model()->GetBackgroundColor(), 0xFFFFFF) << round;
    EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{id}) << round;
    Undo().Redo();
    EXPECT_FLOAT_EQ(left(), 100) << round;
    EXPECT_EQ(Model()->GetBackgroundColor(), 0x0000FF) << round;
    EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{id, added})) << round;
  }
}

TEST_F(PageControllerTest, ItemPropertiesRecordOnlyWhatChanges) {
  const LONG a = Place(0, 0, 10, 10), b = Place(0, 0, 10, 10);
  Object(a)->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FF00));
  Object(b)->SetProperty(CColorProp(ANNPROP_COLOR, 0x0000FF));
  const CColorProp red(ANNPROP_COLOR, 0x0000FF);
  // Must be built before the colour is changed, because it takes the old values from the objects.
  // Here a goes from green to red, and b is left out. The undo list takes ownership of the record,
  // so it is not deleted here.
  auto* record = new CItemPropertyUndoRedo({a, b}, {&red}, Model(), Controller());
  EXPECT_EQ(record->GetKind(), UNDO_COLOR);
  EXPECT_EQ(record->GetRecordedCount(), 1u);  // b already has the colour
  document->AddUndoRecord(record);
  LONG newId = 0;
  Controller()->SetAnnotationProperty(a, red, &newId);
  // -1 says that the object was changed in place and no new one took its place, so the id in hand
  // stays valid.
  EXPECT_EQ(newId, -1);
  Undo().Undo();
  CColorProp colour(ANNPROP_COLOR);
  Object(a)->GetProperty(colour);
  EXPECT_EQ(colour.Value(), 0x00FF00);
  Undo().Redo();
  Object(a)->GetProperty(colour);
  EXPECT_EQ(colour.Value(), 0x0000FF);
  EXPECT_EQ(Controller()->SetAnnotationProperty(4711, red, &newId), E_INVALIDARG);
}

// The record needs no old value: toggling twice gives the starting state, so undo and redo both
// run the same toggle. The flag goes true, false on undo, and true again on redo.
TEST_F(PageControllerTest, MirrorUndoIsTheSameToggleBothWays) {
  const LONG id = Place(0, 0, 10, 10);
  Controller()->RecordMirror({id}, ANNPROP_MIRROR_H);
  Controller()->ToggleBoolProperty({id}, ANNPROP_MIRROR_H);
  Undo().Undo();
  EXPECT_FALSE(static_cast<CAnnotationBase*>(Object(id).get())->IsMirroredH());
  Undo().Redo();
  EXPECT_TRUE(static_cast<CAnnotationBase*>(Object(id).get())->IsMirroredH());
}

TEST_F(PageControllerTest, DragOffPageMergesTheOtherPagesStateAndPutsBackAnythingElse) {
  const QString source = parent.currentPage;
  const QString target = document->GetNotePageListController()->AddPage(-1);
  // Only this page's own record on top: it goes back untouched.
  Controller(source)->RecordPageState(UNDO_MOVE, false);
  // RecordDragOffPage takes the top record off to look at it. Whatever it cannot merge has to go
  // back, or the user would lose a step.
  Controller(source)->RecordDragOffPage();
  EXPECT_EQ(Undo().GetUndoCount(), 1);
  EXPECT_EQ(Undo().GetUndoKind(), UNDO_MOVE);
  // A record of another kind on top goes back as well.
  Controller(source)->RecordBackgroundColor();
  Controller(source)->RecordDragOffPage();
  EXPECT_EQ(Undo().GetUndoCount(), 2);
  EXPECT_EQ(Undo().GetUndoKind(), UNDO_BACKGROUND_COLOR);
  // DropTopUndo hands the record to the caller, who must delete it. That leaves the source page's
  // move record on top for the next case.
  delete document->DropTopUndo();
  // The drop page recorded after the source page: both become one step.
  Controller(target)->RecordPageState(UNDO_DROP, false);
  // The stack holds the source page's state with the drop page's state above it. Both become one
  // step, so the count goes from 2 to 1 and one undo restores both pages.
  Controller(source)->RecordDragOffPage();
  EXPECT_EQ(Undo().GetUndoCount(), 1);
  EXPECT_EQ(Undo().GetUndoKind(), UNDO_DRAG_AND_DROP);
  // A record that keeps separate stays as it is.
  Controller(target)->RecordPageState(UNDO_DROP, true);
  // Recorded with the flag set, the drop page's state is not merged: it stays above the combined
  // step, which makes 2.
  Controller(source)->RecordDragOffPage();
  EXPECT_EQ(Undo().GetUndoCount(), 2);
}

TEST_F(PageControllerTest, AStrokeErasedCompletelyIsRemoved) {
  CFullyErased* erased = new CFullyErased;
  erased->SetRect(0, 0, 10, 10);
  const LONG id = Controller()->RegisterAnnotation(erased);
  // The page's register keeps its own reference, so the one from new is given up here and the id
  // is used from now on.
  erased->Release();
  Controller()->AddAnnotation(id, -1);
  const LONG kept = Place(20, 20, 30, 30, 0);
  Controller()->SplitErasedStrokes();
  EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{kept});
}

// The path holds a quote, a less-than sign and an ampersand, which would break SVG text if written
// unescaped. The replacement must also take over the old picture's bounds, its link and its place
// in the order.
TEST_F(PageControllerTest, ReplacingAPictureKeepsAPathWithMarkupCharacters) {
  const AnnotationMaker previous = RegisterAnnotationKind(ANNKIND_PICTURE, &CPictureWithHref::Make);
  const LONG old = Place(10, 20, 110, 70, ANNKIND_PICTURE);
  Object(old)->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://page0.svg")));
  const QString path = QStringLiteral("/tmp/a\"b<c&d.png");
  const LONG replacement = Controller()->ReplacePictureFile(old, CFilePath(path));
  // Put back before the first ASSERT, which would leave the test on failure with the test's
  // picture kind still registered.
  RegisterAnnotationKind(ANNKIND_PICTURE, previous);
  ASSERT_NE(replacement, -1);
  EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{replacement});
  AnyAnnotation picture = Object(replacement);
  EXPECT_EQ(static_cast<CPictureWithHref*>(picture.get())->href, path);
  float l = 0, t = 0, r = 0, b = 0;
  picture->GetRect(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(l, 10);
  EXPECT_FLOAT_EQ(b, 70);
  CStringProp link(ANNPROP_LINK);
  picture->GetProperty(link);
  EXPECT_EQ(link.Value(), QStringLiteral("page://page0.svg"));
}

// Both objects have their centre at 190, 190. Only the one whose hint names the guide moves, by 10
// each way onto 200, 200; the other stays, although it is just as near.
TEST_F(PageControllerTest, SnappingMovesHintedObjectsOntoTheirGuide) {
  Model()->SnapGuides().Add(new CPointSnap("slot", 200, 200, 40));
  const LONG hinted = Place(170, 170, 210, 210);
  Object(hinted)->SetProperty(CStringProp(ANNPROP_SNAP_HINT, QStringLiteral("slot")));
  const LONG plain = Place(170, 170, 210, 210);
  EXPECT_FALSE(Controller()->SnapAnnotations(0, 0, {hinted, plain}));
  const Gdiplus::PointF centre = GetAnnotationCenter(Object(hinted).get());
  EXPECT_FLOAT_EQ(centre.X, 200);
  EXPECT_FLOAT_EQ(centre.Y, 200);
  EXPECT_FLOAT_EQ(GetAnnotationCenter(Object(plain).get()).X, 190);
}

TEST_F(PageControllerTest, ClearingKeepsLockedObjects) {
  const LONG locked = Place(0, 0, 10, 10);
  Object(locked)->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_ALL));
  Place(0, 0, 10, 10);
  Controller()->ClearPage();
  EXPECT_EQ(Model()->GetOrder(), std::vector<LONG>{locked});
}

// Restoring page states must start a Flash movie again. The fake container notes the calls it
// gets, which lets the test count them.
TEST_F(PageControllerTest, RestoringStatesActivatesFlashMovies) {
  const flash::FlashContainerFactory previous = flash::InstallFlashContainerFactory(&MakeFlashContainerFake);
  IAnnotation4Base* movie = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(R"(<flash x="100" y="100" width="200" height="150" xlink:href="movie.swf"/>)",
                                       nullptr, &movie),
            S_OK);
  CFlashContainerFake* container = CFlashContainerFake::Last();
  ASSERT_TRUE(container);
  const LONG id = Controller()->RegisterAnnotation(movie);
  movie->Release();
  Controller()->AddAnnotation(id, -1);
  Place(0, 0, 10, 10);
  std::vector<LONG> ids;
  std::vector<CObjectState> states;
  Model()->CaptureObjectStates(&ids, &states, false);
  // Forgets the calls made while the movie was read and added, so the count below covers the
  // restore alone.
  container->calls.clear();
  Controller()->RestoreObjectStates(ids, states);
  EXPECT_EQ(std::count(container->calls.begin(), container->calls.end(), "Activate"), 1);
  flash::InstallFlashContainerFactory(previous);
}

// Builds a group holding first and an inner group of second and target, and puts it between two
// plain objects. Changing target's colour must replace target and both groups around it, while the
// old ones stay whole for undo.
TEST_F(PageControllerTest, APropertyInsideAGroupRebuildsTheGroupsOnTheWay) {
  CTestGroupKind groups;
  IAnnotation4Base* first = Rectangle(0);
  IAnnotation4Base* second = Rectangle(30);
  IAnnotation4Base* target = Rectangle(60);
  std::unique_ptr<IInkGroup> inner = CreateInkGroup(nullptr), outer = CreateInkGroup(nullptr);
  inner->InsertAt(second, -1);
  inner->InsertAt(target, -1);
  outer->InsertAt(first, -1);
  outer->InsertAt(inner->Annotation(), -1);
  outer->Annotation()->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://page1.svg")));
  const LONG below = Place(0, 100, 10, 110);
  const LONG group = Controller()->RegisterAnnotation(outer->Annotation());
  Controller()->AddAnnotation(group, -1);
  const LONG above = Place(0, 200, 10, 210);
  const LONG targetId = GetAnnotationId(target);
  const CColorProp red(ANNPROP_COLOR, 0x0000FF);

  struct Refused {
    LONG group, child;
  };
  // The three refusals are an id nobody has, an object that is not a group, and a child that lies
  // outside the group. The results start at 0, so finding -1 proves that they were written on
  // failure too, and the order must not change.
  for (const Refused& refused : {Refused{group + 1000, targetId}, Refused{below, targetId}, Refused{group, above}}) {
    LONG newGroup = 0, newChild = 0;
    EXPECT_EQ(Controller()->SetGroupChildProperty(refused.group, refused.child, red, &newGroup, &newChild),
              E_UNEXPECTED);
    EXPECT_EQ(newGroup, -1);
    EXPECT_EQ(newChild, -1);
  }
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{below, group, above}));

  LONG newGroup = -1, newChild = -1;
  ASSERT_EQ(Controller()->SetGroupChildProperty(group, targetId, red, &newGroup, &newChild), S_OK);
  // The rebuilt group takes the old one's exact place. Added at the end instead, it would cover
  // the object above it.
  EXPECT_EQ(Model()->GetOrder(), (std::vector<LONG>{below, newGroup, above}));
  EXPECT_TRUE(Object(group));  // still known to undo
  AnyAnnotation rebuilt = Object(newGroup);
  const CAnnotationArray& children = *GetAnnotationChildren(rebuilt.get());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], first);  // the children before the change are taken over as they are
  // The inner group lies on the way to the target, so it is a new object, while second inside it
  // is shared with the old group.
  EXPECT_NE(children[1], inner->Annotation());
  const CAnnotationArray& innerChildren = *GetAnnotationChildren(children[1]);
  ASSERT_EQ(innerChildren.size(), 2u);
  EXPECT_EQ(innerChildren[0], second);
  EXPECT_EQ(GetAnnotationId(innerChildren[1]), newChild);
  EXPECT_EQ(ColourOf(innerChildren[1]), 0x0000FF);
  EXPECT_NE(ColourOf(target), 0x0000FF);  // the old object is untouched for undo
  EXPECT_TRUE(Controller()->IsInGroup(newGroup, newChild));
  CStringProp link(ANNPROP_LINK);
  rebuilt->GetProperty(link);
  // The link was set on the outer group itself, not on a child, so the rebuild has to copy the
  // group's own properties as well.
  EXPECT_EQ(link.Value(), QStringLiteral("page://page1.svg"));
  // Rectangle returned a reference for each of these. They are held until here so that the pointer
  // comparisons above refer to living objects.
  first->Release();
  second->Release();
  target->Release();
}
