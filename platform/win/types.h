// Basic Win32 types, constants and value helpers that the program's code is written against.
// Sizes follow the Windows data model (LONG and DWORD are 32 bits), not the Linux one.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LANGID = WORD;
using LCID = DWORD;
using COLORREF = DWORD;
using FLOAT = float;

using CHAR = char;
using WCHAR = char16_t;  // UTF-16 code unit; wchar_t is 32 bits on Linux and is never used for text
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PLONG = LONG*;

#ifndef TRUE
// The guards leave TRUE and FALSE alone when a header included earlier has already defined them.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// On Windows this count includes the terminating null, which leaves 259 characters for the path
// itself.
constexpr DWORD MAX_PATH = 260;
constexpr DWORD INFINITE = 0xFFFFFFFF;

// Handles are opaque pointers to distinct incomplete types, so they cannot be mixed up.
#define PAGORA_DECLARE_HANDLE(name) \
  struct name##__;                  \
  using name = name##__*
// Each use declares a struct that is never defined and a pointer to it, here HWND__ and HWND.
// Passing an HDC where an HWND is wanted does not compile, yet either still converts to HANDLE,
// which is void*.
PAGORA_DECLARE_HANDLE(HWND);
PAGORA_DECLARE_HANDLE(HINSTANCE);
PAGORA_DECLARE_HANDLE(HKEY);
PAGORA_DECLARE_HANDLE(HMENU);
PAGORA_DECLARE_HANDLE(HICON);
PAGORA_DECLARE_HANDLE(HCURSOR);
PAGORA_DECLARE_HANDLE(HBITMAP);
PAGORA_DECLARE_HANDLE(HBRUSH);
PAGORA_DECLARE_HANDLE(HPEN);
PAGORA_DECLARE_HANDLE(HFONT);
PAGORA_DECLARE_HANDLE(HDC);
PAGORA_DECLARE_HANDLE(HRGN);
PAGORA_DECLARE_HANDLE(HPALETTE);
PAGORA_DECLARE_HANDLE(HACCEL);
PAGORA_DECLARE_HANDLE(HMONITOR);
PAGORA_DECLARE_HANDLE(HGLOBAL);
#undef PAGORA_DECLARE_HANDLE
using HANDLE = void*;
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using PHKEY = HKEY*;

// An inline const and not a constexpr, because reinterpret_cast is not allowed in a constant
// expression. All its bits are set, so a test against nullptr does not catch it.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
// By Win32 convention right and bottom lie just outside the rectangle, so the width is right -
// left: left 10 and right 30 cover the 20 columns 10 to 29.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
// The same layout as POINT but a separate type: the two do not convert into each other, and the
// comparisons below do not take it.
struct POINTL {
  LONG x = 0;
  LONG y = 0;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A window's place: its show state, the positions of its minimized and maximized forms and its
// normal (restored) rectangle, in screen coordinates.
struct WINDOWPLACEMENT {
  UINT length = 0;
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
// Three UINTs (12 bytes), two POINTs (16) and one RECT (16) make 44, with no padding between them.
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// 100-nanosecond intervals since 1601-01-01 (UTC), split in two halves.
struct FILETIME {
  // The whole count is (high << 32) | low. The halves are unsigned, so widen the high one to 64
  // bits before shifting it.
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};
inline bool operator==(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  // The day of the week, with Sunday as 0, stands between month and day. A list in field order for
  // Friday 1 March 2024 therefore begins 2024, 3, 5, 1.
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// The halves overlay the 64-bit value, and LowPart is its low half only on a little-endian
// machine. HighPart carries the sign: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart
// -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 and drops everything above them in a 64-bit argument: 0x12345678 gives
// 0x1234.
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened to DWORD before the shift; as a promoted int, a word of 0x8000 or more
// would be shifted into the sign bit. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
// The packed 32 bits are zero-extended, so the result is not negative even when a packed
// coordinate is. The sign comes back in GET_X_LPARAM and GET_Y_LPARAM.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
// The cast to SHORT restores the sign: a y of -5 is packed as 0xFFFB and read back as -5. Plain
// HIWORD would give 65531.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

// Colours are 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red is in the lowest byte, the reverse of the usual web notation: RGB(255, 128, 0) is
  // 0x000080FF.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Language identifiers.
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
// The primary language takes the low 10 bits and the sublanguage the 6 above them: 0x0409 splits
// into primary 0x09 and sublanguage 0x01.
constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3FF); }
constexpr WORD SUBLANGID(LANGID id) { return static_cast<WORD>(id >> 10); }
// The language stays in the low 16 bits, where LANGIDFROMLCID finds it again. With sort 0 the LCID
// equals the LANGID.
constexpr DWORD MAKELCID(LANGID lang, WORD sort) { return (static_cast<DWORD>(sort) << 16) | lang; }
constexpr LANGID LANGIDFROMLCID(LCID lcid) { return static_cast<LANGID>(lcid & 0xFFFF); }
