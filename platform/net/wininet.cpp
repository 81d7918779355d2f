// The Internet calls over libcurl. Each request runs its transfer on a worker thread of its own,
// which drives a curl multi handle; the caller's thread only waits, with its events running, for
// what the worker hands over: the answer's status once its headers are in, then the body through
// a buffer that the reads drain. A full buffer pauses the transfer until the reader catches up,
// so an installer is never held whole in memory.
//
// Redirects are followed here rather than by curl, so that every hop's address passes the same
// checks as the first (web schemes only, no reserved names, never from https down to http).
// A request opened on a connection runs the same way with its body handed to curl whole, and a
// connection check is a transfer that ends once it is connected.
#include "platform/net/wininet.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/pump.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

constexpr int kDefaultTimeoutMs = 30000;
// The body buffered ahead of the reader: at the first mark the transfer pauses, below the second
// it goes on.
constexpr size_t kPauseBytes = 256 * 1024;
constexpr size_t kResumeBytes = 64 * 1024;
constexpr int kMaxRedirects = 10;
constexpr size_t kReserveBodyBytes = 64 * 1024;
// How long the worker sleeps in curl when nothing happens; wake-ups cut it short.
constexpr int kPollMs = 1000;

std::atomic<int> g_timeoutMs{kDefaultTimeoutMs};

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

// "invalid" is reserved for names that never resolve: no lookup is asked for.
bool IsReservedInvalidName(QString host) {
  host = host.toLower();
  if (host.endsWith(u'.')) host.chop(1);
  return host == u"invalid" || host.endsWith(u".invalid");
}

