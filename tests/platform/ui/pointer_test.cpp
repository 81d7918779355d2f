// Pen and touch input: tablet and touch events as pointer contacts and messages, and the mouse
// messages of windows that leave pointer messages to default processing.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <string>
#include <vector>

#include "platform/ui/pointer_input.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CPointerContact;
using testing_support::WidgetOf;

// The id and flags come from the low and high words of the message's wParam, while contact is a
// copy filled during the message. The tests can therefore compare old states after the contact
// itself has ended.
struct CPointerRecord {
  UINT message;
  UINT32 id;
  WORD flags;
  CPointerContact contact;
};

// A window that handles pointer messages itself and keeps what each one said.
class CPointerWnd : public testing_support::CRecordingWnd {
 public:
  std::vector<CPointerRecord> pointers;

 protected:
  // Answering 0 without calling the base class keeps these three messages from default processing.
  // The test of mouse messages uses a plain CRecordingWnd instead, so that default processing does
  // run there.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_POINTERDOWN && message != WM_POINTERUPDATE && message != WM_POINTERUP)
      return CRecordingWnd::WindowProc(message, wParam, lParam);
    // GET_POINTERID_WPARAM takes the low word and HIWORD the flags; the empty contact is filled by
    // the next call.
    CPointerRecord r{message, GET_POINTERID_WPARAM(wParam), HIWORD(wParam), {}};
    // The lookup must succeed inside the handler for WM_POINTERUP too, although ActiveContacts()
    // no longer lists the contact once the event has been sent.
    EXPECT_TRUE(platform::ui::GetPointerContact(r.id, &r.contact));
    pointers.push_back(r);
    return 0;
  }
};

class PointerInput : public testing_support::UiTest {
 protected:
  // The pen and the eraser share name and system id 501 and differ only in pointer type, like two
  // ends of one stylus. The screen declares no Pressure capability, which the check for full touch
  // pressure depends on, and allows ten points.
  PointerInput()
      : pen("test pen", 501, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2),
        eraser("test pen", 501, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2),
        screen("test screen", 502, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
               QInputDevice::Capability::Position, 10, 0) {}

