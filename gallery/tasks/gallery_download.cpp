// The gallery's file download over the platform's Internet calls; see the header for the rules.
#include "gallery/tasks/gallery_download.h"

#include <QUrl>
#include <memory>
#include <vector>

#include "gallery/tasks/gallery_proxy_credentials.h"
#include "platform/net/wininet.h"
#include "platform/win/file_replacement.h"
#include "platform/win/text.h"

namespace {

constexpr int kMaxRedirects = 5;
// A provider that keeps answering while the server keeps refusing is not asked forever.
constexpr int kMaxCredentialRounds = 3;
constexpr DWORD kStatusUnauthorized = 401;
constexpr DWORD kStatusProxyAuthenticationRequired = 407;
constexpr DWORD kFirstFailingStatus = 300;

// Closes an Internet handle when it goes.
struct CInternetHandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using CInternetHandle = std::unique_ptr<void, CInternetHandleCloser>;

// What one exchange answered.
struct CAnswer {
  DWORD status = 0;
  QString location;
  long long length = 0;
};

QString HeadersOf(HINTERNET request) {
  DWORD bytes = 0;
  HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
  if (bytes == 0) return {};
  std::vector<char16_t> buffer(bytes / sizeof(char16_t) + 1, 0);
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &bytes, nullptr)) return {};
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(bytes / sizeof(char16_t)));
}

// The value of the first header line of that name (without case); null when there is none.
QString HeaderValue(const QString& headers, QStringView name) {
  for (const QString& line : headers.split(QStringLiteral("\r\n"))) {
    const qsizetype colon = line.indexOf(u':');
    if (colon > 0 && QStringView(line).left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(colon + 1).trimmed();
  }
  return QString();
}

bool ReadAnswer(HINTERNET request, CAnswer& answer) {
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return false;
  const QString headers = HeadersOf(request);
  answer.status = status;
  answer.location = HeaderValue(headers, u"Location");
  bool ok = false;
  const long long length = HeaderValue(headers, u"Content-Length").toLongLong(&ok);
  answer.length = ok && length > 0 ? length : 0;
  return true;
}

// Copies the body to the file in blocks; S_OK, E_FAIL or the sink's negative answer.
HRESULT CopyBody(HINTERNET request, const CAnswer& answer, const CFilePath& target,
                 IGalleryDownloadProgressSink* sink) {
  platform::CFileReplacer file;
  if (file.Begin(target.FsPath()) != 0) return E_FAIL;
  const DWORD total = answer.length > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(answer.length);
  const QString text = QString::fromUtf16(kGalleryDownloadProgressText);
  char block[kGalleryDownloadBlock];
  long long received = 0;
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request, block, sizeof block, &read)) return E_FAIL;
    if (read == 0) break;
    if (!file.Write(block, read)) return E_FAIL;
    received += read;
    if (sink) {
      const HRESULT answerOfSink =
          sink->OnDownloadProgress(static_cast<DWORD>(received), total, kGalleryDownloadProgressKind, text);
      if (answerOfSink < 0) return answerOfSink;
    }
  }
  // A body that ends before its announced length was cut short.
  if (answer.length > 0 && received != answer.length) return E_FAIL;
  return file.Commit() == 0 ? S_OK : E_FAIL;
}

// One GET of the address on a new session and connection carrying the current credentials.
// Fills the answer; the body, for a final answer, goes to the file. hr: the download's result
// when the exchange is final.
struct CExchangeResult {
  bool answered = false;
  CAnswer answer;
  HRESULT hr = E_FAIL;
};

CExchangeResult Exchange(const QUrl& address, const CFilePath& target, IGalleryDownloadProgressSink* sink,
                         CGalleryProxyCredentials* credentials) {
  CExchangeResult result;
  const bool secure = address.scheme() == u"https";
  const INTERNET_PORT port =
      static_cast<INTERNET_PORT>(address.port(secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT));
  CInternetHandle session(InternetOpenW(u"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return result;
  const QString host = address.host();
  CInternetHandle connection(
      InternetConnectW(session.get(), platform::WStr(host), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return result;
  if (credentials) {
    QString user, password;
    credentials->GetGalleryProxyCredentials(user, password);
    if (!user.isEmpty()) {
      InternetSetOptionW(connection.get(), INTERNET_OPTION_PROXY_USERNAME, const_cast<LPWSTR>(platform::WStr(user)), 0);
      InternetSetOptionW(connection.get(), INTERNET_OPTION_PROXY_PASSWORD, const_cast<LPWSTR>(platform::WStr(password)),
                         0);
    }
  }
  QString object = address.path(QUrl::FullyEncoded);
  if (object.isEmpty()) object = QStringLiteral("/");
  if (address.hasQuery()) object += u'?' + address.query(QUrl::FullyEncoded);
  const DWORD flags =
      INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | (secure ? INTERNET_FLAG_SECURE : 0);
  CInternetHandle request(
      HttpOpenRequestW(connection.get(), u"GET", platform::WStr(object), u"HTTP/1.1", nullptr, nullptr, flags, 0));
  if (!request) return result;
  if (!HttpSendRequestExW(request.get(), nullptr, nullptr, 0, 0) || !HttpEndRequestW(request.get(), nullptr, 0, 0))
    return result;
  if (!ReadAnswer(request.get(), result.answer)) return result;
  result.answered = true;
  if (result.answer.status < kFirstFailingStatus) result.hr = CopyBody(request.get(), result.answer, target, sink);
  return result;
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HRESULT HttpDownloadFile(const QString& url, const CFilePath& target, IGalleryDownloadProgressSink* sink,
                         CGalleryProxyCredentials* credentials) {
  QUrl address(url, QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty() || target.IsEmpty())
    return E_FAIL;
  int redirects = 0, rounds = 0;
  for (;;) {
    const CExchangeResult exchange = Exchange(address, target, sink, credentials);
    if (!exchange.answered) return E_FAIL;
    const DWORD status = exchange.answer.status;
    if (status == kStatusUnauthorized || status == kStatusProxyAuthenticationRequired) {
      if (!credentials || !credentials->IsGalleryProxyDialogAllowed()) return E_FAIL;
      if (++rounds > kMaxCredentialRounds) return E_FAIL;
      if (!credentials->AskAndStore(address.toString(), static_cast<int>(status))) return E_ABORT;
      continue;
    }
    if (IsRedirect(status) && !exchange.answer.location.isEmpty()) {
      // Each hop is checked: never to another scheme, and not without end.
      const QUrl next = address.resolved(QUrl(exchange.answer.location, QUrl::StrictMode));
      if (++redirects > kMaxRedirects || !next.isValid() || next.scheme().toLower() != scheme || next.host().isEmpty())
        return E_FAIL;
      address = next;
      continue;
    }
    return exchange.hr;
  }
}
