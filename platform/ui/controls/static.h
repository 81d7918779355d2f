// The "STATIC" control's styles and messages, and the CStatic wrapper (controls/static.cpp).
#pragma once

#include "platform/ui/controls/common.h"

// Statics.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
// The types are numbers within these five bits, not flags: SS_ICON (3) has the bits of both
// SS_CENTER and SS_RIGHT. Mask the style first, then compare the whole value.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WORD STN_CLICKED = 0;

class CStatic : public CWnd {
 public:
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(u"STATIC", text, style, rect, parent, id);
  }
  // Returns the icon that was set before, or null if there was none, so the caller can dispose of
  // it.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
  }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    // The 0 in wParam selects the bitmap; a 1 there would make the control read the handle as an
    // icon.
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(bitmap)));
  }

 protected:
  // A test of single bits would also match SS_LEFTNOWORDWRAP (0x0C), which shares bits with
  // SS_OWNERDRAW (0x0D).
  BOOL HasOwnerDraw() const override { return (GetStyle() & SS_TYPEMASK) == SS_OWNERDRAW; }
};
