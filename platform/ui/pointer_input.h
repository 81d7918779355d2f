// Pen and touch input: Qt's tablet and touch events become pointer messages (WM_POINTERDOWN,
// WM_POINTERUPDATE, WM_POINTERUP) of the window under the contact, each contact with an id of
// its own, its pressure and its flags, so that a pen tablet, a touch screen or an interactive
// board that Linux drives as one of those draws as the board's pens do, several contacts at once.
//
// Rules: a contact keeps its id from down to up; ids are the lowest free numbers from 2 (1 is the
// mouse's). The message's wParam is MAKEWPARAM(id, POINTER_MESSAGE_FLAG_*), its lParam the
// screen point. While (and after) a message is handled GetPointerInfo, GetPointerPenInfo,
// GetPointerTouchInfo and platform::ui::GetPointerContact describe the contact; pressure runs from
// 0 to 1024, and a device that senses no pressure gives 1024 while it touches. A window that leaves a pointer message
// to DefWindowProcW gets mouse messages for the primary contact (the pen, or the first finger down) instead, as
// left-button presses, moves and releases, so windows that know only the mouse draw with a pen or a finger too. A
// cancelled touch sequence, and a pen that leaves the tablet's range while down, end each of their contacts
// with WM_POINTERUP flagged as cancelled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/winuser.h"

// Sized integers of the pointer records (declaring an alias again is harmless).
using INT32 = std::int32_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;

constexpr UINT WM_POINTERUPDATE = 0x0245;
constexpr UINT WM_POINTERDOWN = 0x0246;
constexpr UINT WM_POINTERUP = 0x0247;

constexpr WORD POINTER_MESSAGE_FLAG_NEW = 0x0001;
constexpr WORD POINTER_MESSAGE_FLAG_INRANGE = 0x0002;
constexpr WORD POINTER_MESSAGE_FLAG_INCONTACT = 0x0004;
constexpr WORD POINTER_MESSAGE_FLAG_FIRSTBUTTON = 0x0010;
constexpr WORD POINTER_MESSAGE_FLAG_SECONDBUTTON = 0x0020;
constexpr WORD POINTER_MESSAGE_FLAG_PRIMARY = 0x2000;
constexpr WORD POINTER_MESSAGE_FLAG_CANCELED = 0x8000;
inline UINT32 GET_POINTERID_WPARAM(WPARAM w) { return LOWORD(w); }
inline bool IS_POINTER_FLAG_SET_WPARAM(WPARAM w, WORD flag) { return (HIWORD(w) & flag) == flag; }

using POINTER_INPUT_TYPE = DWORD;
constexpr POINTER_INPUT_TYPE PT_POINTER = 1;
constexpr POINTER_INPUT_TYPE PT_TOUCH = 2;
constexpr POINTER_INPUT_TYPE PT_PEN = 3;
constexpr POINTER_INPUT_TYPE PT_MOUSE = 4;

using POINTER_FLAGS = DWORD;
constexpr POINTER_FLAGS POINTER_FLAG_NEW = 0x00000001;
constexpr POINTER_FLAGS POINTER_FLAG_INRANGE = 0x00000002;
constexpr POINTER_FLAGS POINTER_FLAG_INCONTACT = 0x00000004;
constexpr POINTER_FLAGS POINTER_FLAG_FIRSTBUTTON = 0x00000010;
constexpr POINTER_FLAGS POINTER_FLAG_SECONDBUTTON = 0x00000020;
constexpr POINTER_FLAGS POINTER_FLAG_PRIMARY = 0x00002000;
constexpr POINTER_FLAGS POINTER_FLAG_CANCELED = 0x00008000;
constexpr POINTER_FLAGS POINTER_FLAG_DOWN = 0x00010000;
constexpr POINTER_FLAGS POINTER_FLAG_UPDATE = 0x00020000;
constexpr POINTER_FLAGS POINTER_FLAG_UP = 0x00040000;

