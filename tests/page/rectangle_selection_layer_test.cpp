// The rubber band on a real page at 100 %: its three modes, tiny bands, clicks on empty spots and
// locked objects, locked objects under a band, and the cursor each tool gets.
#include "page/layers/rectangle_selection_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/test_kind.h"
#include "page/selection/selected_annotations.h"
#include "page_fixture.h"

namespace {

// Drags rubber bands across a page with three shapes at fixed places and compares the ids that end
// up selected. Drag sends press, moves and release through the page and checks at each end that
// the band is active only in between, and Click is the same gesture with a single point. The key
// flags are combined with the button flag to choose between replacing, toggling and adding. Since
// bands act on whatever is already selected, tests that depend on an earlier selection set it
// first.
constexpr UINT kLeft = 1, kShift = 4, kCtrl = 8;

class BandTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Layout(100, 800, 600);
    tools->SetSelectionTool(0);
    // The first two shapes share a row, so a band from 90,90 to 260,160 covers both, while the
    // third lies far below and to the right, out of its reach.
    a = Place(100, 100, 150, 150);
    b = Place(200, 100, 250, 150);
    c = Place(400, 400, 450, 450);
  }
  LONG Place(float left, float top, float right, float bottom, LONG lock = 0) {
    TestObject object(new CTestAnnotation(nullptr, ANNKIND_SHAPE));
    object->SetRect(left, top, right, bottom);
    // Without a lock the property is not set at all, so ordinary shapes keep the default of their
    // class.
    if (lock) object->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, lock));
    const LONG id = controller->RegisterAnnotation(object.get());
    controller->AddAnnotation(id, -1);
    return id;
  }
  ISelectedAnnotations* Selection() { return page->Chain().selection; }
  std::vector<LONG> Selected() {
    std::vector<LONG> ids;
    for (int i = 0; i < Selection()->GetCount(); ++i) {
      IAnnotation4Base* held = nullptr;
      Selection()->GetAt(&held, i);
      ids.push_back(GetAnnotationId(TakeReference(held)));
    }
    // Sorted so that comparisons do not depend on the order of selecting. Expected lists must
    // therefore be in ascending id order too.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // A drag with the keys held from the press through the points to the last one.
  void Drag(UINT keys, const std::vector<POINT>& points) {
    // Starts at a value the page is not expected to write, so the check for 2 proves that the
    // press set it.
    LONG capture = -1;
    ASSERT_EQ(page->OnPointerDown(0, nullptr, kLeft | keys, points.front().x, points.front().y, &capture), S_OK);
    EXPECT_EQ(capture, 2);
    EXPECT_TRUE(page->Chain().band->IsActive());
    for (size_t i = 1; i < points.size(); ++i)
      page->OnPointerMove(0, nullptr, kLeft | keys, points[i].x, points[i].y, 0);
    // The button is already up at the release, so only the keys are passed, without kLeft.
    EXPECT_EQ(page->OnPointerUp(0, nullptr, keys, points.back().x, points.back().y), S_OK);
    EXPECT_FALSE(page->Chain().band->IsActive());
  }
  void Click(UINT keys, LONG x, LONG y) { Drag(keys, {POINT{x, y}}); }

  LONG a = 0, b = 0, c = 0;
};

