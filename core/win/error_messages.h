// HRESULTs of Win32 error codes, and the texts that describe HRESULTs and Win32 error codes, as
// message boxes show them.
#pragma once

#include <QString>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

// The code in the Win32 facility: code | 0x80070000.
HRESULT HResultFromError(DWORD code);
// The thread's last error in the Win32 facility; E_FAIL when there is none.
HRESULT HResultFromLastError();
// The text of a failure code on one line (line breaks become blanks); empty for a success code.
// Codes 0x80040201 to 0x8004FFFF are dispatch errors, described by the system's text of their
// number (the part above 0x80040200) when it has one, else "IDispatch error #<number>"; other
// codes by the system's text of the code, else "Unknown error 0x<code>".
QString FormatErrorMessage(HRESULT hr);
// The system's text for a Win32 error code, on one line; empty when it has none.
QString FormatSystemMessage(DWORD code);
