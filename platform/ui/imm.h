// Input-method contexts of windows, in the manner of the Win32 IMM calls.
//
// Qt does not report the state of the system's input method (whether it is open, its conversion
// mode), so each window's context holds the state that ImmSetOpenStatus and
// ImmSetConversionStatus gave it: closed and alphanumeric until then.
#pragma once

#include "platform/ui/winuser.h"

struct HIMC__;
using HIMC = HIMC__*;

// Conversion modes.
constexpr DWORD IME_CMODE_ALPHANUMERIC = 0x0000;
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_CMODE_KATAKANA = 0x0002;
constexpr DWORD IME_CMODE_FULLSHAPE = 0x0008;
// Sentence modes.
constexpr DWORD IME_SMODE_NONE = 0x0000;

// The window's context (null for no window); give it back with ImmReleaseContext.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence);
BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);