TEST_F(BandTest, ReplaceToggleAndAddModes) {
  // In the first toggle case the first shape starts selected and the band covers the first two, so
  // one flips off and the other on. When an adding band ends at 180,95 it spans only 90 to 95 in
  // height and touches neither: the second shape is dropped, but the first stays because it was
  // selected beforehand.
  struct Case {
    const char* name;
    UINT keys;
    std::vector<int> before;  // indices into {a, b, c}
    std::vector<POINT> path;
    std::vector<int> after;
  } cases[] = {
      {"replace", 0, {2}, {{90, 90}, {170, 160}, {260, 160}}, {0, 1}},
      {"toggle flips both", kCtrl, {0}, {{90, 90}, {260, 160}}, {1}},
      {"toggle leaves the rest", kCtrl, {0, 2}, {{90, 90}, {260, 160}}, {1, 2}},
      {"add keeps the earlier ones", kShift, {2}, {{90, 90}, {260, 160}}, {0, 1, 2}},
      {"add keeps them when the band leaves", kShift, {0}, {{90, 90}, {260, 160}, {180, 95}}, {0}},
      {"a band that shrinks drops what it left", 0, {}, {{90, 90}, {260, 160}, {160, 160}}, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const LONG ids[] = {a, b, c};
    std::vector<LONG> before, after;
    for (int i : k.before) before.push_back(ids[i]);
    for (int i : k.after) after.push_back(ids[i]);
    // Replaces what the previous case left behind, since all cases run on the same page.
    Selection()->SelectByIdList(before);
    Drag(k.keys, k.path);
    EXPECT_EQ(Selected(), after);
  }
}

TEST_F(BandTest, ATinyBandSelectsNothingButRepaintsItsArea) {
  // The dot lies wholly inside the band from 299 to 303, so it stays unselected because the band
  // is tiny and not because the band missed it.
  const LONG dot = Place(300, 300, 302, 302);
  parent.invalidated.clear();
  Drag(0, {{299, 299}, {303, 303}});
  EXPECT_TRUE(Selected().empty());
  // The band grown by 20 on every side.
  const bool repainted = std::any_of(parent.invalidated.begin(), parent.invalidated.end(), [](const RECT& r) {
    // 299 - 20 = 279 and 303 + 20 = 323.
    return r.left == 279 && r.top == 279 && r.right == 323 && r.bottom == 323;
  });
  EXPECT_TRUE(repainted);
  EXPECT_FALSE(Selection()->Contains(TakeReference(model->GetAnnotationById(dot))));
}

TEST_F(BandTest, ClicksEmptyTheSelectionAndSelectALockedObjectAlone) {
  const LONG locked = Place(500, 100, 600, 200, LOCK_ALL);
  Selection()->SelectByIdList({a, b});
  Click(0, 700, 500);
  EXPECT_TRUE(Selected().empty());
  Selection()->SelectByIdList({a});
  // This point is the middle of the locked object, which replaces the earlier selection instead of
  // joining it.
  Click(0, 550, 150);
  EXPECT_EQ(Selected(), (std::vector<LONG>{locked}));
}

TEST_F(BandTest, LockedObjectsAreNeverBanded) {
  // Lies fully inside the band below, just as the first two shapes do, so only the lock can keep
  // it out. The third shape starts at 400, beyond the band's right edge at 300.
  const LONG locked = Place(120, 300, 160, 340, LOCK_NO_MOVE);
  Drag(0, {{90, 90}, {300, 400}});
  EXPECT_EQ(Selected(), (std::vector<LONG>{a, b}));
  EXPECT_FALSE(Selection()->Contains(TakeReference(model->GetAnnotationById(locked))));
}

TEST_F(BandTest, EachToolSetsItsCursorOnAnEmptySpot) {
  const std::pair<LONG, std::string> table[] = {
      {1, "cursor 0"},  {2, "cursor 11"}, {3, "cursor 10"}, {4, "cursor 9"},
      {5, "cursor 13"}, {6, "cursor 7"},  {7, "cursor 12"}, {8, "cursor 8"},
  };
  for (const auto& [kind, cursor] : table) {
    tools->SelectToolFromSet(kind, 0);
    ASSERT_EQ(tools->GetCurrentToolKind(), kind);
    // Remembered so that the last call is known to come from this OnSetCursor. Otherwise a cursor
    // left over from an earlier call could pass the comparison.
    const size_t before = platform.Calls().size();
    EXPECT_EQ(page->OnSetCursor(700, 500), S_OK) << kind;
    ASSERT_GT(platform.Calls().size(), before) << kind;
    EXPECT_EQ(platform.Calls().back(), cursor) << kind;
  }
}

}  // namespace
