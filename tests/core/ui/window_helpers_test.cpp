/*
 * Checks the free helpers that work on a window: telling a drag from a click, reading the input
 * method's mode, moving text in and out of rich edit controls, restoring a stored placement and
 * listing fonts. The drag tests queue their messages before they call DetectDrag, which takes them
 * off the queue itself. A WM_APP message in that queue runs a step in mid-call, and the manual
 * clock moves when such a step advances it.
 */
#include "core/ui/window_helpers.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/isolated_settings.h"
#include "core/ui/ui_test_support.h"
#include "core/win/font_helpers.h"
#include "core/win/registry_values.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/imm.h"
#include "platform/win/clock.h"

namespace {

using ui_test::CTestWindow;

// A window whose WM_APP runs a step of the test while DetectDrag watches the queue.
class CDragWindow : public CTestWindow {
 public:
  std::function<void()> step;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP && step) step();
    return CTestWindow::WindowProc(message, wParam, lParam);
  }
};

class DetectingDrags : public testing_support::UiTest {
 protected:
  DetectingDrags() { SetCursorPos(200, 200); }  // the window's client point (100, 100)
  ~DetectingDrags() override {
    MSG msg;
    while (PeekMessageW(&msg, window.m_hWnd, 0, 0, PM_REMOVE)) {}
  }
  void Post(UINT message, int x = 100, int y = 100) {
    // Moves carry no button flag, and some of them must still count as drags, so DetectDrag cannot
    // ask for MK_LBUTTON in a move's wParam.
    PostMessageW(window.m_hWnd, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  // After the moment has passed, the next messages come.
  void Later(ULONGLONG milliseconds, std::function<void()> then) {
    // The lambda holds copies of the time and the callback, as it runs after Later has returned.
    // The clock moves first, so the messages that the callback posts are judged at the later time.
    window.step = [this, milliseconds, then] {
      clock.Advance(milliseconds);
      then();
    };
    PostMessageW(window.m_hWnd, WM_APP, 0, 0);
  }

  platform::CManualClock clock;
  platform::CClockScope clockScope{clock};
  CDragWindow window;
};

// The offset of 8 is above the drag size of 4 but not above three times that, 12, and the clock
// stands still, so neither limit makes it a drag.
TEST_F(DetectingDrags, AQuickSmallMoveIsNoDrag) {
  // Twice the drag size (4) at once, then the release, which stays queued.
  Post(WM_MOUSEMOVE, 108, 100);
  Post(WM_RBUTTONDOWN);
  Post(WM_LBUTTONUP, 108, 100);
  CTestWindow other;
  SetCapture(other.m_hWnd);
  window.Watch({WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_LBUTTONUP});
  EXPECT_FALSE(DetectDrag(window.m_hWnd));
  EXPECT_EQ(GetCapture(), other.m_hWnd) << "the previous capture is back";
  EXPECT_TRUE(window.log.empty()) << "mouse messages are not dispatched";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, window.m_hWnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONUP)) << "the other messages are gone";
  ReleaseCapture();

  // A double click ends the watch as well. No window holds the capture at this point, so none must
  // hold it afterwards.
  Post(WM_LBUTTONDBLCLK);
  EXPECT_FALSE(DetectDrag(window.m_hWnd));
  EXPECT_EQ(GetCapture(), nullptr);
}

// With 3 x 4 = 12 as the limit, an offset of 13 is enough on either axis: 113 - 100 = 13, and 87 -
// 100 = -13. No release is queued, so the answer must come from the move alone.
TEST_F(DetectingDrags, AMoveBeyondThreeTimesTheDragSizeIsADragAtOnce) {
  Post(WM_MOUSEMOVE, 113, 100);
  EXPECT_TRUE(DetectDrag(window.m_hWnd));
  Post(WM_MOUSEMOVE, 100, 87);
  EXPECT_TRUE(DetectDrag(window.m_hWnd));
}

