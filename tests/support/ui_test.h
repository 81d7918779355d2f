// What the tests of the window layer share: a window that records its messages, and a fixture
// that delivers what is left waiting after each test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/controls/tab_control.h"
#include "platform/ui/pump.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"

namespace testing_support {

struct CMessageRecord {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::thread::id thread;
};

// A window that keeps every message it gets (optionally only some) and handles them as CWnd does.
class CRecordingWnd : public CWnd {
 public:
  std::vector<CMessageRecord> log;
  std::vector<UINT> only;  // empty: every message

  std::vector<UINT> Messages() const {
    std::vector<UINT> m;
    for (const CMessageRecord& r : log) m.push_back(r.message);
    return m;
  }
  size_t Count(UINT message) const {
    size_t n = 0;
    for (const CMessageRecord& r : log) n += r.message == message;
    return n;
  }
  void Clear() { log.clear(); }
  // Keeps only these messages from now on.
  void Watch(std::vector<UINT> messages) {
    only = std::move(messages);
    log.clear();
  }
  // A top-level window of the layer's default class.
  bool CreateTopLevel(const RECT& rect = RECT{100, 100, 500, 400}, DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateEx(0, nullptr, u"Recorder", style, rect, nullptr, 0) != FALSE;
  }
  bool CreateChild(CWnd* parent, const RECT& rect, UINT id, DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateEx(0, nullptr, u"", style, rect, parent, id) != FALSE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (only.empty() || std::find(only.begin(), only.end(), message) != only.end())
      log.push_back({message, wParam, lParam, std::this_thread::get_id()});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The Qt widget of a window.
inline QWidget* WidgetOf(HWND window) {
  platform::ui::detail::CWindow* w = platform::ui::detail::Find(window);
  return w ? w->widget.data() : nullptr;
}

// Input as the window system delivers it, sent to a widget.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, modifiers);
  QApplication::sendEvent(w, &e);
}
inline void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, at, button, button);
  SendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
// Qt's widgets see the second press of a double click as the double click.
inline void DoubleClick(QWidget* w, QPoint at) {
  Click(w, at);
  SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &release);
}
inline void SendWheel(QWidget* w, QPoint at, int delta) {
  QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// The texts of a tab control's items, in order (none without a control).
inline std::vector<QString> TabTexts(CTabCtrl* tab) {
  std::vector<QString> texts;
  for (int i = 0; tab && i < tab->GetItemCount(); ++i) {
    char16_t buffer[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = reinterpret_cast<LPWSTR>(buffer);
    item.cchTextMax = 128;
    tab->GetItem(i, &item);
    texts.push_back(QString::fromUtf16(buffer));
  }
  return texts;
}

class UiTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ui::PumpWaitingMessages(); }
};

// Pumps the messages until the condition holds (true) or the time is up (false); for waiting on
// another process.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::ui::PumpWaitingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testing_support
