// The view's arithmetic without a window: coordinate maps, scroll positions, the wheel, the
// deferral locks with their script queue, and the choice of display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/win/window_constants.h"
#include "view/display_plan.h"
#include "view/view_deferrals.h"
#include "view/view_geometry.h"

namespace {

// Checks the view's calculations against tables of worked values, with no window or document
// behind them. A CViewGeometry is built from the visible page rectangle, the zoom and, where
// device pixels matter, the screen's ratio, and its maps are compared in both directions. The
// scroll functions return an optional whose empty value means that nothing moves. The deferral
// tests put recording callbacks in place of the real rebuild and script runner, and the display
// tests compare a whole plan per case.
TEST(ViewGeometry, MapsClientAndPagePointsBothWays) {
  struct Case {
    RECT visible;
    float zoom;
    POINT client, page;
  };
  // A page point is the client point divided by the zoom plus the visible corner. At zoom 0.5 with
  // the left edge at -100, client x 100 gives 100 / 0.5 - 100 = 100. At zoom 1.5, 100 / 1.5 =
  // 66.67 becomes 66.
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
  // The way back takes the corner off before scaling: (50 - 0) * 2 = 100 and (150 - 100) * 2 =
  // 100.
  const POINT client = g.PageToClient(50, 150);
  EXPECT_EQ(client.x, 100);
  EXPECT_EQ(client.y, 100);
  float x = 10, y = 10;
  // Changes both values in place: 10 / 2 + 0 = 5 and 10 / 2 + 100 = 105.
  g.ClientToPageF(&x, &y);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_FLOAT_EQ(y, 105.0f);
}

// Damage through the zoom into device pixels, at the ratios screens have: the rectangle covers
// every device pixel the page rectangle's drawing touches (with the margin for soft edges), the
// client units cover those pixels, and the kept image's pixels are the same ones moved by the
// image's origin.
TEST(ViewGeometry, DamageCoversEveryDevicePixelOfThePageRectangleAtEachRatio) {
  struct Case {
    double ratio;
    float zoom;
    RECT visible;
    RECT device, client;  // of the page rectangle {100, 200, 300, 400}
  };
  // At ratio 1.25 the left edge falls on pixel 125 and the right on 375; a margin of 2 client
  // units, 2.5 pixels rounded up to 3, gives 122 and 378. Back in client units 122 / 1.25 = 97.6
  // goes down to 97 and 378 / 1.25 = 302.4 up to 303. In the fitted case the scale is 1.5 * 1.5875
  // = 2.38125, and the visible top 33 falls at 78.58, so the origin is 79. Page top 200 then gives
  // 476.25 - 79 = 397.25, cut to 397, less 3 is 394.
  const Case cases[] = {
      {1.0, 1.0f, {0, 100, 800, 700}, {98, 98, 302, 302}, {98, 98, 302, 302}},
      {1.25, 1.0f, {0, 100, 800, 700}, {122, 122, 378, 378}, {97, 97, 303, 303}},
      {1.5, 1.0f, {0, 100, 800, 700}, {147, 147, 453, 453}, {98, 98, 302, 302}},
      {2.0, 1.0f, {0, 100, 800, 700}, {196, 196, 604, 604}, {98, 98, 302, 302}},
      // A fitted zoom puts the visible top between device pixels: the origin is the nearest.
      {1.5, 1.5875f, {0, 33, 800, 600}, {235, 394, 718, 877}, {156, 262, 479, 585}},
  };
  const RECT page{100, 200, 300, 400};
  for (const Case& c : cases) {
    const CViewGeometry g(c.visible, c.zoom, c.ratio);
    const RECT d = g.DeviceDamage(page), client = g.ClientDamage(page), image = g.ImageDamage(page);
    const POINT origin = g.ImageOrigin();
    EXPECT_EQ(std::vector<LONG>({d.left, d.top, d.right, d.bottom}),
              std::vector<LONG>({c.device.left, c.device.top, c.device.right, c.device.bottom}))
        << c.ratio << " " << c.zoom;
    EXPECT_EQ(std::vector<LONG>({client.left, client.top, client.right, client.bottom}),
              std::vector<LONG>({c.client.left, c.client.top, c.client.right, c.client.bottom}))
        << c.ratio << " " << c.zoom;
    // The client units hold the device pixels, and the drawing's own pixels lie within.
    EXPECT_LE(client.left * c.ratio, d.left);
    EXPECT_GE(client.bottom * c.ratio, d.bottom);
    const double scale = c.zoom * c.ratio;
    // These bounds are worked out from the unrounded visible corner, while the damage uses the
    // rounded origin. The two can differ by up to half a pixel, hence the slack of one at the
    // bottom.
    EXPECT_LE(d.left, std::floor((page.left - c.visible.left) * scale));
    EXPECT_GE(d.bottom, std::ceil((page.bottom - c.visible.top) * scale) - 1);
    EXPECT_EQ(image.left - origin.x, d.left);
    EXPECT_EQ(image.top - origin.y, d.top);
  }
}

// The page units over a rectangle of image pixels hold it whole, so drawing them redraws it all.
TEST(ViewGeometry, ImagePixelsMapBackOntoThePageUnitsThatHoldThem) {
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    const CViewGeometry g({0, 0, 800, 600}, 1.5875f, ratio);
    const RECT pixels{333, 127, 845, 255};
    const RECT page = g.PageOfImagePixels(pixels);
    // A round trip may grow the rectangle but never shrink it, so the checks ask only that it
    // contains the original pixels, not that it equals them.
    const RECT back = g.ImageDamage(page);
    EXPECT_LE(back.left, pixels.left) << ratio;
    EXPECT_LE(back.top, pixels.top) << ratio;
    EXPECT_GE(back.right, pixels.right) << ratio;
    EXPECT_GE(back.bottom, pixels.bottom) << ratio;
    // Edges are rounded outward: at ratio 1.25 the left 10 becomes 12.5 and then 12, the right 21
    // becomes 26.25 and then 27.
    const RECT client = g.ClientToDevice(RECT{10, 10, 21, 21});
    EXPECT_EQ(client.left, static_cast<LONG>(std::floor(10 * ratio))) << ratio;
    EXPECT_EQ(client.right, static_cast<LONG>(std::ceil(21 * ratio))) << ratio;
  }
}

