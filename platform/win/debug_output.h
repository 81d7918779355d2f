// Text for a debugger, in the manner of OutputDebugString: it reaches a debugger that traces the
// process (on standard error), or the listener a test installs; otherwise nobody.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

void OutputDebugStringW(LPCWSTR text);
// Whether a debugger traces the process.
BOOL IsDebuggerPresent();

namespace platform {

// Receives every text in place of the debugger (null removes it).
using DebugOutputListener = std::function<void(const std::u16string& text)>;
void SetDebugOutputListener(DebugOutputListener listener);

}  // namespace platform
