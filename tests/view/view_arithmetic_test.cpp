// The view's arithmetic without a window: coordinate maps, scroll positions, the wheel, the
// deferral locks with their script queue, and the choice of display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/window_constants.h"
#include "view/display_plan.h"
#include "view/view_deferrals.h"
#include "view/view_geometry.h"

namespace {

TEST(ViewGeometry, MapsClientAndPagePointsBothWays) {
  struct Case {
    RECT visible;
    float zoom;
    POINT client, page;
  };
  const Case cases[] = {
      {{0, 0, 800, 600}, 1.0f, {100, 50}, {100, 50}}, {{0, 200, 800, 800}, 1.0f, {100, 50}, {100, 250}},
      {{0, 0, 800, 600}, 2.0f, {100, 50}, {50, 25}},  {{-100, 0, 900, 600}, 0.5f, {100, 50}, {100, 100}},
      {{0, 0, 800, 600}, 1.5f, {100, 100}, {66, 66}},  // truncated toward zero
  };
  for (const Case& c : cases) {
    const CViewGeometry g(c.visible, c.zoom);
    const POINT page = g.ClientToPage(c.client.x, c.client.y);
    EXPECT_EQ(page.x, c.page.x) << c.zoom;
    EXPECT_EQ(page.y, c.page.y) << c.zoom;
  }
  const CViewGeometry g({0, 100, 800, 700}, 2.0f);
  const POINT client = g.PageToClient(50, 150);
  EXPECT_EQ(client.x, 100);
  EXPECT_EQ(client.y, 100);
  float x = 10, y = 10;
  g.ClientToPageF(&x, &y);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_FLOAT_EQ(y, 105.0f);
}

TEST(ViewGeometry, PageRectanglesScaleByClientOverVisible) {
  const CViewGeometry g({0, 100, 800, 700}, 1.0f);
  const RECT r = g.PageRectToClient({100, 200, 300, 400}, 400, 300);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 150);
  EXPECT_EQ(r.bottom, 150);
  // An empty visible rectangle counts as one unit, never a division by zero.
  const RECT flat = CViewGeometry({0, 0, 0, 0}, 1.0f).PageRectToClient({1, 1, 2, 2}, 10, 10);
  EXPECT_EQ(flat.right, 20);
}

TEST(ViewGeometry, ClippedCaptureNarrowsToAPageNarrowerThanTheWindow) {
  const RECT wide = CViewGeometry({-100, 0, 900, 600}, 1.0f).CaptureClip({10, 20, 1010, 620});
  EXPECT_EQ(wide.left, 110);
  EXPECT_EQ(wide.right, 910);
  const RECT fits = CViewGeometry({0, 0, 800, 600}, 1.0f).CaptureClip({10, 20, 810, 620});
  EXPECT_EQ(fits.left, 10);
  EXPECT_EQ(fits.right, 810);
}

