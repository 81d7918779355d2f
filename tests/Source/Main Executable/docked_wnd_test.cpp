// The side bar window: where it goes in the frame, its tabs' own widths, auto-hide, and the
// attachments tab's icon.
#include "Source/Main Executable/docked_wnd.h"

#include <gtest/gtest.h>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/docked_wnd_geometry.h"
#include "platform/win/display_facts.h"
#include "tests/support/ui_test.h"

namespace {

// Keeps each argument of OnResize, so tests can check both how many notices came and their values:
// 1 after a collapse, 0 after a splitter drag.
struct CRecordingNotify : IResizeNotify {
  std::vector<int> resizes;
  void OnResizeDone() override {}
  void OnResize(int focusView) override { resizes.push_back(focusView); }
};

// Supplies the pane windows to the bar. The fixture creates the sorter and the attachments but not
// the gallery, so the bar starts without a gallery window until a test makes one.
struct CFakePanes : ISideBarPanes {
  testing_support::CRecordingWnd sorter, attachments, gallery;
  int sorts = 0;
  std::vector<QString> galleryFiles;
  HWND GetPageSorterWindow() override { return sorter.GetSafeHwnd(); }
  HWND GetAttachmentsWindow() override { return attachments.GetSafeHwnd(); }
  void SortAttachmentsByName() override { ++sorts; }
  HWND GetGalleryWindow() override { return gallery.GetSafeHwnd(); }
  // Mirrors the result the bar is expected to pass on: 0 while there is no gallery window, 1 once
  // the path has been taken.
  int OpenGalleryFile(const QString& path) override {
    if (!gallery.GetSafeHwnd()) return 0;
    galleryFiles.push_back(path);
    return 1;
  }
};

class DockedWndTest : public testing_support::UiTest {
 protected:
  // The settings are shared by the whole process and the tests change them, so the starting values
  // are set again here, before the bar is created.
  void SetUp() override {
    AppSettings().dockedOnRight = 1;
    AppSettings().autoHideSideBar = false;
    AppSettings().pageSorterWidth = 100;
    AppSettings().attachmentsWidth = 258;
    ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 1000, 700}));
    bar = std::make_unique<CDockedWnd>();
    ASSERT_TRUE(panes.sorter.CreateChild(&frame, RECT{0, 0, 10, 10}, 1291, WS_CHILD));
    ASSERT_TRUE(panes.attachments.CreateChild(&frame, RECT{0, 0, 10, 10}, 0, WS_CHILD));
    ASSERT_EQ(bar->Create(&frame, &notify, &panes), 1);
  }
  // The bar goes before the frame, which is its parent. Auto-hide is switched off again so that it
  // does not carry over into later tests.
  void TearDown() override {
    bar.reset();
    frame.DestroyWindow();
    AppSettings().autoHideSideBar = false;
    UiTest::TearDown();
  }
  // Offers the bar the frame's area below the top 40 pixels. PlaceInFrame changes the rectangle in
  // place, and what it returns is the part left for the view.
  RECT Place() {
    RECT r{0, 40, 1000, 700};
    bar->PlaceInFrame(r, false);
    return r;
  }
  // Reads the pane's own style bit, so the answer does not depend on whether its parents are
  // visible.
  static bool Shown(CWnd& pane) { return pane.GetStyle() & WS_VISIBLE; }
  RECT BarRect() {
    RECT r;
    bar->GetWindowRect(&r);
    frame.ScreenToClient(&r);
    return r;
  }

  testing_support::CRecordingWnd frame;
  CFakePanes panes;
  CRecordingNotify notify;
  std::unique_ptr<CDockedWnd> bar;
};

TEST(DockedWnd, CreateNeedsParentNotifyAndPanes) {
  CDockedWnd bar;
  CRecordingNotify notify;
  EXPECT_EQ(bar.Create(nullptr, &notify, nullptr), 0);
  EXPECT_FALSE(::IsWindow(bar.GetSafeHwnd()));
}

