// What the tests of the window-layer parts share: one fixed monitor, windows of a known client
// size with controls at known places, and reading controls back.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "platform/win/text.h"
#include "support/ui_test.h"

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

namespace ui_test {

// One 1024 x 768 monitor whose task bar takes the bottom 30 pixels.
inline platform::CDisplayFacts OneMonitor() {
  platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
  facts.monitorsFromScreens = false;
  facts.monitors = {{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 738}}};
  return facts;
}

inline QString TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return platform::QStr(text);
}

// A control's rectangle in its parent's client area.
inline RECT PlaceOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
inline DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }

// A borderless window whose client area is the rectangle, with controls of the layer's classes.
class CTestWindow : public testing_support::CRecordingWnd {
 public:
  explicit CTestWindow(const RECT& rect = RECT{100, 100, 400, 300}, DWORD exStyle = 0) {
    CreateEx(exStyle, nullptr, u"Test", WS_POPUP, rect, nullptr, 0);
  }
  ~CTestWindow() override { DestroyWindow(); }
  HWND Add(int id, const QString& text, const RECT& r, LPCWSTR cls = u"BUTTON", DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowExW(0, cls, platform::WStr(text), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
};

// The extent DEFAULT_GUI_FONT gives the text as the layout measures it, in lines of the width.
inline SIZE Measured(const QString& text, LONG width = 1000) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, width, 10000};
  DrawTextW(dc, platform::WStr(text), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace ui_test