TEST(ViewScrolling, ScrollCodesMoveAndClampTheVisibleTop) {
  struct Case {
    const char* name;
    UINT code;
    LONG thumb, top;
    std::optional<LONG> expected;
  };
  // A page 1000 high seen 600 at a time.
  const Case cases[] = {
      {"line down at the bottom stops at 400", SB_LINEDOWN, 0, 395, 400},
      {"line down", SB_LINEDOWN, 0, 100, 110},
      {"line up below the top becomes 0", SB_LINEUP, 0, 5, 0},
      {"a result of less than 1 is 0", SB_LINEUP, 0, 10, 0},
      {"page down", SB_PAGEDOWN, 0, 100, 300},
      {"page up", SB_PAGEUP, 0, 300, 100},
      {"top", SB_TOP, 0, 300, 0},
      {"bottom", SB_BOTTOM, 0, 0, 400},
      {"thumb", SB_THUMBTRACK, 250, 0, 250},
      {"thumb beyond the end", SB_THUMBPOSITION, 900, 0, 400},
      {"end of scrolling only updates the bars", SB_ENDSCROLL, 0, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    const CScrollRequest request{c.code, c.thumb, c.top, c.top + 600, 1000, 10, 200};
    EXPECT_EQ(ScrolledStart(request), c.expected) << c.name;
  }
}

TEST(ViewScrolling, TheWheelMovesTwentyUnitsANotch) {
  EXPECT_EQ(WheelScrollPosition(120, 100, 1000), 80);
  EXPECT_EQ(WheelScrollPosition(-240, 100, 1000), 140);
  EXPECT_EQ(WheelScrollPosition(60, 100, 1000), std::nullopt) << "less than a notch does nothing";
  EXPECT_EQ(WheelScrollPosition(-120, 995, 1000), 1000) << "never beyond the range";
}

struct CDeferralRecord {
  int rebuilds = 0;
  std::vector<std::string> scripts;
  CViewDeferrals deferrals{[this] { ++rebuilds; },
                           [this](const std::vector<QString>& s) {
                             for (const QString& t : s) scripts.push_back(t.toStdString());
                           }};
};

TEST(ViewDeferrals, RebuildsAskedUnderTheLockRunOnceAtTheLastUnlock) {
  CDeferralRecord r;
  r.deferrals.LockPageChanges();
  r.deferrals.LockPageChanges();
  EXPECT_FALSE(r.deferrals.BeginRebuild());
  EXPECT_FALSE(r.deferrals.BeginRebuild());
  r.deferrals.UnlockPageChanges();
  EXPECT_EQ(r.rebuilds, 0) << "still locked once";
  r.deferrals.UnlockPageChanges();
  EXPECT_EQ(r.rebuilds, 1);

  // Without a request, unlocking rebuilds nothing.
  CDeferralRecord quiet;
  quiet.deferrals.LockPageChanges();
  quiet.deferrals.UnlockPageChanges();
  EXPECT_EQ(quiet.rebuilds, 0);
  EXPECT_TRUE(quiet.deferrals.BeginRebuild()) << "unlocked, a rebuild runs at once";
}

TEST(ViewDeferrals, ScriptsQueuedUnderTheLockRunInOrderAtTheLastUnlock) {
  CDeferralRecord r;
  r.deferrals.LockScripts();
  r.deferrals.LockScripts();
  for (const char* s : {"a()", "b()", "c()"}) r.deferrals.QueueScript(QString::fromLatin1(s));
  r.deferrals.UnlockScripts();
  EXPECT_TRUE(r.scripts.empty());
  r.deferrals.UnlockScripts();
  EXPECT_EQ(r.scripts, (std::vector<std::string>{"a()", "b()", "c()"}));
  r.deferrals.QueueScript(QStringLiteral("d()"));
  EXPECT_EQ(r.scripts.back(), "d()") << "without a lock a script runs at once";
  EXPECT_EQ(r.scripts.size(), 4u);
}

TEST(DisplayPlan, DualSinglePinnedAndTheFirstPage) {
  struct Case {
    const char* name;
    bool dual, pin;
    int count, current, bound;
    CDisplayPlan::Kind kind;
    int second;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"single display", false, false, 5, 2, -1, CDisplayPlan::kSingle, -1, {2}},
      {"dual shows the page before", true, false, 5, 2, -1, CDisplayPlan::kDualTwoPages, 1, {2, 1}},
      {"dual with the first page current shows it alone", true, false, 5, 0, -1, CDisplayPlan::kDualOnePage, 0, {0}},
      {"dual with one page shows it alone", true, false, 1, 0, -1, CDisplayPlan::kDualOnePage, 0, {0}},
      {"pin with a bound page keeps it", true, true, 5, 4, 1, CDisplayPlan::kDualTwoPages, 1, {4, 1}},
      // The newly pinned page is the current one and takes its index, not the earlier -1.
      {"pin without a bound page pins the current", true, true, 5, 3, -1, CDisplayPlan::kDualTwoPages, 3, {3}},
      {"pin on the first page", true, true, 5, 0, -1, CDisplayPlan::kDualTwoPages, 0, {0}},
  };
  for (const Case& c : cases) {
    const CDisplayPlan plan = PlanDisplay(c.dual, c.pin, c.count, c.current, c.bound);
    EXPECT_EQ(plan.kind, c.kind) << c.name;
    EXPECT_EQ(plan.secondIndex, c.second) << c.name;
    EXPECT_EQ(plan.pages, c.pages) << c.name;
  }
}

}  // namespace