// Three icons: none, 1 to 4, and 5 or more attachments. The checks at 4 and 5 hold the upper
// limit.
TEST(DockedWnd, AttachmentsIconByCount) {
  EXPECT_EQ(AttachmentsTabIcon(0), 1131u);
  EXPECT_EQ(AttachmentsTabIcon(1), 1134u);
  EXPECT_EQ(AttachmentsTabIcon(4), 1134u);
  EXPECT_EQ(AttachmentsTabIcon(5), 1133u);
}

// The stored sorter width of 100 holds one whole column of 94, to which the scroll bar is added.
// The attachments keep their 258 exactly. The bar is 51 wider than its pane in both cases, so the
// view ends at 1000 - 309 = 691 with the attachments shown.
TEST_F(DockedWndTest, EachTabKeepsItsWidth) {
  const int sorterWidth = 94 + GetSystemMetrics(SM_CXVSCROLL) + 51;
  RECT view = Place();
  EXPECT_EQ(bar->Width(), sorterWidth);
  EXPECT_EQ(BarRect().left, 1000 - sorterWidth);
  EXPECT_EQ(view.right, 1000 - sorterWidth);
  EXPECT_FALSE(bar->IsAttachmentsTabCurrent());

  bar->ShowAttachments();
  EXPECT_TRUE(bar->IsAttachmentsTabCurrent());
  // Switching to the attachments sorts them once. Asking again for the tab already shown must not
  // sort a second time.
  EXPECT_EQ(panes.sorts, 1);
  EXPECT_EQ(bar->Width(), 258 + 51);
  EXPECT_TRUE(Shown(panes.attachments));
  EXPECT_FALSE(Shown(panes.sorter));
  view = Place();
  EXPECT_EQ(view.right, 1000 - 309);
  bar->ShowAttachments();  // current and expanded: nothing
  EXPECT_EQ(panes.sorts, 1);

  bar->ShowPageSorter();
  EXPECT_EQ(bar->Width(), sorterWidth);
}

// The sorter snaps to whole columns, so 300 becomes 3 x 94 = 282. The settings store the pane's
// width without the extra 51: the attachments stop at a bar of 760, which is stored as 709.
TEST_F(DockedWndTest, WidthFromADragIsClampedAndStored) {
  Place();
  RECT window;
  bar->GetWindowRect(&window);
  bar->SetWidthFromScreenX(window.right - 300);  // 300 proposed: three whole columns of 94
  EXPECT_EQ(bar->Width(), 282 + 51);
  EXPECT_EQ(AppSettings().pageSorterWidth, 282);
  bar->GetWindowRect(&window);
  bar->SetWidthFromScreenX(window.right - 20);  // below one column: still one
  EXPECT_EQ(bar->Width(), 94 + GetSystemMetrics(SM_CXVSCROLL) + 51);
  bar->ShowAttachments();
  Place();
  bar->GetWindowRect(&window);
  bar->SetWidthFromScreenX(window.right - 2000);
  EXPECT_EQ(bar->Width(), 760);
  EXPECT_EQ(AppSettings().attachmentsWidth, 709);
}

// In auto-hide mode the view gives up only the strip, 1000 - 30 = 970, even while the bar is
// expanded on top of it. Collapsing therefore changes the bar's width but not the view's.
TEST_F(DockedWndTest, AutoHideLeavesTheViewAllButTheStripAndCollapsesOnActivation) {
  bar->ToggleAutoHide();
  EXPECT_TRUE(bar->IsAutoHide());
  RECT view = Place();
  EXPECT_EQ(view.right, 970);
  EXPECT_LT(BarRect().left, 970);  // the expanded bar lies over the view

  // Drops the notices from the steps above, so the comparison below sees only the one from the
  // collapse.
  notify.resizes.clear();
  bar->CollapseIfAutoHide();
  EXPECT_FALSE(bar->IsExpanded());
  EXPECT_EQ(notify.resizes, std::vector<int>{1});
  EXPECT_EQ(bar->Width(), 30);
  view = Place();
  EXPECT_EQ(BarRect().left, 970);

  // A tab switch expands it again; switching auto-hide off while collapsed does too.
  bar->ShowAttachments();
  EXPECT_TRUE(bar->IsExpanded());
  bar->CollapseIfAutoHide();
  bar->ToggleAutoHide();
  EXPECT_FALSE(bar->IsAutoHide());
  EXPECT_TRUE(bar->IsExpanded());
  bar->CollapseIfAutoHide();  // not in auto-hide mode: nothing
  EXPECT_TRUE(bar->IsExpanded());
}

