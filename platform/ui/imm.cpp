/*
 * Keeps the input-method state in fields of each window and hands out the window handle itself as
 * the context, so nothing is allocated or freed here. Each getter and setter looks the window up
 * again, so a context that no longer resolves to a window gives FALSE instead of being followed.
 */
#include "platform/ui/imm.h"

#include "platform/ui/window_impl.h"

namespace {

// A window's context is its handle; its state lives with the window.
platform::ui::detail::CWindow* WindowOf(HIMC context) {
  return platform::ui::detail::Find(reinterpret_cast<HWND>(context));
}

}  // namespace

HIMC ImmGetContext(HWND window) { return platform::ui::detail::Find(window) ? reinterpret_cast<HIMC>(window) : nullptr; }

// Nothing is given back; it only checks that the context belongs to this window and that the
// window still exists.
BOOL ImmReleaseContext(HWND window, HIMC context) {
  return window && reinterpret_cast<HWND>(context) == window && platform::ui::detail::Find(window) ? TRUE : FALSE;
}

BOOL ImmGetOpenStatus(HIMC context) {
  platform::ui::detail::CWindow* w = WindowOf(context);
  return w && w->imeOpen ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  platform::ui::detail::CWindow* w = WindowOf(context);
  if (!w) return FALSE;
  w->imeOpen = open != FALSE;
  return TRUE;
}

BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence) {
  platform::ui::detail::CWindow* w = WindowOf(context);
  if (!w) return FALSE;
  if (conversion) *conversion = w->imeConversion;
  if (sentence) *sentence = w->imeSentence;
  return TRUE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
  platform::ui::detail::CWindow* w = WindowOf(context);
  if (!w) return FALSE;
  w->imeConversion = conversion;
  w->imeSentence = sentence;
  return TRUE;
}