// This machine itself, which is reached without a proxy whatever the environment says.
bool IsLoopback(const QString& host) {
  if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
  const QByteArray name = host.toLatin1();
  in_addr v4{};
  if (inet_pton(AF_INET, name.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, name.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Checks an address before anything is sent to it: 0 when it may be read.
DWORD CheckAddress(const QString& text, QUrl& address) {
  address = QUrl(text.trimmed(), QUrl::StrictMode);
  if (!address.isValid() || address.scheme().isEmpty()) return ERROR_INTERNET_INVALID_URL;
  const QString scheme = address.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  if (address.host().isEmpty()) return ERROR_INTERNET_INVALID_URL;
  if (IsReservedInvalidName(address.host())) return ERROR_INTERNET_NAME_NOT_RESOLVED;
  address = address.adjusted(QUrl::RemoveFragment);
  return 0;
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
  const int defaultPort = a.scheme().toLower() == u"https" ? 443 : 80;
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_NOT_BUILT_IN: return ERROR_INTERNET_INTERNAL_ERROR;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// The status of an answer's first line ("HTTP/1.1 200 OK"); 0 when it has none.
long StatusOf(std::string_view line) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  for (size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

// The caller's extra headers, "Name: value" lines.
std::vector<std::string> ParseHeaders(LPCWSTR headers, DWORD length) {
  std::vector<std::string> lines;
  if (!headers) return lines;
  const QString text = length == 0 || length == static_cast<DWORD>(-1)
                           ? platform::QStr(headers)
                           : QString::fromUtf16(headers, static_cast<qsizetype>(length));
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) continue;
    lines.push_back((line.left(colon).trimmed() + QStringLiteral(": ") + line.mid(colon + 1).trimmed()).toStdString());
  }
  return lines;
}

// What the worker and the caller share, under the mutex.
struct CExchange {
  std::mutex mutex;
  // Set by the worker.
  bool headersIn = false;  // the headers of the answer that is not redirected
  long status = 0;
  std::string headers;  // that answer's status line and header lines, each as received
  bool finished = false;
  DWORD error = 0;   // why the transfer failed; 0 while it goes well
  std::string body;  // received and not yet read, from `taken` on
  size_t taken = 0;
  bool paused = false;
  // Set by the caller.
  bool resume = false;

  size_t Buffered() const { return body.size() - taken; }
  // The first way the transfer ends is the one reported.
  void Finish(DWORD code) {
    if (finished) return;
    finished = true;
    error = code;
  }
};

class CSession;
class CConnection;

// What a transfer does: read an address and follow its redirects, send one request as it is
// and take whatever it answers, or only connect.
enum class CTransferKind { kRead, kSend, kConnect };

class CRequest {
 public:
  CRequest(CSession* session, std::vector<std::string> headers, CTransferKind kind = CTransferKind::kRead,
           CConnection* connection = nullptr)
      : m_session(session), m_connection(connection), m_kind(kind), m_headers(std::move(headers)) {}
  ~CRequest();
  CRequest(const CRequest&) = delete;
  CRequest& operator=(const CRequest&) = delete;

  CSession* Session() const { return m_session; }
  CConnection* Connection() const { return m_connection; }
  CTransferKind Kind() const { return m_kind; }
  std::vector<std::string>& Headers() { return m_headers; }
  // Sets up the transfer and starts the worker; 0 or the error.
  DWORD Start(const QUrl& address, const std::string& agent, bool direct);
  // Runs the caller's events until `ready` holds or the time is up; false when it is up.
  bool Wait(const std::function<bool(const CExchange&)>& ready);
  CExchange& Exchange() { return m_exchange; }
  // Ends the transfer early; later reads fail with the code.
  void Abort(DWORD code);
  // The reader has taken bytes: lets a paused transfer go on once the buffer has room.
  void Drained();

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  void Run();
  CURLcode Perform();
  bool Aim(const QUrl& address);
  void Wake();

 public:
  // A request on a connection, before it is sent: where it goes, and its body.
  struct CPending {
    QUrl address;
    bool post = false;
    bool sending = false;  // the length is announced
    bool sent = false;
    size_t announced = 0;
    std::string body;
  } pending;

 private:
  CSession* m_session;
  CConnection* m_connection;
  CTransferKind m_kind;
  std::vector<std::string> m_headers;
  std::string m_agent;
  bool m_direct = false;
  QUrl m_first, m_current;
  CURLM* m_multi = nullptr;
  CURL* m_easy = nullptr;
  curl_slist* m_headerList = nullptr;
  // The worker's view of the answer in progress (only the worker touches these).
  long m_hopStatus = 0;
  bool m_hopHasLocation = false;
  bool m_redirecting = false;
  std::string m_hopHeaders;

  CExchange m_exchange;
  std::atomic<bool> m_cancel{false};
  // Lives on the caller's thread: a call queued to it wakes the caller's wait.
  std::unique_ptr<QObject> m_waker;
  std::atomic<bool> m_wakePending{false};
  std::thread m_worker;
};

class CSession {
 public:
  CSession(std::string agent, DWORD accessType) : m_agent(std::move(agent)), m_accessType(accessType) {}
  ~CSession();
  const std::string& Agent() const { return m_agent; }
  bool Direct() const { return m_accessType == INTERNET_OPEN_TYPE_DIRECT; }
  std::vector<CRequest*>& Requests() { return m_requests; }
  std::vector<CConnection*>& Connections() { return m_connections; }

 private:
  std::string m_agent;
  DWORD m_accessType;
  std::vector<CRequest*> m_requests;
  std::vector<CConnection*> m_connections;
};

// A server of a session; its requests are listed with the session's.
class CConnection {
 public:
  CConnection(CSession* session, QString server, INTERNET_PORT port)
      : m_session(session), m_server(std::move(server)), m_port(port) {}
  CSession* Session() const { return m_session; }
  const QString& Server() const { return m_server; }
  INTERNET_PORT Port() const { return m_port; }
  // Given to a proxy that asks for them, never to the server.
  std::string proxyUser, proxyPassword;

 private:
  CSession* m_session;
  QString m_server;
  INTERNET_PORT m_port;
};

// The handles alive; a handle is trusted only while it is listed here.
std::mutex g_mutex;
std::set<CSession*> g_sessions;
std::set<CConnection*> g_connections;
std::set<CRequest*> g_requests;

template <class T>
T* Lookup(const std::set<T*>& handles, HINTERNET handle) {
  std::lock_guard lock(g_mutex);
  auto* h = static_cast<T*>(handle);
  return h && handles.count(h) ? h : nullptr;
}

CSession::~CSession() {
  for (CRequest* request : m_requests) {
    {
      std::lock_guard lock(g_mutex);
      g_requests.erase(request);
    }
    delete request;
  }
  for (CConnection* connection : m_connections) {
    {
      std::lock_guard lock(g_mutex);
      g_connections.erase(connection);
    }
    delete connection;
  }
}

DWORD CRequest::Start(const QUrl& address, const std::string& agent, bool direct) {
  InitCurl();
  m_agent = agent;
  m_direct = direct;
  m_first = address;
  m_multi = curl_multi_init();
  m_easy = curl_easy_init();
  if (!m_multi || !m_easy || !Aim(address)) return ERROR_INTERNET_INTERNAL_ERROR;
  m_waker = std::make_unique<QObject>();
  m_worker = std::thread([this] { Run(); });
  return 0;
}

// Points the transfer at an address: the first one or a redirect's target.
bool CRequest::Aim(const QUrl& address) {
  m_current = address;
  curl_easy_reset(m_easy);
  curl_slist_free_all(m_headerList);
  m_headerList = nullptr;
  // The answer must come from the network, never from a cache between here and the server.
  bool ownCacheControl = false, ownPragma = false;
  const bool sameOrigin = SameOrigin(m_first, address);
  for (const std::string& line : m_headers) {
    // Credentials meant for the first server do not travel to another.
    if (!sameOrigin && (StartsWithNoCase(line, "authorization:") || StartsWithNoCase(line, "cookie:"))) continue;
    ownCacheControl = ownCacheControl || StartsWithNoCase(line, "cache-control:");
    ownPragma = ownPragma || StartsWithNoCase(line, "pragma:");
    m_headerList = curl_slist_append(m_headerList, line.c_str());
  }
  if (!ownCacheControl) m_headerList = curl_slist_append(m_headerList, "Cache-Control: no-cache");
  if (!ownPragma) m_headerList = curl_slist_append(m_headerList, "Pragma: no-cache");
  // A body goes at once: curl would otherwise wait for a "100 Continue" that many servers never send.
  if (m_kind == CTransferKind::kSend) m_headerList = curl_slist_append(m_headerList, "Expect:");
  const QByteArray url = address.toEncoded();
  const bool direct = m_direct || IsLoopback(address.host());
  bool ok = m_headerList && curl_easy_setopt(m_easy, CURLOPT_URL, url.constData()) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  if (m_kind == CTransferKind::kConnect) {
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_CONNECT_ONLY, 1L) == CURLE_OK;
  } else if (m_kind == CTransferKind::kSend && pending.post) {
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pending.body.size())) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, pending.body.data()) == CURLE_OK;
  } else {
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  }
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // A lookup still running when the request closes is left to finish on its own.
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CRequest::OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CRequest::OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  if (!m_agent.empty()) ok = ok && curl_easy_setopt(m_easy, CURLOPT_USERAGENT, m_agent.c_str()) == CURLE_OK;
  // Otherwise curl takes the proxy variables of the environment, as the desktop does.
  if (direct) {
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_PROXY, "") == CURLE_OK;
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_NOPROXY, "*") == CURLE_OK;
  }
  if (m_connection && !m_connection->proxyUser.empty()) {
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, m_connection->proxyUser.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, m_connection->proxyPassword.c_str()) == CURLE_OK;
  }
  m_hopStatus = 0;
  m_hopHasLocation = false;
  m_redirecting = false;
  m_hopHeaders.clear();
  return ok;
}