// In full screen the bar is hidden and the rectangle comes back with its right edge unchanged.
// Docked left, the bar starts at 0 and the view begins where it ends. The setting takes effect at
// the next placement.
TEST_F(DockedWndTest, HiddenInFullScreenAndDockedLeft) {
  RECT r{0, 40, 1000, 700};
  bar->PlaceInFrame(r, true);
  EXPECT_FALSE(Shown(*bar));
  EXPECT_EQ(r.right, 1000);
  AppSettings().dockedOnRight = 0;
  const RECT view = Place();
  EXPECT_EQ(BarRect().left, 0);
  EXPECT_EQ(view.left, bar->Width());
  AppSettings().dockedOnRight = 1;
}

// The strip is the outer 30 pixels of the bar, so 15 from the right edge is its middle and 45 is
// already over the pane.
TEST_F(DockedWndTest, DragHoverTabsAreOnTheStrip) {
  Place();
  RECT client;
  bar->GetClientRect(&client);
  EXPECT_EQ(bar->TabAt(POINT{client.right - 15, 10}), IDockedTabs::kPageSorterTab);
  EXPECT_EQ(bar->TabAt(POINT{client.right - 15, client.bottom - 5}), IDockedTabs::kNoTab);
  EXPECT_EQ(bar->TabAt(POINT{client.right - 45, 10}), IDockedTabs::kNoTab);
  // Far enough down the strip, past the Page Sorter tab, lies the Attachments tab.
  int y = 10;
  while (y < client.bottom && bar->TabAt(POINT{client.right - 15, y}) == IDockedTabs::kPageSorterTab) ++y;
  // The scan stopped at the first pixel that is no longer the Page Sorter tab, so this also
  // requires the two tabs to touch without a gap.
  EXPECT_EQ(bar->TabAt(POINT{client.right - 15, y}), IDockedTabs::kAttachmentsTab);
}

TEST_F(DockedWndTest, TheGalleryTabComesOnceItsPaneExists) {
  Place();
  RECT client;
  bar->GetClientRect(&client);
  // Walks down the strip and returns the last tab it meets. Stretches without a tab are ignored,
  // so the empty part below the tabs does not hide the result.
  const auto lastTabBelow = [&](int y) {
    int last = IDockedTabs::kNoTab;
    for (; y < client.bottom; ++y)
      if (const int tab = bar->TabAt(POINT{client.right - 15, y}); tab != IDockedTabs::kNoTab) last = tab;
    return last;
  };
  // No pane yet: no third tab, and gallery files are not taken.
  EXPECT_FALSE(bar->HasGalleryTab());
  EXPECT_EQ(lastTabBelow(10), IDockedTabs::kAttachmentsTab);
  EXPECT_EQ(bar->OpenGalleryFile(QStringLiteral("/tmp/a.gallery")), 0);
  // Without a pane the request is ignored and the current tab stays as it was.
  bar->ShowGallery();
  EXPECT_FALSE(bar->IsGalleryTabCurrent());

  // The gallery pane is a child of the bar itself, unlike the other two, which the fixture creates
  // under the frame. The window is made first and the bar told afterwards, and only then is the
  // third tab expected.
  ASSERT_TRUE(panes.gallery.CreateChild(bar.get(), RECT{0, 0, 10, 10}, 0, WS_CHILD));
  bar->OnGalleryPaneCreated();
  EXPECT_TRUE(bar->HasGalleryTab());
  EXPECT_EQ(lastTabBelow(10), IDockedTabs::kGalleryTab);
  bar->ShowGallery();
  EXPECT_TRUE(bar->IsGalleryTabCurrent());
  EXPECT_TRUE(Shown(panes.gallery));
  EXPECT_FALSE(Shown(panes.sorter));
  EXPECT_FALSE(Shown(panes.attachments));
  // The gallery's pane is never narrower than the attachments pane's least width.
  EXPECT_GE(bar->Width(), 258);
  EXPECT_EQ(bar->OpenGalleryFile(QStringLiteral("/tmp/a.gallery")), 1);
  EXPECT_EQ(panes.galleryFiles.size(), 1u);
}

}  // namespace