// Both limits are strict: 301 milliseconds count and 300 do not, an offset of 5 counts and one of
// 4 does not.
TEST_F(DetectingDrags, AfterThreeHundredMillisecondsTheDragSizeIsEnough) {
  const struct {
    const char* what;
    ULONGLONG wait;
    int x, y;
    bool drag;
  } cases[] = {
      {"the same offset held", 301, 108, 100, true},
      {"vertically", 301, 100, 105, true},
      {"not yet past 300 milliseconds", 300, 108, 100, false},
      {"within the drag size", 1000, 104, 96, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Post(WM_MOUSEMOVE, 108, 100);
    // References are enough because the step runs inside the DetectDrag call below. The release
    // gives the cases that are no drag an end.
    Later(c.wait, [&] {
      Post(WM_MOUSEMOVE, c.x, c.y);
      Post(WM_LBUTTONUP);
    });
    EXPECT_EQ(DetectDrag(window.m_hWnd), c.drag);
    MSG msg;
    // A drag is reported at the move and leaves the release queued, which would end the next case
    // too early.
    while (PeekMessageW(&msg, window.m_hWnd, 0, 0, PM_REMOVE)) {}
  }
}

TEST(WindowHelpers, TheInputMethodsMode) {
  CTestWindow window;
  EXPECT_FALSE(IsImeInNativeMode(window.m_hWnd));
  HIMC context = ImmGetContext(window.m_hWnd);
  ASSERT_NE(context, nullptr);
  // A second flag beside IME_CMODE_NATIVE shows that the mode is tested as a bit and not as a
  // whole value.
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_NONE);
  EXPECT_FALSE(IsImeInNativeMode(window.m_hWnd)) << "closed";
  ImmSetOpenStatus(context, TRUE);
  EXPECT_TRUE(IsImeInNativeMode(window.m_hWnd));
  ImmSetConversionStatus(context, IME_CMODE_ALPHANUMERIC, IME_SMODE_NONE);
  EXPECT_FALSE(IsImeInNativeMode(window.m_hWnd)) << "open, but alphanumeric";
  ImmReleaseContext(window.m_hWnd, context);
  EXPECT_FALSE(IsImeInNativeMode(nullptr));
}

// A rich edit control as the helpers see it: it answers EM_GETTEXTEX with its text and reads
// EM_STREAMIN in chunks of 5 bytes.
class CRichEdit : public CTestWindow {
 public:
  std::u16string text;
  GETTEXTEX request;
  WPARAM format = 0;
  std::string streamed;
  // When set, it replaces the callback's result after the text was read, which imitates a control
  // that fails at the end.
  DWORD error = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == EM_GETTEXTEX) {
      request = *reinterpret_cast<GETTEXTEX*>(wParam);
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      // cb counts bytes, so half of it is the room in characters, less one for the null: 20004
      // bytes hold 10001 characters and the null.
      const size_t n = std::min<size_t>(text.size(), request.cb / 2 - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    if (message == EM_STREAMIN) {
      format = wParam;
      auto* stream = reinterpret_cast<EDITSTREAM*>(lParam);
      BYTE chunk[5];
      LONG read = 0;
      // The callback must remember its place between calls: the 17 characters of the test's text
      // and their null arrive as 5, 5, 5 and 3 bytes, and a read of 0 ends the loop.
      while ((stream->dwError = stream->pfnCallback(stream->dwCookie, chunk, 5, &read)) == 0 && read > 0)
        streamed.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(read));
      if (error) stream->dwError = error;
      return static_cast<LRESULT>(streamed.size());
    }
    return CTestWindow::WindowProc(message, wParam, lParam);
  }
};