TEST(ViewGeometry, ClippedCaptureNarrowsToAPageNarrowerThanTheWindow) {
  // With the visible left at -100, the page starts 100 pixels into the window and has the same
  // blank strip on its right. The capture narrows from 10..1010 to 110..910. In the second case
  // the page fills the window, so the clip stays as it was.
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
    // The visible bottom is the top plus 600 and the page is 1000 high, so the largest top is 1000
    // - 600 = 400. A line is 10 and a page step 200: from 395 a line down would reach 405 and
    // stops at 400.
    const CScrollRequest request{c.code, c.thumb, c.top, c.top + 600, 1000, 10, 200};
    // Compares optionals, so a move to 0 and no move at all are different results.
    EXPECT_EQ(ScrolledStart(request), c.expected) << c.name;
  }
}

TEST(ViewScrolling, TheWheelMovesTwentyUnitsANotch) {
  // One notch is 120, and a positive delta scrolls up: 100 - 20 = 80. Two notches down give 100 +
  // 40 = 140, and 995 + 20 = 1015 is held at 1000.
  EXPECT_EQ(WheelScrollPosition(120, 100, 1000), 80);
  EXPECT_EQ(WheelScrollPosition(-240, 100, 1000), 140);
  EXPECT_EQ(WheelScrollPosition(60, 100, 1000), std::nullopt) << "less than a notch does nothing";
  EXPECT_EQ(WheelScrollPosition(-120, 995, 1000), 1000) << "never beyond the range";
}

// The callbacks capture this, so a record must stay where it was created and not be copied or
// moved. The counter and the list are declared before the deferrals, so they exist before any
// callback can run and outlive the object that calls them.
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
  // Locks are counted: two locks need two unlocks before anything runs.
  r.deferrals.LockPageChanges();
  // False tells the caller not to rebuild now, and the request is remembered. Two requests still
  // lead to a single rebuild.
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
  // One lock is still held after this, so the whole queue has to wait.
  r.deferrals.UnlockScripts();
  EXPECT_TRUE(r.scripts.empty());
  r.deferrals.UnlockScripts();
  EXPECT_EQ(r.scripts, (std::vector<std::string>{"a()", "b()", "c()"}));
  r.deferrals.QueueScript(QStringLiteral("d()"));
  EXPECT_EQ(r.scripts.back(), "d()") << "without a lock a script runs at once";
  // Four and not seven: the three scripts already run were not handed over a second time.
  EXPECT_EQ(r.scripts.size(), 4u);
}

TEST(DisplayPlan, DualSinglePinnedAndTheFirstPage) {
  // A bound of -1 means that no page is pinned yet, and a second of -1 that there is no second
  // display. The expected pages list the current page first.
  struct Case {
    const char* name;
    bool dual, pin;
    int count, current, bound;
    CDisplayPlan::Kind kind;
    int second;
    std::vector<int> pages;
  };
  // With page 2 current, dual display puts page 2 - 1 = 1 on the second display, giving {2, 1}. A
  // pinned page 1 stays there while page 4 is current, giving {4, 1}. When the second page is the
  // current one, it is listed once, even where the kind is still two pages.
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
