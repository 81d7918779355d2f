/*
 * Gathers independent helpers that act on a window handle passed in and keep no state between
 * calls. DetectDrag runs a message loop of its own and returns once the gesture is decided. The
 * rich edit functions exchange text by synchronous messages; for RTF the control pulls the bytes
 * from a CMemoryReader through the ReadFromMemory callback. The others query the input method or
 * monitor, restore a stored placement or fill a combo box.
 */
#include "core/ui/window_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/win/font_helpers.h"
#include "core/win/registry_values.h"
#include "platform/ui/controls.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/imm.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/text.h"

namespace {

constexpr DWORD kDragDelay = 300;
constexpr int kQuickDragFactor = 3;
constexpr size_t kRichEditTextChars = 10002;

// A moving position in bytes it does not own; they must outlive the EM_STREAMIN call.
struct CMemoryReader {
  const char* data;
  size_t left;
};

// The control calls this repeatedly, and a count of 0 tells it the data has ended. Ten bytes read
// through a 4-byte buffer arrive as 4, 4, 2 and then 0. The return value 0 means no error.
DWORD ReadFromMemory(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* reader = reinterpret_cast<CMemoryReader*>(cookie);
  const size_t n = std::min(reader->left, static_cast<size_t>(std::max(size, LONG{0})));
  std::memcpy(buffer, reader->data, n);
  reader->data += n;
  reader->left -= n;
  *read = static_cast<LONG>(n);
  return 0;
}

}  // namespace

bool DetectDrag(HWND window) {
  POINT start;
  GetCursorPos(&start);
  HWND previous = GetCapture();
  const DWORD started = GetTickCount();
  SetCapture(window);
  const LONG dragX = GetSystemMetrics(SM_CXDRAG), dragY = GetSystemMetrics(SM_CYDRAG);
  auto finish = [previous](bool dragged) {
    if (previous)
      SetCapture(previous);
    else
      ReleaseCapture();
    return dragged;
  };
  for (;;) {
    MSG msg;
    if (!PeekMessageW(&msg, window, 0, 0, PM_NOREMOVE)) {
      // A destroyed window gets no more messages, so without this test the loop would wait
      // forever.
      if (!IsWindow(window)) return finish(false);
      WaitMessage();
      continue;
    }
    // No mouse message is waiting, so the next message is dispatched; the window keeps painting
    // while the loop runs.
    if (!PeekMessageW(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
      PeekMessageW(&msg, window, 0, 0, PM_REMOVE);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &at);
      const LONG dx = std::abs(at.x - start.x), dy = std::abs(at.y - start.y);
      // With a drag size of 4, a move of 13 pixels counts at once and one of 5 only after the
      // delay. The delay is tested when a move arrives, so holding still never starts a drag. The
      // unsigned tick difference stays right when the counter wraps.
      if (dx > kQuickDragFactor * dragX || dy > kQuickDragFactor * dragY) return finish(true);
      if (GetTickCount() - started > kDragDelay && (dx > dragX || dy > dragY)) return finish(true);
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDBLCLK) {
      return finish(false);
    }
    PeekMessageW(&msg, window, msg.message, msg.message, PM_REMOVE);
  }
}

double WindowDevicePixelRatio(HWND window) {
  return window ? platform::MonitorDevicePixelRatio(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) : 1.0;
}

bool IsImeInNativeMode(HWND window) {
  HIMC context = ImmGetContext(window);
  if (!context) return false;
  DWORD conversion = 0, sentence = 0;
  // The flags are looked at only after the status call has filled them in; the context is released
  // on either outcome.
  const bool native =
      ImmGetOpenStatus(context) && ImmGetConversionStatus(context, &conversion, &sentence) && (conversion & IME_CMODE_NATIVE);
  ImmReleaseContext(window, context);
  return native;
}

int GetRichEditTextUnicode(HWND richEdit, QString& text) {
  std::vector<WCHAR> buffer(kRichEditTextChars, 0);
  GETTEXTEX request;
  request.cb = static_cast<DWORD>(kRichEditTextChars * sizeof(WCHAR));
  request.flags = GT_USECRLF;
  request.codepage = 1200;
  SendMessageW(richEdit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer.data()));
  // Guarantees a terminator for the conversion below, whatever the control wrote.
  buffer.back() = 0;
  text = platform::QStr(buffer.data());
  return static_cast<int>(text.size() * sizeof(WCHAR));
}

bool StreamRtfIntoRichEdit(HWND richEdit, const std::string& rtf, bool replaceSelection) {
  // The extra byte is the terminating null that c_str() guarantees.
  CMemoryReader reader{rtf.c_str(), rtf.size() + 1};
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
  stream.pfnCallback = &ReadFromMemory;
  SendMessageW(richEdit, EM_STREAMIN, replaceSelection ? SFF_SELECTION | SF_RTF : SF_RTF,
               reinterpret_cast<LPARAM>(&stream));
  return stream.dwError == 0;
}

bool RestoreWindowPlacement(HKEY root, const QString& key, HWND window) {
  RECT current{};
  GetWindowRect(window, &current);
  WINDOWPLACEMENT placement;
  if (!LoadWindowPlacementFromRegistry(root, key, current, placement)) return false;
  SetWindowPlacement(window, &placement);
  // Sent after the placement is applied, so the handler already sees the new size and position.
  SendMessageW(window, WM_PLACEMENT_RESTORED, 0, 0);
  return true;
}

void FillFontComboBox(HWND comboBox) {
  const CFontList fonts(TRUETYPE_FONTTYPE, DEFAULT_CHARSET);
  for (const CFontList::CEntry& font : fonts.Entries()) {
    const LRESULT index = SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::WStr(font.face)));
    // A TrueType face (4) with character set 204 gives 4 * 65536 + 204 = 262348; the high and low
    // words give both back. The index comes from CB_ADDSTRING because a sorted combo box may
    // insert anywhere.
    SendMessageW(comboBox, CB_SETITEMDATA, static_cast<WPARAM>(index),
                 static_cast<LPARAM>(static_cast<DWORD>(font.fontType) * 65536 + font.charSet));
  }
}