CRequest::~CRequest() {
  if (m_worker.joinable()) {
    m_cancel = true;
    curl_multi_wakeup(m_multi);
    m_worker.join();
  }
  // After the worker: nothing queues calls to it any more.
  m_waker.reset();
  curl_easy_cleanup(m_easy);
  curl_multi_cleanup(m_multi);
  curl_slist_free_all(m_headerList);
}

void CRequest::Wake() {
  if (m_wakePending.exchange(true)) return;
  QMetaObject::invokeMethod(
      m_waker.get(), [this] { m_wakePending = false; }, Qt::QueuedConnection);
}

bool CRequest::Wait(const std::function<bool(const CExchange&)>& ready) {
  return platform::ui::WaitWithEventsRunning(
      [&] {
        std::lock_guard lock(m_exchange.mutex);
        return ready(m_exchange);
      },
      g_timeoutMs.load());
}

void CRequest::Abort(DWORD code) {
  // Before the lock: a piece the worker hands over after it is refused.
  m_cancel = true;
  {
    std::lock_guard lock(m_exchange.mutex);
    m_exchange.Finish(code);
    m_exchange.body.clear();
    m_exchange.taken = 0;
  }
  curl_multi_wakeup(m_multi);
}

void CRequest::Drained() {
  bool wake = false;
  {
    std::lock_guard lock(m_exchange.mutex);
    if (m_exchange.taken == m_exchange.body.size()) {
      m_exchange.body.clear();
      m_exchange.taken = 0;
    } else if (m_exchange.taken >= kResumeBytes) {
      m_exchange.body.erase(0, m_exchange.taken);
      m_exchange.taken = 0;
    }
    if (m_exchange.paused && !m_exchange.resume && m_exchange.Buffered() < kResumeBytes) {
      m_exchange.resume = true;
      wake = true;
    }
  }
  if (wake) curl_multi_wakeup(m_multi);
}