  // Sends one tablet event straight to the widget. sendEvent returns only after delivery, so the
  // records can be read right after the call. Without a device the event comes from the pen.
  void Tablet(QWidget* w, QEvent::Type type, QPoint at, qreal pressure, const QPointingDevice* device = nullptr) {
    // This is the button state after the event, so a release already reports no button held.
    Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    if (type == QEvent::TabletMove && pressure == 0) buttons = Qt::NoButton;  // hovering
    // The argument before buttons names the button that caused the event. A move has none, even
    // while the pen is down and buttons still holds the left one.
    QTabletEvent e(type, device ? device : &pen, QPointF(at), QPointF(w->mapToGlobal(at)), pressure, 0, 0, 0, 0, 0,
                   Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
    QApplication::sendEvent(w, &e);
  }
  // The id is Qt's number for the finger, not the pointer id of the messages: fingers 7 and 8
  // below arrive as pointers 2 and 3.
  struct CFinger {
    int id;
    QEventPoint::State state;
    QPoint at;
  };
  // Puts all given fingers into one event, as Qt does for a touch screen, so one call can cause
  // several messages or none. The list is empty for a cancel.
  void Touch(QWidget* w, QEvent::Type type, const std::vector<CFinger>& fingers) {
    QList<QEventPoint> points;
    for (const CFinger& f : fingers)
      points.append(QEventPoint(f.id, f.state, QPointF(f.at), QPointF(w->mapToGlobal(f.at))));
    QTouchEvent e(type, &screen, Qt::NoModifier, points);
    QApplication::sendEvent(w, &e);
  }

  QPointingDevice pen;
  QPointingDevice eraser;
  QPointingDevice screen;
};

TEST_F(PointerInput, APenIsOneContactWithItsPressure) {
  CPointerWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  QWidget* w = WidgetOf(window.m_hWnd);
  Tablet(w, QEvent::TabletPress, {50, 40}, 0.5);
  Tablet(w, QEvent::TabletMove, {60, 45}, 0.75);
  Tablet(w, QEvent::TabletRelease, {62, 46}, 0);
  // The count is exact: each of the three events gives one message.
  ASSERT_EQ(window.pointers.size(), 3u);
  const CPointerRecord& down = window.pointers[0];
  EXPECT_EQ(down.message, WM_POINTERDOWN);
  EXPECT_EQ(down.id, 2u) << "the first id after the mouse's";
  EXPECT_EQ(down.flags & (POINTER_MESSAGE_FLAG_NEW | POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_PRIMARY),
            POINTER_MESSAGE_FLAG_NEW | POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_PRIMARY);
  EXPECT_EQ(down.contact.type, PT_PEN);
  // Pressure is scaled from Qt's 0 to 1 onto 0 to 1024: 0.5 gives 512, the move's 0.75 gives 768
  // and the later 0.25 gives 256.
  EXPECT_EQ(down.contact.pressure, 512u);
  EXPECT_EQ(down.contact.client.x, 50);
  EXPECT_EQ(down.contact.client.y, 40);
  EXPECT_EQ(down.contact.flagWord, CONTACT_FLAG_PROJECTED);
  EXPECT_EQ(down.contact.window, window.m_hWnd);
  EXPECT_EQ(window.pointers[1].message, WM_POINTERUPDATE);
  EXPECT_EQ(window.pointers[1].id, 2u);
  EXPECT_EQ(window.pointers[1].contact.pressure, 768u);
  EXPECT_EQ(window.pointers[2].message, WM_POINTERUP);
  EXPECT_EQ(window.pointers[2].flags & POINTER_MESSAGE_FLAG_INCONTACT, 0);
  // The release ends the contact although no event has said that the pen left the tablet's range.
  EXPECT_TRUE(platform::ui::ActiveContacts().empty());

  // A pen hovering in range is a contact that does not touch; its press is that contact's down.
  window.pointers.clear();
  // Pressure 0 makes Tablet send the move without buttons, which is what marks it as hovering.
  Tablet(w, QEvent::TabletMove, {30, 30}, 0);
  Tablet(w, QEvent::TabletPress, {31, 30}, 0.25);
  Tablet(w, QEvent::TabletRelease, {31, 30}, 0);
  ASSERT_EQ(window.pointers.size(), 3u);
  EXPECT_EQ(window.pointers[0].message, WM_POINTERUPDATE) << "hovering draws nothing";
  EXPECT_NE(window.pointers[0].flags & POINTER_MESSAGE_FLAG_NEW, 0);
  EXPECT_EQ(window.pointers[0].flags & POINTER_MESSAGE_FLAG_INCONTACT, 0);
  EXPECT_EQ(window.pointers[1].message, WM_POINTERDOWN);
  // The press goes on with the hover's contact, so the id must not change between the two
  // messages.
  EXPECT_EQ(window.pointers[1].id, window.pointers[0].id);
  EXPECT_EQ(window.pointers[1].contact.pressure, 256u);

  // The Win32 face reads the last state; the eraser end says so.
  POINTER_PEN_INFO info;
  // The pen has already been lifted, yet its last state can still be asked for by id 2, the id
  // used again after the first contact ended.
  ASSERT_TRUE(GetPointerPenInfo(2, &info));
  EXPECT_EQ(info.pointerInfo.pointerType, PT_PEN);
  POINTER_TOUCH_INFO notTouch;
  // The id is known but belongs to a pen, so the touch query fails.
  EXPECT_FALSE(GetPointerTouchInfo(2, &notTouch));
  Tablet(w, QEvent::TabletPress, {10, 10}, 1.0, &eraser);
  // The id is read from the last record, the press just sent, so the check does not rest on which
  // id the eraser gets.
  ASSERT_TRUE(GetPointerPenInfo(window.pointers.back().id, &info));
  EXPECT_EQ(info.penFlags & PEN_FLAG_ERASER, PEN_FLAG_ERASER);
  EXPECT_EQ(info.pressure, 1024u);
  Tablet(w, QEvent::TabletRelease, {10, 10}, 0, &eraser);
  window.DestroyWindow();
}

TEST_F(PointerInput, SeveralFingersAreSeveralContacts) {
  CPointerWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  QWidget* w = WidgetOf(window.m_hWnd);
  using S = QEventPoint::State;
  Touch(w, QEvent::TouchBegin, {{7, S::Pressed, {20, 20}}});
  // Finger 7 is stationary and gives no message here; only the new finger 8 does.
  Touch(w, QEvent::TouchUpdate, {{7, S::Stationary, {20, 20}}, {8, S::Pressed, {200, 100}}});
  Touch(w, QEvent::TouchUpdate, {{7, S::Updated, {25, 22}}, {8, S::Updated, {210, 110}}});
  // Both fingers are still down between the update and the end.
  EXPECT_EQ(platform::ui::ActiveContacts().size(), 2u);
  Touch(w, QEvent::TouchEnd, {{7, S::Released, {25, 22}}, {8, S::Released, {210, 110}}});

  struct CExpected {
    UINT message;
    UINT32 id;
    bool primary;
    LONG x;
  };
  // Four events give 1 + 1 + 2 + 2 = 6 messages. Within one event they follow the order of its
  // points, and only the finger that came down first is primary, up to its release.
  const std::vector<CExpected> expected = {{WM_POINTERDOWN, 2, true, 20},   {WM_POINTERDOWN, 3, false, 200},
                                           {WM_POINTERUPDATE, 2, true, 25}, {WM_POINTERUPDATE, 3, false, 210},
                                           {WM_POINTERUP, 2, true, 25},     {WM_POINTERUP, 3, false, 210}};
  ASSERT_EQ(window.pointers.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CPointerRecord& r = window.pointers[i];
    EXPECT_EQ(r.message, expected[i].message) << i;
    EXPECT_EQ(r.id, expected[i].id) << i;
    EXPECT_EQ((r.flags & POINTER_MESSAGE_FLAG_PRIMARY) != 0, expected[i].primary) << i;
    EXPECT_EQ(r.contact.client.x, expected[i].x) << i;
    EXPECT_EQ(r.contact.type, PT_TOUCH) << i;
  }
  EXPECT_EQ(window.pointers[0].contact.pressure, 1024u) << "a screen without pressure presses fully";
  EXPECT_TRUE(platform::ui::ActiveContacts().empty());

  // A cancelled sequence ends its contacts as cancelled; ids start over.
  window.pointers.clear();
  // Both earlier contacts have ended, so Qt's finger 9 gets pointer id 2 again.
  Touch(w, QEvent::TouchBegin, {{9, S::Pressed, {30, 30}}});
  // The cancel names no fingers, so the contact to end has to come from what was remembered of the
  // press.
  Touch(w, QEvent::TouchCancel, {});
  ASSERT_EQ(window.pointers.size(), 2u);
  EXPECT_EQ(window.pointers[0].id, 2u);
  EXPECT_EQ(window.pointers[1].message, WM_POINTERUP);
  EXPECT_NE(window.pointers[1].flags & POINTER_MESSAGE_FLAG_CANCELED, 0);
  EXPECT_TRUE(platform::ui::ActiveContacts().empty());
  window.DestroyWindow();
}

// Qt tells the application, not a window, that a pen left the tablet's range.
TEST_F(PointerInput, APenLeavingRangeWhileDownEndsItsContactAsCancelled) {
  CPointerWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  QWidget* w = WidgetOf(window.m_hWnd);
  // Sends the event to the application object with empty positions. The place reported in the
  // resulting message can therefore only come from the pen's earlier events.
  auto leave = [this](const QPointingDevice* device) {
    QTabletEvent e(QEvent::TabletLeaveProximity, device, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                   Qt::NoButton, Qt::NoButton);
    QApplication::sendEvent(QApplication::instance(), &e);
  };
  Tablet(w, QEvent::TabletPress, {40, 40}, 0.5);
  Tablet(w, QEvent::TabletMove, {60, 50}, 0.5);
  // A finger is put down as well, to show that the pen's leaving ends the pen's contact alone.
  Touch(w, QEvent::TouchBegin, {{1, QEventPoint::State::Pressed, {200, 200}}});
  leave(&pen);
  // The four are pen down, pen update, finger down and the cancelled pen up.
  ASSERT_EQ(window.pointers.size(), 4u);
  const CPointerRecord& last = window.pointers.back();
  EXPECT_EQ(last.message, WM_POINTERUP);
  EXPECT_EQ(last.id, window.pointers[0].id);
  EXPECT_NE(last.flags & POINTER_MESSAGE_FLAG_CANCELED, 0);
  EXPECT_EQ(last.contact.client.x, 60) << "where the pen last was";
  ASSERT_EQ(platform::ui::ActiveContacts().size(), 1u) << "the finger stays down";
  EXPECT_EQ(platform::ui::ActiveContacts()[0].type, PT_TOUCH);
  // Lifts the finger so that no contact is left over for the next part.
  Touch(w, QEvent::TouchEnd, {{1, QEventPoint::State::Released, {200, 200}}});

  // A pen hovering in range leaves quietly; the next press is a fresh contact.
  window.pointers.clear();
  Tablet(w, QEvent::TabletMove, {70, 70}, 0);
  leave(&pen);
  // Only the hover's update is there: leaving without touching adds no WM_POINTERUP, but the
  // contact is still forgotten.
  ASSERT_EQ(window.pointers.size(), 1u);
  EXPECT_EQ(window.pointers[0].message, WM_POINTERUPDATE);
  EXPECT_TRUE(platform::ui::ActiveContacts().empty());
  Tablet(w, QEvent::TabletPress, {80, 80}, 0.5);
  ASSERT_EQ(window.pointers.size(), 2u);
  EXPECT_EQ(window.pointers[1].message, WM_POINTERDOWN);
  // The NEW flag on the press shows that it did not continue the hover's contact, as a press
  // without leaving in between would.
  EXPECT_NE(window.pointers[1].flags & POINTER_MESSAGE_FLAG_NEW, 0);
  Tablet(w, QEvent::TabletRelease, {80, 80}, 0);
  window.DestroyWindow();
}

TEST_F(PointerInput, DefaultProcessingDrawsWithTheMouseForThePrimaryContact) {
  testing_support::CRecordingWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  // Only mouse messages are watched. The comparisons below are exact, so a second WM_MOUSEMOVE
  // from another contact would fail them.
  window.Watch({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
  QWidget* w = WidgetOf(window.m_hWnd);
  Tablet(w, QEvent::TabletPress, {50, 40}, 0.5);
  Tablet(w, QEvent::TabletMove, {70, 60}, 0.5);
  Tablet(w, QEvent::TabletRelease, {70, 60}, 0);
  ASSERT_EQ(window.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(window.log[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  // The mouse position is in client coordinates, the same point that was given to Tablet.
  EXPECT_EQ(window.log[0].lParam, MAKELPARAM(50, 40));
  EXPECT_EQ(window.log[1].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON)) << "the pen touches while it moves";
  EXPECT_EQ(window.log[1].lParam, MAKELPARAM(70, 60));

  // Of two fingers only the first moves the mouse.
  window.Clear();
  using S = QEventPoint::State;
  Touch(w, QEvent::TouchBegin, {{1, S::Pressed, {20, 20}}});
  Touch(w, QEvent::TouchUpdate, {{1, S::Stationary, {20, 20}}, {2, S::Pressed, {200, 100}}});
  Touch(w, QEvent::TouchUpdate, {{1, S::Updated, {30, 30}}, {2, S::Updated, {220, 120}}});
  Touch(w, QEvent::TouchEnd, {{1, S::Released, {30, 30}}, {2, S::Released, {220, 120}}});
  // Six pointer messages come down to three mouse messages. The second finger's press at 200, 100
  // and its move to 220, 120 leave no trace.
  ASSERT_EQ(window.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(window.log[1].lParam, MAKELPARAM(30, 30));
  window.DestroyWindow();
}

}  // namespace
