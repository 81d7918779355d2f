// The Internet calls over QNetworkAccessManager: a session is a manager, a request its reply.
#include "platform/net/wininet.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/ui/pump.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

constexpr int kDefaultTimeoutMs = 30000;
// How much of a body Qt holds before it waits for the reader: a slow reader slows the transfer
// rather than filling memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

std::atomic<int> g_timeoutMs{kDefaultTimeoutMs};

struct CSession;

struct CHandle {
  enum class Kind { Session, Request };
  explicit CHandle(Kind k) : kind(k) {}
  virtual ~CHandle() = default;
  Kind kind;
};

struct CRequest final : CHandle {
  CRequest(CSession* s, QNetworkReply* r) : CHandle(Kind::Request), session(s), reply(r) {}
  ~CRequest() override {
    reply->abort();
    delete reply;
  }
  CSession* session;
  QNetworkReply* reply;
};

// The desktop's proxies, except for this machine itself.
class CDesktopProxies final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    const QString host = query.peerHostName().toLower();
    if (host == u"localhost" || host.startsWith(u"127.") || host == u"::1" || host == u"[::1]")
      return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
  }
};

struct CSession final : CHandle {
  CSession(const QString& name, DWORD type) : CHandle(Kind::Session), agent(name), accessType(type) {}
  ~CSession() override;
  // Made with the first request: the first manager of a process costs time, and a session whose
  // addresses are all refused needs none.
  QNetworkAccessManager& Manager() {
    if (!manager) {
      manager = std::make_unique<QNetworkAccessManager>();
      if (accessType == INTERNET_OPEN_TYPE_DIRECT)
        manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
      else
        manager->setProxyFactory(new CDesktopProxies);  // the manager owns it
    }
    return *manager;
  }
  QString agent;
  DWORD accessType;
  std::unique_ptr<QNetworkAccessManager> manager;
  std::vector<CRequest*> requests;
};

// The handles alive; a handle is trusted only while it is listed here.
std::mutex g_mutex;
std::set<CHandle*> g_handles;

void Track(CHandle* handle) {
  std::lock_guard lock(g_mutex);
  g_handles.insert(handle);
}

bool Untrack(CHandle* handle) {
  std::lock_guard lock(g_mutex);
  return g_handles.erase(handle) > 0;
}

template <class T>
T* Lookup(HINTERNET handle, CHandle::Kind kind) {
  std::lock_guard lock(g_mutex);
  auto* h = static_cast<CHandle*>(handle);
  if (!h || !g_handles.count(h) || h->kind != kind) return nullptr;
  return static_cast<T*>(h);
}

CSession::~CSession() {
  for (CRequest* request : requests) {
    Untrack(request);
    delete request;
  }
}

HINTERNET Fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

DWORD ErrorOf(const QNetworkReply* reply) {
  switch (reply->error()) {
    case QNetworkReply::HostNotFoundError: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError: return ERROR_INTERNET_CANNOT_CONNECT;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError: return ERROR_INTERNET_TIMEOUT;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::InsecureRedirectError: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case QNetworkReply::ProtocolFailure: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

int StatusOf(const QNetworkReply* reply) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return status.isValid() ? status.toInt() : 0;
}

// The headers of the answer that will not be redirected are in.
bool HeadersIn(const QNetworkReply* reply) {
  if (reply->isFinished() || reply->bytesAvailable() > 0) return true;
  const int status = StatusOf(reply);
  return status >= 100 && (status < 300 || status >= 400);
}

// "invalid" is reserved for names that never resolve: no lookup is asked for.
bool IsReservedInvalidName(QString host) {
  host = host.toLower();
  if (host.endsWith(u'.')) host.chop(1);
  return host == u"invalid" || host.endsWith(u".invalid");
}

void AddHeaders(QNetworkRequest& request, LPCWSTR headers, DWORD length) {
  if (!headers) return;
  const QString text = length == 0 || length == static_cast<DWORD>(-1)
                           ? platform::QStr(headers)
                           : QString::fromUtf16(headers, static_cast<qsizetype>(length));
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) continue;
    request.setRawHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
  }
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD) {
  auto* session = new CSession(platform::QStr(agent), accessType);
  Track(session);
  return session;
}

HINTERNET InternetOpenUrlW(HINTERNET internet, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD, DWORD_PTR) {
  CSession* session = Lookup<CSession>(internet, CHandle::Kind::Session);
  if (!session) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const QUrl address(platform::QStr(url).trimmed(), QUrl::StrictMode);
  if (!address.isValid() || address.scheme().isEmpty()) return Fail(ERROR_INTERNET_INVALID_URL);
  const QString scheme = address.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  if (address.host().isEmpty()) return Fail(ERROR_INTERNET_INVALID_URL);
  if (IsReservedInvalidName(address.host())) return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);

  QNetworkRequest request(address);
  if (!session->agent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, session->agent);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  AddHeaders(request, headers, headersLength);
  QNetworkReply* reply = session->Manager().get(request);
  reply->setReadBufferSize(kReadBufferBytes);
  auto* handle = new CRequest(session, reply);

  if (!platform::ui::WaitWithEventsRunning([reply] { return HeadersIn(reply); }, g_timeoutMs.load())) {
    delete handle;
    return Fail(ERROR_INTERNET_TIMEOUT);
  }
  const int status = StatusOf(reply);
  if (status >= 400) {
    delete handle;
    return Fail(ERROR_INTERNET_HTTP_STATUS);
  }
  // No answer at all, or a redirect that was not followed (to another scheme, say).
  if (reply->isFinished() && reply->error() != QNetworkReply::NoError && (status < 200 || status >= 300)) {
    const DWORD code = ErrorOf(reply);
    delete handle;
    return Fail(code);
  }
  session->requests.push_back(handle);
  Track(handle);
  return handle;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read) {
  if (read) *read = 0;
  CRequest* request = Lookup<CRequest>(file, CHandle::Kind::Request);
  if (!request || !read || (!buffer && toRead > 0)) {
    SetLastError(request ? ERROR_INVALID_PARAMETER : ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (toRead == 0) return TRUE;
  QNetworkReply* reply = request->reply;
  auto ready = [reply] { return reply->bytesAvailable() > 0 || reply->isFinished(); };
  if (!platform::ui::WaitWithEventsRunning(ready, g_timeoutMs.load())) {
    reply->abort();
    SetLastError(ERROR_INTERNET_TIMEOUT);
    return FALSE;
  }
  if (reply->bytesAvailable() > 0) {
    const qint64 got = reply->read(static_cast<char*>(buffer), std::min<qint64>(toRead, reply->bytesAvailable()));
    if (got > 0) {
      *read = static_cast<DWORD>(got);
      return TRUE;
    }
  }
  // The end of the body, or a transfer that broke off before it.
  if (reply->error() != QNetworkReply::NoError) {
    SetLastError(ErrorOf(reply));
    return FALSE;
  }
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto* h = static_cast<CHandle*>(handle);
  if (!h || !Untrack(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (h->kind == CHandle::Kind::Request) {
    auto* request = static_cast<CRequest*>(h);
    auto& list = request->session->requests;
    list.erase(std::remove(list.begin(), list.end(), request), list.end());
  }
  delete h;
  return TRUE;
}

namespace platform::net {

int InternetTimeout() { return g_timeoutMs.load(); }

ScopedInternetTimeout::ScopedInternetTimeout(int milliseconds) : m_previous(g_timeoutMs.exchange(milliseconds)) {}

ScopedInternetTimeout::~ScopedInternetTimeout() { g_timeoutMs.store(m_previous); }

}  // namespace platform::net