// On the worker: one header line of an answer, the empty line at the end of its headers.
size_t CRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<CRequest*>(self);
  const size_t length = size * count;
  const std::string_view line(data, length);
  const bool reading = request->m_kind == CTransferKind::kRead;
  if (StartsWithNoCase(line, "http/")) {
    // Every answer starts with its status line: a redirect's, an interim one, the final one.
    request->m_hopStatus = StatusOf(line);
    request->m_hopHasLocation = false;
    request->m_hopHeaders.clear();
  } else if (StartsWithNoCase(line, "location:")) {
    request->m_hopHasLocation = true;
  } else if (line == "\r\n" || line == "\n") {
    const long status = request->m_hopStatus;
    if (status >= 100 && status < 200) return length;  // an interim answer; the real one follows
    request->m_redirecting = reading && status >= 300 && status < 400 && request->m_hopHasLocation;
    if (request->m_redirecting) return length;
    {
      std::lock_guard lock(request->m_exchange.mutex);
      request->m_exchange.headersIn = true;
      request->m_exchange.status = status;
      request->m_exchange.headers = request->m_hopHeaders;
    }
    request->Wake();
    // An error page is not what was asked for: no need to receive it. A request that was sent
    // takes its answer whatever the status.
    if (status >= 400 && reading) return 0;
  }
  if (line != "\r\n" && line != "\n") request->m_hopHeaders.append(line);
  return length;
}

// On the worker: a piece of the body, kept for the reader unless the buffer is full.
size_t CRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<CRequest*>(self);
  const size_t length = size * count;
  if (request->m_redirecting) return length;  // a redirect's own page
  {
    std::lock_guard lock(request->m_exchange.mutex);
    if (request->m_cancel) return 0;
    CExchange& exchange = request->m_exchange;
    if (exchange.Buffered() >= kPauseBytes) {
      exchange.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    exchange.headersIn = true;
    exchange.body.append(data, length);
  }
  request->Wake();
  return length;
}