TEST(WindowHelpers, TextInAndOutOfRichEditControls) {
  CRichEdit edit;
  edit.text = std::u16string(u"First line\r\nSecond line\0hidden", 31);
  QString text;
  // The result counts bytes up to the first null: 23 characters x 2 = 46, although the control
  // reports 31 characters.
  EXPECT_EQ(GetRichEditTextUnicode(edit.m_hWnd, text), 46);
  EXPECT_EQ(text, QStringLiteral("First line\r\nSecond line"));
  EXPECT_EQ(edit.request.cb, 20004u);
  EXPECT_EQ(edit.request.flags, GT_USECRLF);
  EXPECT_EQ(edit.request.codepage, 1200u);

  const std::string rtf = "{\\rtf1\\ansi Text}";
  EXPECT_TRUE(StreamRtfIntoRichEdit(edit.m_hWnd, rtf, false));
  EXPECT_EQ(edit.format, SF_RTF);
  EXPECT_EQ(edit.streamed, rtf + '\0') << "the text and its terminating null";
  edit.streamed.clear();
  edit.error = 1;
  EXPECT_FALSE(StreamRtfIntoRichEdit(edit.m_hWnd, rtf, true));
  EXPECT_EQ(edit.format, SFF_SELECTION | SF_RTF);
}

TEST(WindowHelpers, AStoredPlacementIsRestored) {
  CIsolatedSettings settings;
  const QString key = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
  CTestWindow window(RECT{100, 100, 400, 300});
  window.Watch({WM_PLACEMENT_RESTORED});
  EXPECT_FALSE(RestoreWindowPlacement(HKEY_CURRENT_USER, key, window.m_hWnd));
  EXPECT_TRUE(window.log.empty());

  WINDOWPLACEMENT stored;
  stored.showCmd = SW_SHOWNORMAL;
  stored.rcNormalPosition = RECT{50, 60, 350, 260};
  ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, key, stored));
  EXPECT_TRUE(RestoreWindowPlacement(HKEY_CURRENT_USER, key, window.m_hWnd));
  RECT r;
  GetWindowRect(window.m_hWnd, &r);
  EXPECT_EQ(r, (RECT{50, 60, 350, 260}));
  // The window was created without WS_VISIBLE, so it was the restore that showed it.
  EXPECT_TRUE(IsWindowVisible(window.m_hWnd));
  ASSERT_EQ(window.log.size(), 1u);
  EXPECT_EQ(window.log[0].wParam, 0u);
  EXPECT_EQ(window.log[0].lParam, 0);

  // Maximized: the normal rectangle is kept for when the window is restored.
  stored.showCmd = SW_SHOWMAXIMIZED;
  stored.rcNormalPosition = RECT{20, 30, 320, 230};
  ASSERT_TRUE(SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, key, stored));
  EXPECT_TRUE(RestoreWindowPlacement(HKEY_CURRENT_USER, key, window.m_hWnd));
  EXPECT_TRUE(IsZoomed(window.m_hWnd));
  WINDOWPLACEMENT now;
  now.length = sizeof now;
  ASSERT_TRUE(GetWindowPlacement(window.m_hWnd, &now));
  EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(now.rcNormalPosition, (RECT{20, 30, 320, 230}));
  ShowWindow(window.m_hWnd, SW_RESTORE);
  GetWindowRect(window.m_hWnd, &r);
  EXPECT_EQ(r, (RECT{20, 30, 320, 230}));
}

TEST(WindowHelpers, FontFacesInAComboBox) {
  CTestWindow window;
  HWND combo = window.Add(1, QString(), RECT{0, 0, 200, 200}, u"COMBOBOX", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST);
  FillFontComboBox(combo);
  const CFontList fonts(TRUETYPE_FONTTYPE, DEFAULT_CHARSET);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(fonts.Entries().size()));
  const LRESULT liberation = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(u"Liberation Sans"));
  ASSERT_GE(liberation, 0);
  // The item data packs the font type in the high word and the character set in the low one: 4 x
  // 65536 + 0 = 262144.
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(liberation), 0),
            static_cast<LRESULT>(TRUETYPE_FONTTYPE * 65536 + ANSI_CHARSET));
}

}  // namespace
