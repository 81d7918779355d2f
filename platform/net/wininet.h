// Reading web addresses in the manner of the system's Internet calls: a session handle
// (InternetOpenW), one request handle per address (InternetOpenUrlW), its body read in pieces
// (InternetReadFile), and InternetCloseHandle for both. Sending a form the same way: a connection
// to a server (InternetConnectW), a request on it (HttpOpenRequestW), its headers, its announced
// body length and body (HttpAddRequestHeadersW, HttpSendRequestExW, InternetWriteFile), the
// exchange (HttpEndRequestW) and the answer (HttpQueryInfoW, InternetQueryDataAvailable,
// InternetReadFile). Over libcurl.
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
// - A request opened on a connection follows no redirect at all: a redirect's status is its
//   answer. An answer of any status completes it; the caller asks for the status. Its body is
//   held until HttpEndRequestW, which sends it whole with the announced length, and only when
//   exactly that many bytes were written; it is meant for forms, not for large files. Nothing
//   keeps or sends cookies, and nothing answers an authentication challenge but a proxy's, with
//   the proxy credentials set on the connection (InternetSetOptionW).
// - Failures set the last error (GetLastError) to the Internet error codes below. Handles belong
//   to the thread that opened them.
#pragma once

#include <QString>

#include "platform/win/types.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_NO_AUTH = 0x00040000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;

using INTERNET_PORT = WORD;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr DWORD FLAG_ICC_FORCE_CONNECTION = 0x00000001;

constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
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
// Closes a request, a connection (its requests with it) or a session (its connections and
// requests with it).
BOOL InternetCloseHandle(HINTERNET handle);

// Whether a connection to the address's server can be made now (TLS included for https), under
// the same rules as a read; the flag FLAG_ICC_FORCE_CONNECTION is implied. The server is only
// connected to: no request is sent.
BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD reserved);
// Nothing on this desktop brings a connection up on request: this checks the address once more.
BOOL InternetGoOnlineW(LPCWSTR url, HWND parent, DWORD flags);

// A connection to a web server (INTERNET_SERVICE_HTTP only; the user name and password are
// ignored). Nothing is sent until a request on it ends.
HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;
// Sets the proxy user name or password (wide text; length in characters, or 0 up to the zero) of
// a connection for the requests opened on it later. They are given only to a proxy that asks,
// never to the server itself. Other options fail with ERROR_INVALID_PARAMETER.
BOOL InternetSetOptionW(HINTERNET internet, DWORD option, LPVOID buffer, DWORD length);
// A "GET" or "POST" request of the object (a path beginning with "/") on the connection;
// INTERNET_FLAG_SECURE makes it https. Other flags are taken as the rules above say.
HINTERNET HttpOpenRequestW(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Adds "Name: value" lines (length -1 or 0: up to the terminating zero); with
// HTTP_ADDREQ_FLAG_REPLACE a line replaces those of its name.
BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers);

struct INTERNET_BUFFERSW {
  DWORD dwStructSize;
  INTERNET_BUFFERSW* Next;
  LPCWSTR lpcszHeader;
  DWORD dwHeadersLength;
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;
  DWORD dwBufferLength;
  DWORD dwBufferTotal;  // the body's length, announced as the Content-Length
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};
// Announces the body's length (dwBufferTotal of the description; none: 0); once per request.
BOOL HttpSendRequestExW(HINTERNET request, INTERNET_BUFFERSW* buffersIn, INTERNET_BUFFERSW* buffersOut, DWORD flags,
                        DWORD_PTR context);
// Appends to the body; more than the announced length fails (ERROR_INTERNET_INCORRECT_HANDLE_STATE)
// and writes nothing.
BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD toWrite, LPDWORD written);
// Sends the request and returns once the answer's headers are in. Fails with
// ERROR_INTERNET_INCORRECT_HANDLE_STATE, sending nothing, when the body written is shorter than
// announced, and with the transfer's error when no answer came.
BOOL HttpEndRequestW(HINTERNET request, INTERNET_BUFFERSW* buffersOut, DWORD flags, DWORD_PTR context);
// Of an answered request: HTTP_QUERY_STATUS_CODE (as text, or with HTTP_QUERY_FLAG_NUMBER as a
// DWORD) or HTTP_QUERY_RAW_HEADERS_CRLF (the status line and the header lines, each ending in
// CRLF, then an empty line). The length is in bytes; a buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and the length needed.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
// The bytes of the body that can be read without waiting, waiting for at least one; TRUE with 0
// at its end.
BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD available, DWORD flags, DWORD_PTR context);

namespace platform::net {

// The time limit of every wait, in milliseconds.
int InternetTimeout();

// This machine itself ("localhost", 127.0.0.0/8, ::1), which is always reached directly.
bool IsLoopbackHost(const QString& host);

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