// On the worker: one transfer to its end, or until the request is closed.
CURLcode CRequest::Perform() {
  if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (bool done = false; !done && !m_cancel;) {
    bool resume = false;
    {
      std::lock_guard lock(m_exchange.mutex);
      if (m_exchange.resume) {
        m_exchange.resume = false;
        m_exchange.paused = false;
        resume = true;
      }
    }
    // Outside the lock: curl hands the held piece to OnBody at once.
    if (resume) curl_easy_pause(m_easy, CURLPAUSE_CONT);
    int running = 0;
    if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        result = message->data.result;
        done = true;
      }
    }
    if (!done) curl_multi_poll(m_multi, nullptr, 0, kPollMs, nullptr);
  }
  curl_multi_remove_handle(m_multi, m_easy);
  return result;
}

// On the worker: the transfer and the redirects it leads to.
void CRequest::Run() {
  DWORD error = 0;
  for (int hops = 0;; ++hops) {
    const CURLcode result = Perform();
    if (m_cancel) {
      error = ERROR_INTERNET_CONNECTION_ABORTED;
      break;
    }
    if (result != CURLE_OK || !m_redirecting) {
      error = result == CURLE_OK ? 0 : ErrorOf(result);
      break;
    }
    char* target = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &target);
    QUrl next;
    if (!target || hops + 1 > kMaxRedirects) {
      error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
      break;
    }
    error = CheckAddress(QString::fromUtf8(target), next);
    if (!error && m_current.scheme().toLower() == u"https" && next.scheme().toLower() != u"https")
      error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    if (!error && !Aim(next)) error = ERROR_INTERNET_INTERNAL_ERROR;
    if (error) break;
  }
  {
    std::lock_guard lock(m_exchange.mutex);
    m_exchange.Finish(error);
  }
  Wake();
}

HINTERNET Fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

