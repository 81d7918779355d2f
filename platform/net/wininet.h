// Reading web addresses in the manner of the system's Internet calls: a session handle
// (InternetOpenW), one request handle per address (InternetOpenUrlW), its body read in pieces
// (InternetReadFile), and InternetCloseHandle for both. Over libcurl.
//
// Rules:
// - Synchronous, as the callers expect: each call returns when it has its answer. On the UI
//   thread the wait keeps Qt's events running (painting, sockets) while posted messages and
//   input wait for the caller's return (platform::ui::WaitWithEventsRunning).
// - Only http and https addresses are read; any other scheme (file:, data:, qrc:, ftp: …) fails
//   with ERROR_INTERNET_UNRECOGNIZED_SCHEME, so an address from outside never reads a local file.
//   Names under the reserved top-level domain "invalid" fail at once, with no lookup.
// - InternetOpenUrlW returns once the answer's headers are in. Redirects are followed (never from
//   https to http). An answer with an HTTP status of 400 or above fails the call: the body of an
//   error page is not what was asked for.
// - A time limit bounds every wait: no answer, or no further bytes, within it fails the call
//   (ERROR_INTERNET_TIMEOUT). 30 seconds unless a test sets another (ScopedInternetTimeout).
// - INTERNET_OPEN_TYPE_PRECONFIG takes the desktop's proxy settings (the proxy variables of the
//   environment); loopback hosts are always reached directly. Nothing asks the user anything,
//   and nothing is cached.
// - Failures set the last error (GetLastError) to the Internet error codes below. Handles belong
//   to the thread that opened them.
#pragma once

#include "platform/win/types.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
// Not a system code: the answer's HTTP status was 400 or above.
constexpr DWORD ERROR_INTERNET_HTTP_STATUS = 12199;

// A session: the agent name goes in every request's User-Agent header. Proxy names and flags
// other than the access type are ignored.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
// Requests the address with a GET (the extra headers, "Name: value" lines, are sent with it);
// null on failure.
HINTERNET InternetOpenUrlW(HINTERNET internet, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Up to toRead bytes of the body, waiting for at least one; TRUE with 0 bytes read at its end,
// FALSE (0 bytes read) when the transfer failed or the handle is no request.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read);
// Closes a request or a session (a session's open requests with it).
BOOL InternetCloseHandle(HINTERNET handle);

namespace platform::net {

// The time limit of every wait, in milliseconds.
int InternetTimeout();

// Sets another time limit for the lifetime of the scope.
class ScopedInternetTimeout {
 public:
  explicit ScopedInternetTimeout(int milliseconds);
  ~ScopedInternetTimeout();
  ScopedInternetTimeout(const ScopedInternetTimeout&) = delete;
  ScopedInternetTimeout& operator=(const ScopedInternetTimeout&) = delete;

 private:
  int m_previous;
};

}  // namespace platform::net
