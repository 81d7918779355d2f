/*
 * Hands each text to the installed listener, or else writes it as UTF-8 to standard error when a
 * tracer is attached. One mutex guards the listener and keeps texts from different threads apart.
 */
#include "platform/win/debug_output.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/win/text.h"

namespace {

std::mutex g_mutex;
platform::DebugOutputListener g_listener;

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  const std::u16string unit(text);
  std::lock_guard lock(g_mutex);
  if (g_listener) {
    // Runs with g_mutex held, so the listener must not call OutputDebugStringW or
    // SetDebugOutputListener: the mutex is not recursive.
    g_listener(unit);
  } else if (IsDebuggerPresent()) {
    const std::string bytes = platform::Utf16ToUtf8(unit);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
}

BOOL IsDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  // The label takes 10 characters, so the search starts behind it. Anything but zeros and blanks
  // there is the number of a tracing process.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("TracerPid:")) return line.find_first_not_of("0 \t", 10) != std::string::npos ? TRUE : FALSE;
  return FALSE;
}

namespace platform {

void SetDebugOutputListener(DebugOutputListener listener) {
  std::lock_guard lock(g_mutex);
  g_listener = std::move(listener);
}

}  // namespace platform