namespace {

// Presses, moves and releases on the bar's own widget, as the window system delivers them.
void Press(CWnd& w, POINT at) {
  testing_support::SendMouse(testing_support::WidgetOf(w.GetSafeHwnd()), QEvent::MouseButtonPress, QPoint(at.x, at.y),
                             Qt::LeftButton, Qt::LeftButton);
}
// For a move Qt names no button as the cause and lists the left one as held, which is what makes
// it a drag.
void Move(CWnd& w, POINT at) {
  testing_support::SendMouse(testing_support::WidgetOf(w.GetSafeHwnd()), QEvent::MouseMove, QPoint(at.x, at.y),
                             Qt::NoButton, Qt::LeftButton);
}
// The button is no longer among those held when its release arrives. Pumping afterwards lets
// messages posted during the drag be handled before the test looks at the result.
void Release(CWnd& w, POINT at) {
  testing_support::SendMouse(testing_support::WidgetOf(w.GetSafeHwnd()), QEvent::MouseButtonRelease,
                             QPoint(at.x, at.y), Qt::LeftButton, Qt::NoButton);
  platform::ui::PumpWaitingMessages();
}

TEST_F(DockedWndTest, MouseResizesByTheSplitterAndChangesSidesByTheStripOrTheIcon) {
  Place();
  const int before = bar->Width();
  notify.resizes.clear();
  // The splitter runs along the inner edge: dragged 200 pixels into the view.
  Press(*bar, POINT{5, 200});
  EXPECT_TRUE(bar->IsResizing());
  Move(*bar, POINT{-100, 200});
  Release(*bar, POINT{-195, 200});
  EXPECT_FALSE(bar->IsResizing());
  // The pointer went from 5 to -195, which is 200 pixels. The width follows the point of release,
  // not the move to -100 on the way, and is subject to the same clamping as any other width.
  EXPECT_EQ(bar->Width(), ClampWidth(true, before + 200));
  // The whole drag gives a single notice, although the pointer moved in between.
  EXPECT_EQ(notify.resizes, std::vector<int>{0});

  // The strip dragged to within 200 pixels of the host's left edge moves the bar there.
  Place();
  RECT client;
  bar->GetClientRect(&client);
  // Chosen near the bottom of the strip, below the tabs, so that the press starts a move of the
  // bar and does not land on a tab.
  const POINT onStrip{client.right - 15, client.bottom - 40};
  RECT window;
  bar->GetWindowRect(&window);
  RECT host;
  frame.GetWindowRect(&host);
  // The pointer moves so far that the dragged outline's left edge lies 150 pixels from the host's.
  const POINT across{onStrip.x - (window.left - host.left - 150), onStrip.y};
  // Posted before the press, not sent after it: the move has to be waiting in the queue already,
  // because IsMoving is expected to be true as soon as Press returns.
  bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(onStrip.x - 40, onStrip.y));  // past the drag distance
  Press(*bar, onStrip);
  EXPECT_TRUE(bar->IsMoving());
  Move(*bar, POINT{onStrip.x - 300, onStrip.y + 50});
  Release(*bar, across);
  EXPECT_FALSE(bar->IsMoving());
  EXPECT_EQ(AppSettings().dockedOnRight, 0);

  // A click on the dock-side icon flips it back.
  Place();
  // Forces a paint at once, before the icon's rectangle is asked for. The check that follows ends
  // the test if the rectangle is empty, since a click at its corner would then hit nothing.
  bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT icon = bar->DockIconHitRect();
  ASSERT_GT(icon.right, icon.left);
  const POINT inIcon{icon.left + 1, icon.top + 1};
  Press(*bar, inIcon);
  Release(*bar, inIcon);
  EXPECT_EQ(AppSettings().dockedOnRight, 1);
}

}  // namespace
