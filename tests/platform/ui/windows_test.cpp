/*
 * Drives the window layer from both of its sides and compares what comes out with Windows
 * behaviour. Recording windows log the messages that reach them, while input is injected as Qt
 * events into the widget behind a window. A typical test narrows the log with a filter, clears
 * away the traffic of the set-up, performs one action and then compares messages, parameters or
 * the state that the API functions report. Windows are destroyed through their top-level frame,
 * which takes children and owned popups with it. The input tests share one visible frame and view
 * made by their fixture; the others build their own windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/ui/pump.h"
#include "platform/ui/winuser.h"
#include "platform/ui/wnd.h"
#include "platform/win/errors.h"
#include "support/ui_test.h"

namespace {

using platform::ui::PumpWaitingMessages;
using testing_support::Click;
using testing_support::CRecordingWnd;
using testing_support::DoubleClick;
using testing_support::SendKey;
using testing_support::SendMouse;
using testing_support::SendWheel;
using testing_support::WidgetOf;

class Windows : public testing_support::UiTest {};

TEST_F(Windows, CreationAndDestructionSendTheirMessagesInTheSystemsOrder) {
  CRecordingWnd parent;
  parent.only = {WM_CREATE, WM_SIZE, WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY};
  ASSERT_TRUE(parent.CreateTopLevel());
  EXPECT_EQ(parent.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  CRecordingWnd child;
  child.only = parent.only;
  ASSERT_TRUE(child.CreateChild(&parent, RECT{10, 10, 60, 40}, 7));
  EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  ASSERT_EQ(parent.Count(WM_PARENTNOTIFY), 1u);
  // The low word is the event and the high word the child's identifier, 7 as given to CreateChild;
  // lParam carries the child's handle.
  EXPECT_EQ(parent.log.back().wParam, MAKEWPARAM(WM_CREATE, 7));
  EXPECT_EQ(static_cast<HWND>(reinterpret_cast<void*>(parent.log.back().lParam)), child.m_hWnd);

  parent.Clear();
  child.Clear();
  // The handles are copied first because destruction sets m_hWnd to null in both objects, and
  // IsWindow has to be asked about the old values.
  HWND p = parent, c = child;
  ASSERT_TRUE(parent.DestroyWindow());
  // The filter still lets WM_PARENTNOTIFY through, so this equality also shows that a child which
  // goes down with its parent does not notify it.
  EXPECT_EQ(parent.Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(parent.m_hWnd, nullptr);
  EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST_F(Windows, DestroyingAWindowSendsWmDestroyToTheParentBeforeItsChildren) {
  // One list shared by both windows, since separate logs could not show how their messages
  // interleave. It is declared before them and so outlives the pointers they hold to it.
  std::vector<std::pair<int, UINT>> order;
  struct CTap : CWnd {
    std::vector<std::pair<int, UINT>>* order = nullptr;
    int name = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // The entry is made before the base class handles the message, so anything that handling
      // sets off is listed after it.
      if (message == WM_DESTROY || message == WM_NCDESTROY) order->emplace_back(name, message);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } parent, child;
  // WindowProc dereferences this pointer on WM_DESTROY, so it has to be set before either window
  // can be destroyed.
  parent.order = child.order = &order;
  parent.name = 1;
  child.name = 2;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 200}, nullptr, 0));
  ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD, RECT{0, 0, 20, 20}, &parent, 1));
  parent.DestroyWindow();
  // WM_DESTROY travels from the parent down, and WM_NCDESTROY comes back from the child up, so a
  // parent can still reach its children while it handles WM_DESTROY.
  EXPECT_EQ(order, (std::vector<std::pair<int, UINT>>{{1, WM_DESTROY}, {2, WM_DESTROY}, {2, WM_NCDESTROY},
                                                       {1, WM_NCDESTROY}}));
}

TEST_F(Windows, TheTreeOwnersIdsAndTextsAreTheSystems) {
  CRecordingWnd frame, owned;
  ASSERT_TRUE(frame.CreateTopLevel());
  CRecordingWnd a, b;
  ASSERT_TRUE(a.CreateChild(&frame, RECT{0, 0, 10, 10}, 100));
  ASSERT_TRUE(b.CreateChild(&frame, RECT{0, 0, 10, 10}, 101));
  // The owner passed in is the child a, not the frame, so the GW_OWNER check below can tell a
  // resolved top-level owner from the handle that was merely handed over.
  ASSERT_TRUE(owned.CreateEx(0, nullptr, u"Owned", WS_POPUP, RECT{0, 0, 50, 50}, &a, 0));
  EXPECT_EQ(GetParent(a), frame.m_hWnd);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), frame.m_hWnd) << "a popup's owner is the top-level window";
  EXPECT_EQ(GetAncestor(b, GA_ROOT), frame.m_hWnd);
  EXPECT_EQ(GetDlgItem(frame, 101), b.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(a), 100);
  EXPECT_TRUE(IsChild(frame, a));
  EXPECT_FALSE(IsChild(frame, owned));
  EXPECT_EQ(GetWindow(frame, GW_CHILD), a.m_hWnd) << "children in creation order, the first on top";
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b.m_hWnd);
  // The flags make the zero position and size ignored, so only the stacking order changes and b
  // moves in front of a.
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(frame, GW_CHILD), b.m_hWnd);

  SetWindowTextW(owned, u"Renamed");
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(owned, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"Renamed");
  // The count leaves out the terminator: a buffer of 4 holds three characters and the closing
  // null, while the text itself stays 7 long.
  EXPECT_EQ(GetWindowTextW(owned, text, 4), 3) << "cut to the buffer";
  EXPECT_EQ(GetWindowTextLengthW(owned), 7);
  SetWindowLongPtrW(a, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 42);
  // Any non-null value would do as the handle; null is what GetPropW returns for a property that
  // is absent, as checked after the removal.
  SetPropW(a, u"Tag", reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(GetPropW(a, u"Tag"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(RemovePropW(a, u"Tag"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(GetPropW(a, u"Tag"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Owned"), nullptr) << "renamed";
  EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), owned.m_hWnd);
  frame.DestroyWindow();
  EXPECT_FALSE(IsWindow(owned)) << "owned windows go with their owner";
}

TEST_F(Windows, RectanglesMapBetweenClientAndScreenAlsoWithBordersAndRightToLeft) {
  CRecordingWnd frame;
  // A plain popup has no border or caption, so the client area equals the window: 500 - 100 = 400
  // wide and 350 - 50 = 300 high.
  ASSERT_TRUE(frame.CreateTopLevel(RECT{100, 50, 500, 350}, WS_POPUP));
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  GetClientRect(frame, &r);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 300);

  CRecordingWnd bordered;
  // The rectangle is the outer one, 100 by 50; the border takes one pixel from each side and
  // leaves 98 by 48 for the client area.
  ASSERT_TRUE(bordered.CreateChild(&frame, RECT{10, 20, 110, 70}, 1, WS_CHILD | WS_VISIBLE | WS_BORDER));
  GetClientRect(bordered, &r);
  EXPECT_EQ(r.right, 98) << "one pixel of border on each side";
  EXPECT_EQ(r.bottom, 48);
  POINT p{0, 0};
  ClientToScreen(bordered, &p);
  EXPECT_EQ(p.x, 100 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 20 + 1);
  ScreenToClient(bordered, &p);
  EXPECT_EQ(p.x, 0);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // The child's client origin lies at (10 + 1, 20 + 1) in the frame, so (0, 0) becomes (11, 21)
  // and (5, 5) becomes (16, 26).
  MapWindowPoints(bordered, frame, pts, 2);
  EXPECT_EQ(pts[0].x, 11);
  EXPECT_EQ(pts[1].y, 26);
  RECT inParent;
  GetWindowRect(bordered, &inParent);
  // A RECT is laid out as two POINTs, top left and bottom right, so it is mapped with a count of
  // 2. The null source window stands for the screen, and the frame's origin (100, 50) is
  // subtracted.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&inParent), 2);
  EXPECT_EQ(inParent.left, 10);
  EXPECT_EQ(inParent.right, 110);

  // A right-to-left parent places its children from its right edge.
  CRecordingWnd rtl;
  ASSERT_TRUE(rtl.CreateEx(WS_EX_LAYOUTRTL, nullptr, u"", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
  CRecordingWnd inRtl;
  ASSERT_TRUE(inRtl.CreateChild(&rtl, RECT{10, 0, 60, 20}, 1));
  // The child spans 10 to 60 counted from the parent's right edge. The widget counts from the
  // left, so its left edge is at 200 - 60 = 140.
  EXPECT_EQ(WidgetOf(inRtl)->geometry().left(), 200 - 60);
  p = POINT{0, 0};
  ClientToScreen(inRtl, &p);
  EXPECT_EQ(p.x, 200 - 10) << "client x grows leftwards from the right edge";
  rtl.DestroyWindow();
  frame.DestroyWindow();
}

TEST_F(Windows, ShowEnableAndMoveChangeTheWindowAndTellIt) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel());
  CRecordingWnd child;
  child.only = {WM_ENABLE, WM_SIZE, WM_MOVE};
  // Created without WS_VISIBLE, so that the first ShowWindow really changes something.
  ASSERT_TRUE(child.CreateChild(&frame, RECT{0, 0, 30, 30}, 1, WS_CHILD));
  child.Clear();
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_FALSE(ShowWindow(child, SW_SHOW)) << "it was hidden";
  // The style bit belongs to the child alone, whereas IsWindowVisible also demands visible
  // ancestors. The two therefore disagree until the frame is shown.
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
  frame.ShowWindow(SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  // EnableWindow returns whether the window was disabled before the call, so FALSE here means it
  // had been enabled.
  EXPECT_TRUE(EnableWindow(child, FALSE) == FALSE) << "it was enabled";
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_EQ(child.Count(WM_ENABLE), 1u);
  child.Clear();
  // Position and size both differ from the initial (0, 0) and 30 by 30, so one call yields one
  // WM_MOVE and one WM_SIZE.
  MoveWindow(child, 5, 6, 40, 50, TRUE);
  EXPECT_EQ(child.Count(WM_SIZE), 1u);
  EXPECT_EQ(child.Count(WM_MOVE), 1u);
  for (const auto& m : child.log) {
    if (m.message == WM_SIZE) {
      EXPECT_EQ(m.lParam, MAKELPARAM(40, 50));
    }
  }
  child.Clear();
  MoveWindow(child, 5, 6, 40, 50, TRUE);
  EXPECT_EQ(child.Count(WM_SIZE), 0u) << "nothing changed";
  frame.DestroyWindow();
}

TEST_F(Windows, SubclassingPutsAProcedureInFrontAndCallWindowProcPassesOn) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel());
  // Only a lambda without captures converts to a WNDPROC, so the previous procedure and the
  // counter have to be static for it to reach them.
  static WNDPROC previous = nullptr;
  static int seen = 0;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_APP + 5) ++seen;
        // Without this call the window's own procedure would get none of its messages while the
        // subclass is in place.
        return CallWindowProcW(previous, w, m, wp, lp);
      })));
  ASSERT_NE(previous, nullptr);
  frame.only = {WM_APP + 5};
  SendMessageW(frame, WM_APP + 5, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(frame.Count(WM_APP + 5), 1u) << "the object's procedure ran behind it";
  // The original procedure is put back before the destruction, whose messages then no longer pass
  // through the lambda.
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  frame.DestroyWindow();
}

// A shown window with a child view that records its input.
class Input : public testing_support::UiTest {
 protected:
  // The view is 200 by 100 with its corner at (10, 10) in a frame at the screen's origin, numbers
  // the tests below calculate with. Both logs are cleared last, so a test starts without the
  // creation messages.
  void SetUp() override {
    ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 300, 200}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(view.CreateChild(&frame, RECT{10, 10, 210, 110}, 5));
    widget = WidgetOf(view);
    ASSERT_NE(widget, nullptr);
    frame.Clear();
    view.Clear();
  }
  // Destroying the frame takes the view and its widget along, and this happens before the base
  // fixture cleans up.
  void TearDown() override {
    frame.DestroyWindow();
    UiTest::TearDown();
  }
  CRecordingWnd frame, view;
  QWidget* widget = nullptr;
};

TEST_F(Input, MouseButtonsBecomeMessagesWithClientPointsAndKeyFlags) {
  view.only = {WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_RBUTTONDOWN,
               WM_RBUTTONUP, WM_CONTEXTMENU};
  SendMouse(widget, QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(view.Messages(), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
  // WM_SETCURSOR carries the hit code in the low word and the mouse message that caused it in the
  // high word.
  EXPECT_EQ(view.log[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(view.log[1].lParam, MAKELPARAM(20, 30));
  view.Clear();
  SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(view.Messages(), (std::vector<UINT>{WM_SETCURSOR, WM_LBUTTONDOWN}));
  // The key flags describe the state with the press included, so the left button's own bit is set
  // next to the modifier's.
  EXPECT_EQ(view.log[1].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
  EXPECT_EQ(view.log[1].lParam, MAKELPARAM(5, 6));
  SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton);
  view.Clear();
  DoubleClick(widget, QPoint(7, 7));
  std::vector<UINT> buttons;
  // WM_SETCURSOR may precede any mouse message; it is dropped here so that only the order of the
  // button messages is compared.
  for (UINT m : view.Messages())
    if (m != WM_SETCURSOR) buttons.push_back(m);
  EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}))
      << "the layer's class has CS_DBLCLKS";
  view.Clear();
  Click(widget, QPoint(8, 9), Qt::RightButton);
  buttons.clear();
  for (UINT m : view.Messages())
    if (m != WM_SETCURSOR) buttons.push_back(m);
  EXPECT_EQ(buttons, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
  // The view's corner is at (10, 10) on the screen, so the click at (8, 9) is expected at (18,
  // 19).
  POINT screen{8, 9};
  ClientToScreen(view, &screen);
  EXPECT_EQ(view.log.back().lParam, MAKELPARAM(screen.x, screen.y)) << "WM_CONTEXTMENU has screen coordinates";
}

TEST_F(Input, KeysBecomeKeyDownCharAndKeyUpAndTheWheelGoesUpToTheParent) {
  view.only = {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_MOUSEWHEEL, WM_SYSKEYDOWN};
  frame.only = {WM_MOUSEWHEEL};
  SetFocus(view);
  EXPECT_EQ(GetFocus(), view.m_hWnd);
  SendKey(widget, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  ASSERT_EQ(view.Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  // WM_KEYDOWN names the key, whose code is the capital letter whatever the shift state; WM_CHAR
  // carries the character typed, here the small one.
  EXPECT_EQ(view.log[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(view.log[1].wParam, static_cast<WPARAM>('a'));
  view.Clear();
  SendKey(widget, Qt::Key_Left);
  // An arrow key produces no character, so no WM_CHAR appears between the two.
  EXPECT_EQ(view.Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(view.log[0].wParam, static_cast<WPARAM>(VK_LEFT));
  view.Clear();
  SendKey(widget, Qt::Key_F, Qt::AltModifier);
  ASSERT_FALSE(view.log.empty());
  EXPECT_EQ(view.log[0].message, static_cast<UINT>(WM_SYSKEYDOWN)) << "keys with Alt are system keys";
  view.Clear();
  SendWheel(widget, QPoint(10, 10), -120);
  ASSERT_EQ(view.Count(WM_MOUSEWHEEL), 1u);
  // The distance is a signed value in the high word. The macro keeps the sign; read as unsigned it
  // would be 65536 - 120 = 65416.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(view.log[0].wParam), -120);
  EXPECT_EQ(frame.Count(WM_MOUSEWHEEL), 1u) << "DefWindowProc passes the wheel to the parent";
}

TEST_F(Input, AltF4InAFocusedChildClosesTheTopLevelWindowNotTheChild) {
  view.only = {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE};
  frame.only = {WM_SYSCOMMAND, WM_CLOSE};
  SetFocus(view);
  SendKey(widget, Qt::Key_F4, Qt::AltModifier);
  // Messages that were posted rather than sent are delivered here, before anything is counted.
  PumpWaitingMessages();
  // This comes first because the zero counts below would mean nothing if the key had never reached
  // the view.
  ASSERT_GE(view.Count(WM_SYSKEYDOWN), 1u);
  EXPECT_EQ(view.Count(WM_SYSCOMMAND), 0u);
  EXPECT_EQ(view.Count(WM_CLOSE), 0u);
  EXPECT_EQ(frame.Count(WM_SYSCOMMAND), 1u);
  EXPECT_EQ(frame.Count(WM_CLOSE), 1u);
}

TEST_F(Input, FocusAndCaptureAreTheSystems) {
  CRecordingWnd other;
  other.only = {WM_SETFOCUS, WM_KILLFOCUS, WM_MOUSEMOVE};
  ASSERT_TRUE(other.CreateChild(&frame, RECT{220, 10, 280, 60}, 6));
  view.only = other.only;
  SetFocus(view);
  // Removes the WM_SETFOCUS the view has just received, leaving only what the change to the other
  // window causes.
  view.Clear();
  EXPECT_EQ(SetFocus(other), view.m_hWnd) << "the window that had the focus";
  EXPECT_EQ(view.Messages(), (std::vector<UINT>{WM_KILLFOCUS}));
  EXPECT_EQ(other.Messages(), (std::vector<UINT>{WM_SETFOCUS}));
  // WM_KILLFOCUS names the window that is gaining the focus.
  EXPECT_EQ(reinterpret_cast<HWND>(view.log[0].wParam), other.m_hWnd);

  other.Clear();
  SetCapture(view);
  EXPECT_EQ(GetCapture(), view.m_hWnd);
  // With the capture the view gets the mouse also over the other window.
  SendMouse(WidgetOf(other), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(other.Count(WM_MOUSEMOVE), 0u);
  ASSERT_EQ(view.Count(WM_MOUSEMOVE), 1u);
  // The result, 215, lies beyond the view's width of 200: captured points are converted to the
  // view's coordinates but not clipped to it.
  EXPECT_EQ(GET_X_LPARAM(view.log.back().lParam), 220 + 5 - 10) << "in the view's client coordinates";
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

class Painting : public testing_support::UiTest {};

// A view that paints its update rectangle red and records it.
class CPaintingWnd : public CRecordingWnd {
 public:
  // Both lists grow by one entry per OnPaint, so the same index in each belongs to the same paint.
  std::vector<RECT> painted;
  std::vector<BOOL> erased;

 protected:
  // CPaintDC begins the paint in its constructor and ends it in its destructor, which validates
  // the region. Without it the region would stay invalid and WM_PAINT would keep coming.
  void OnPaint() override {
    CPaintDC dc(this);
    painted.push_back(dc.m_ps.rcPaint);
    erased.push_back(dc.m_ps.fErase);
    dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(255, 0, 0));
  }
};

TEST_F(Painting, InvalidRectanglesArePaintedOnceWithTheirUnion) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 200, 150}, WS_POPUP | WS_VISIBLE));
  CPaintingWnd view;
  ASSERT_TRUE(view.CreateChild(&frame, RECT{0, 0, 100, 100}, 1));
  // Gets the first paint of the new window out of the way, so that the cleared lists hold only
  // what the test causes.
  UpdateWindow(view);
  view.painted.clear();
  view.erased.clear();
  // Their bounding rectangle is (10, 10) to (50, 60), which also covers ground that lies in
  // neither of them.
  RECT a{10, 10, 20, 20}, b{30, 40, 50, 60};
  InvalidateRect(view, &a, FALSE);
  InvalidateRect(view, &b, FALSE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(view, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.bottom, 60);
  EXPECT_TRUE(view.painted.empty()) << "painting waits for UpdateWindow or the queue";
  UpdateWindow(view);
  ASSERT_EQ(view.painted.size(), 1u);
  EXPECT_EQ(view.painted[0].left, 10);
  EXPECT_EQ(view.painted[0].top, 10);
  EXPECT_EQ(view.painted[0].right, 50);
  EXPECT_EQ(view.painted[0].bottom, 60);
  EXPECT_FALSE(view.erased[0]);
  EXPECT_FALSE(GetUpdateRect(view, &update, FALSE)) << "validated by EndPaint";
  UpdateWindow(view);
  EXPECT_EQ(view.painted.size(), 1u) << "nothing left to paint";

  // A null rectangle invalidates the whole client area, and TRUE asks for the background to be
  // erased as well.
  InvalidateRect(view, nullptr, TRUE);
  PumpWaitingMessages();
  ASSERT_EQ(view.painted.size(), 2u) << "WM_PAINT comes when the queue is empty";
  EXPECT_EQ(view.painted[1].right, 100);
  EXPECT_TRUE(view.erased[1]) << "the background still to be erased";

  // What the view painted is what its widget shows.
  QImage shot = WidgetOf(view)->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(50, 50)), QColor(Qt::red));
  frame.DestroyWindow();
}

TEST_F(Painting, DrawingThroughGetDcShowsWithoutAPaintMessage) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 120, 80}, WS_POPUP | WS_VISIBLE));
  CPaintingWnd view;
  ASSERT_TRUE(view.CreateChild(&frame, RECT{0, 0, 100, 60}, 1));
  // Fills the view with red first, so that the later drawing can be told from what was there
  // before.
  UpdateWindow(view);
  HDC dc = GetDC(view);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 10, 10};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(ReleaseDC(view, dc), 1);
  QImage shot = WidgetOf(view)->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::black));
  // A pixel outside the 10 by 10 square is still red, so drawing through the DC adds to the
  // existing content instead of replacing it.
  EXPECT_EQ(QColor(shot.pixel(50, 30)), QColor(Qt::red));
  frame.DestroyWindow();
}

TEST_F(Painting, ScrollBarsKeepTheRangeAndPageAndReportThumbMoves) {
  CRecordingWnd frame;
  ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE));
  CRecordingWnd view;
  view.only = {WM_VSCROLL};
  ASSERT_TRUE(view.CreateChild(&frame, RECT{0, 0, 150, 150}, 1, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
  RECT client;
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, 150 - GetSystemMetrics(SM_CXVSCROLL)) << "the scroll bar is not client area";
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  // Deliberately past the end: with a range of 0 to 99 and a page of 10 the last position is 99 -
  // 10 + 1 = 90, and SetScrollInfo returns the position actually set.
  si.nPos = 95;
  EXPECT_EQ(SetScrollInfo(view, SB_VERT, &si, TRUE), 90) << "the position stops at max - page + 1";
  EXPECT_EQ(view.GetScrollLimit(SB_VERT), 90);
  SCROLLINFO got{};
  got.cbSize = sizeof got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &got));
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nMax, 99);
  SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 90) << "only the program moves the position";
  frame.DestroyWindow();
}

}  // namespace