struct POINTER_INFO {
  POINTER_INPUT_TYPE pointerType = PT_POINTER;
  UINT32 pointerId = 0;
  UINT32 frameId = 0;
  POINTER_FLAGS pointerFlags = 0;
  HANDLE sourceDevice = nullptr;
  HWND hwndTarget = nullptr;
  POINT ptPixelLocation{};  // screen
  POINT ptHimetricLocation{};
  POINT ptPixelLocationRaw{};
  POINT ptHimetricLocationRaw{};
  DWORD dwTime = 0;
  UINT32 historyCount = 1;
  INT32 InputData = 0;
  DWORD dwKeyStates = 0;
  UINT64 PerformanceCount = 0;
  INT32 ButtonChangeType = 0;
};

constexpr DWORD PEN_FLAG_BARREL = 0x00000001;
constexpr DWORD PEN_FLAG_INVERTED = 0x00000002;
constexpr DWORD PEN_FLAG_ERASER = 0x00000004;
constexpr DWORD PEN_MASK_PRESSURE = 0x00000001;
constexpr DWORD PEN_MASK_ROTATION = 0x00000002;
constexpr DWORD PEN_MASK_TILT_X = 0x00000004;
constexpr DWORD PEN_MASK_TILT_Y = 0x00000008;
struct POINTER_PEN_INFO {
  POINTER_INFO pointerInfo;
  DWORD penFlags = 0;
  DWORD penMask = 0;
  UINT32 pressure = 0;  // 0 to 1024
  UINT32 rotation = 0;
  INT32 tiltX = 0;
  INT32 tiltY = 0;
};

constexpr DWORD TOUCH_MASK_CONTACTAREA = 0x00000001;
constexpr DWORD TOUCH_MASK_PRESSURE = 0x00000004;
struct POINTER_TOUCH_INFO {
  POINTER_INFO pointerInfo;
  DWORD touchFlags = 0;
  DWORD touchMask = 0;
  RECT rcContact{};
  RECT rcContactRaw{};
  UINT32 orientation = 0;
  UINT32 pressure = 0;  // 0 to 1024
};

BOOL GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* type);
BOOL GetPointerInfo(UINT32 pointerId, POINTER_INFO* info);
BOOL GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* info);
BOOL GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* info);

// The flag words a contact gives the page object: a pen or finger on the projected surface (the
// screen), and on a surface that is not projected (board coordinates 0 to 4096).
constexpr DWORD CONTACT_FLAG_PROJECTED = 0x0080;
constexpr DWORD CONTACT_FLAG_NON_PROJECTED = 0x8080;

namespace platform::ui {

// One contact as the view hands it to the page object.
struct CPointerContact {
  UINT32 id = 0;
  POINTER_INPUT_TYPE type = PT_POINTER;
  HWND window = nullptr;
  POINT client{};
  POINT screen{};
  UINT32 pressure = 0;  // 0 to 1024
  DWORD flagWord = CONTACT_FLAG_PROJECTED;
  bool inContact = false;  // touching (a hovering pen is not)
  bool primary = false;
  bool eraser = false;  // the pen's eraser end
};

// The contact's last state; false for an id that never was one.
bool GetPointerContact(UINT32 pointerId, CPointerContact* contact);
// The contacts down now, by id.
std::vector<CPointerContact> ActiveContacts();

}  // namespace platform::ui

class QCoreApplication;
class QEvent;
class QPointF;
class QWidget;
namespace platform::ui::detail {
struct CWindow;
// The tablet and touch events of a window's widget; true when consumed.
bool PointerEvent(CWindow* window, QWidget* source, QEvent* event);
// From then on a pen leaving the tablet's range ends its contacts (cancelled while down).
void WatchTabletProximity(QCoreApplication* app);
// DefWindowProcW of the pointer messages: mouse messages for the primary contact.
LRESULT PointerDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A mouse event made from a contact, delivered as Qt's would be (input.cpp).
bool EmulatedMouseEvent(CWindow* window, QWidget* source, int type, int buttons, const QPointF& local,
                        const QPointF& global);
}  // namespace platform::ui::detail