BOOL Failed(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A request of the caller's: one read from an address, or one opened on a connection.
CRequest* RequestOf(HINTERNET handle) { return Lookup(g_requests, handle); }

// A request opened on a connection, in the state the call needs.
CRequest* SendRequestOf(HINTERNET handle) {
  CRequest* request = RequestOf(handle);
  if (request && request->Kind() == CTransferKind::kSend) return request;
  SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return nullptr;
}

void ListRequest(CRequest* request) {
  request->Session()->Requests().push_back(request);
  std::lock_guard lock(g_mutex);
  g_requests.insert(request);
}

void CloseRequest(CRequest* request) {
  {
    std::lock_guard lock(g_mutex);
    g_requests.erase(request);
  }
  auto& list = request->Session()->Requests();
  list.erase(std::remove(list.begin(), list.end(), request), list.end());
  delete request;
}

// Whether the answer of a sent request is in; sets the last error when it is not.
bool Answered(CRequest* request) {
  CExchange& exchange = request->Exchange();
  std::lock_guard lock(exchange.mutex);
  if (exchange.headersIn) return true;
  SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  return false;
}

// Copies a wide text with its terminating zero into the caller's buffer (length in bytes).
BOOL CopyOut(const QString& text, LPVOID buffer, LPDWORD bufferLength) {
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (!buffer || *bufferLength < needed) {
    *bufferLength = needed;
    return Failed(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.utf16(), needed);
  *bufferLength = needed - sizeof(char16_t);
  return TRUE;
}

// The caller's "Name: value" lines, by name without case.
std::string HeaderName(const std::string& line) {
  std::string name = line.substr(0, line.find(':'));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD) {
  auto* session = new CSession(platform::QStr(agent).toStdString(), accessType);
  std::lock_guard lock(g_mutex);
  g_sessions.insert(session);
  return session;
}

HINTERNET InternetOpenUrlW(HINTERNET internet, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD, DWORD_PTR) {
  CSession* session = Lookup(g_sessions, internet);
  if (!session) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  QUrl address;
  if (const DWORD error = CheckAddress(platform::QStr(url), address)) return Fail(error);

  auto request = std::make_unique<CRequest>(session, ParseHeaders(headers, headersLength));
  if (const DWORD error = request->Start(address, session->Agent(), session->Direct())) return Fail(error);
  if (!request->Wait([](const CExchange& e) { return e.headersIn || e.finished; })) return Fail(ERROR_INTERNET_TIMEOUT);
  {
    CExchange& exchange = request->Exchange();
    std::lock_guard lock(exchange.mutex);
    if (exchange.headersIn && exchange.status >= 400) return Fail(ERROR_INTERNET_HTTP_STATUS);
    // No answer at all, or a redirect that was refused.
    if (!exchange.headersIn) return Fail(exchange.error ? exchange.error : ERROR_INTERNET_CONNECTION_ABORTED);
  }
  CRequest* handle = request.release();
  session->Requests().push_back(handle);
  std::lock_guard lock(g_mutex);
  g_requests.insert(handle);
  return handle;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read) {
  if (read) *read = 0;
  CRequest* request = Lookup(g_requests, file);
  if (!request || !read || (!buffer && toRead > 0)) {
    SetLastError(request ? ERROR_INVALID_PARAMETER : ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (toRead == 0) return TRUE;
  // A request on a connection has nothing to read before it is answered.
  if (request->Kind() == CTransferKind::kSend && !Answered(request)) return FALSE;
  if (!request->Wait([](const CExchange& e) { return e.Buffered() > 0 || e.finished; })) {
    request->Abort(ERROR_INTERNET_TIMEOUT);
    SetLastError(ERROR_INTERNET_TIMEOUT);
    return FALSE;
  }
  DWORD error = 0;
  {
    CExchange& exchange = request->Exchange();
    std::lock_guard lock(exchange.mutex);
    if (const size_t count = std::min<size_t>(toRead, exchange.Buffered())) {
      std::memcpy(buffer, exchange.body.data() + exchange.taken, count);
      exchange.taken += count;
      *read = static_cast<DWORD>(count);
    } else {
      // The end of the body, or a transfer that broke off before it.
      error = exchange.error;
    }
  }
  if (*read > 0) {
    request->Drained();
    return TRUE;
  }
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  if (CRequest* request = Lookup(g_requests, handle)) {
    CloseRequest(request);
    return TRUE;
  }
  if (CConnection* connection = Lookup(g_connections, handle)) {
    CSession* session = connection->Session();
    const std::vector<CRequest*> requests = session->Requests();
    for (CRequest* request : requests)
      if (request->Connection() == connection) CloseRequest(request);
    {
      std::lock_guard lock(g_mutex);
      g_connections.erase(connection);
    }
    auto& list = session->Connections();
    list.erase(std::remove(list.begin(), list.end(), connection), list.end());
    delete connection;
    return TRUE;
  }
  if (CSession* session = Lookup(g_sessions, handle)) {
    {
      std::lock_guard lock(g_mutex);
      g_sessions.erase(session);
    }
    delete session;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD, DWORD) {
  QUrl address;
  if (!url) return Failed(ERROR_INTERNET_INVALID_URL);
  if (const DWORD error = CheckAddress(platform::QStr(url), address)) return Failed(error);
  CSession probe(std::string(), INTERNET_OPEN_TYPE_PRECONFIG);
  CRequest request(&probe, {}, CTransferKind::kConnect);
  if (const DWORD error = request.Start(address, std::string(), false)) return Failed(error);
  if (!request.Wait([](const CExchange& e) { return e.finished; })) return Failed(ERROR_INTERNET_TIMEOUT);
  CExchange& exchange = request.Exchange();
  std::lock_guard lock(exchange.mutex);
  return exchange.error ? Failed(exchange.error) : TRUE;
}

BOOL InternetGoOnlineW(LPCWSTR url, HWND, DWORD) { return InternetCheckConnectionW(url, FLAG_ICC_FORCE_CONNECTION, 0); }

HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR, LPCWSTR, DWORD service,
                           DWORD, DWORD_PTR) {
  CSession* session = Lookup(g_sessions, internet);
  if (!session) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const QString server = serverName ? platform::QStr(serverName).trimmed() : QString();
  if (service != INTERNET_SERVICE_HTTP || server.isEmpty()) return Fail(ERROR_INVALID_PARAMETER);
  auto* connection = new CConnection(session, server, port);
  session->Connections().push_back(connection);
  std::lock_guard lock(g_mutex);
  g_connections.insert(connection);
  return connection;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  CConnection* connection = Lookup(g_connections, handle);
  if (!connection) return Failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (option != INTERNET_OPTION_PROXY_USERNAME && option != INTERNET_OPTION_PROXY_PASSWORD)
    return Failed(ERROR_INVALID_PARAMETER);
  // The length counts characters without the terminating zero; 0 means up to the zero.
  const auto* text = static_cast<LPCWSTR>(buffer);
  const std::string value = !text         ? std::string()
                            : length == 0 ? platform::QStr(text).toStdString()
                                          : QString::fromUtf16(text, static_cast<qsizetype>(length)).toStdString();
  (option == INTERNET_OPTION_PROXY_USERNAME ? connection->proxyUser : connection->proxyPassword) = value;
  return TRUE;
}

HINTERNET HttpOpenRequestW(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR, LPCWSTR, LPCWSTR*, DWORD flags,
                           DWORD_PTR) {
  CConnection* connection = Lookup(g_connections, connect);
  if (!connection) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const QString method = verb ? platform::QStr(verb) : QStringLiteral("GET");
  if (method != u"GET" && method != u"POST") return Fail(ERROR_INVALID_PARAMETER);
  const QString object = objectName ? platform::QStr(objectName) : QStringLiteral("/");
  if (!object.startsWith(u'/')) return Fail(ERROR_INTERNET_INVALID_URL);
  const bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
  QUrl address;
  address.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
  address.setHost(connection->Server());
  if (connection->Port() != 0 && connection->Port() != (secure ? 443 : 80)) address.setPort(connection->Port());
  const QString text = address.toString() + object;
  if (const DWORD error = CheckAddress(text, address)) return Fail(error);
  auto* request = new CRequest(connection->Session(), {}, CTransferKind::kSend, connection);
  request->pending.address = address;
  request->pending.post = method == u"POST";
  ListRequest(request);
  return request;
}

BOOL HttpAddRequestHeadersW(HINTERNET handle, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
  CRequest* request = SendRequestOf(handle);
  if (!request) return FALSE;
  if (request->pending.sent) return Failed(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  std::vector<std::string>& list = request->Headers();
  for (const std::string& line : ParseHeaders(headers, headersLength)) {
    if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
      const std::string name = HeaderName(line);
      list.erase(
          std::remove_if(list.begin(), list.end(), [&](const std::string& old) { return HeaderName(old) == name; }),
          list.end());
    }
    list.push_back(line);
  }
  return TRUE;
}

BOOL HttpSendRequestExW(HINTERNET handle, INTERNET_BUFFERSW* buffersIn, INTERNET_BUFFERSW*, DWORD, DWORD_PTR) {
  CRequest* request = SendRequestOf(handle);
  if (!request) return FALSE;
  if (request->pending.sending) return Failed(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  request->pending.sending = true;
  request->pending.announced = buffersIn ? buffersIn->dwBufferTotal : 0;
  // Room for a form at once; an announced length is no reason to take memory before bytes come.
  request->pending.body.reserve(std::min<size_t>(request->pending.announced, kReserveBodyBytes));
  return TRUE;
}

BOOL InternetWriteFile(HINTERNET handle, LPCVOID buffer, DWORD toWrite, LPDWORD written) {
  if (written) *written = 0;
  CRequest* request = SendRequestOf(handle);
  if (!request) return FALSE;
  if (!written || (!buffer && toWrite > 0)) return Failed(ERROR_INVALID_PARAMETER);
  CRequest::CPending& pending = request->pending;
  if (!pending.sending || pending.sent || toWrite > pending.announced - pending.body.size())
    return Failed(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  pending.body.append(static_cast<const char*>(buffer), toWrite);
  *written = toWrite;
  return TRUE;
}

BOOL HttpEndRequestW(HINTERNET handle, INTERNET_BUFFERSW*, DWORD, DWORD_PTR) {
  CRequest* request = SendRequestOf(handle);
  if (!request) return FALSE;
  CRequest::CPending& pending = request->pending;
  if (!pending.sending || pending.sent || pending.body.size() != pending.announced)
    return Failed(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  pending.sent = true;
  CSession* session = request->Session();
  if (const DWORD error = request->Start(pending.address, session->Agent(), session->Direct())) return Failed(error);
  if (!request->Wait([](const CExchange& e) { return e.headersIn || e.finished; })) {
    request->Abort(ERROR_INTERNET_TIMEOUT);
    return Failed(ERROR_INTERNET_TIMEOUT);
  }
  CExchange& exchange = request->Exchange();
  std::lock_guard lock(exchange.mutex);
  if (!exchange.headersIn) return Failed(exchange.error ? exchange.error : ERROR_INTERNET_CONNECTION_ABORTED);
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET handle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  CRequest* request = RequestOf(handle);
  if (!request) return Failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!bufferLength) return Failed(ERROR_INVALID_PARAMETER);
  if (!Answered(request)) return FALSE;
  long status = 0;
  std::string headers;
  {
    CExchange& exchange = request->Exchange();
    std::lock_guard lock(exchange.mutex);
    status = exchange.status;
    headers = exchange.headers;
  }
  const DWORD level = infoLevel & 0xFFFF;
  if (level == HTTP_QUERY_STATUS_CODE && (infoLevel & HTTP_QUERY_FLAG_NUMBER)) {
    if (!buffer || *bufferLength < sizeof(DWORD)) {
      *bufferLength = sizeof(DWORD);
      return Failed(ERROR_INSUFFICIENT_BUFFER);
    }
    const DWORD number = static_cast<DWORD>(status);
    std::memcpy(buffer, &number, sizeof number);
    *bufferLength = sizeof number;
    return TRUE;
  }
  if (level == HTTP_QUERY_STATUS_CODE) return CopyOut(QString::number(status), buffer, bufferLength);
  if (level == HTTP_QUERY_RAW_HEADERS_CRLF) {
    QString text;
    for (const QString& line : QString::fromLatin1(headers).split(u'\n', Qt::SkipEmptyParts))
      text += line.trimmed() + QStringLiteral("\r\n");
    return CopyOut(text + QStringLiteral("\r\n"), buffer, bufferLength);
  }
  return Failed(ERROR_HTTP_HEADER_NOT_FOUND);
}

BOOL InternetQueryDataAvailable(HINTERNET handle, LPDWORD available, DWORD, DWORD_PTR) {
  if (available) *available = 0;
  CRequest* request = RequestOf(handle);
  if (!request) return Failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!available) return Failed(ERROR_INVALID_PARAMETER);
  if (request->Kind() == CTransferKind::kSend && !Answered(request)) return FALSE;
  if (!request->Wait([](const CExchange& e) { return e.Buffered() > 0 || e.finished; })) {
    request->Abort(ERROR_INTERNET_TIMEOUT);
    return Failed(ERROR_INTERNET_TIMEOUT);
  }
  CExchange& exchange = request->Exchange();
  std::lock_guard lock(exchange.mutex);
  *available = static_cast<DWORD>(std::min<size_t>(exchange.Buffered(), 0xFFFFFFFF));
  if (*available == 0 && exchange.error) return Failed(exchange.error);
  return TRUE;
}

namespace platform::net {

int InternetTimeout() { return g_timeoutMs.load(); }

bool IsLoopbackHost(const QString& host) { return IsLoopback(host); }

ScopedInternetTimeout::ScopedInternetTimeout(int milliseconds) : m_previous(g_timeoutMs.exchange(milliseconds)) {}

ScopedInternetTimeout::~ScopedInternetTimeout() { g_timeoutMs.store(m_previous); }

}  // namespace platform::net
