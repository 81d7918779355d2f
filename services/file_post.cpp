/*
 * Uploads one file as a form POST through WinINet, copying it from disk in pieces rather than
 * building the body in memory. PostFile checks the address, probes the server and opens session,
 * connection and request, then passes the request to SendForm. SendForm measures all parts first,
 * because the total length is announced before the body starts, then writes password, file and
 * trailer and reads the answer. What the write methods send must therefore match what the
 * measuring functions count, and a change to one side needs the same change to the other.
 */
#include "services/file_post.h"

#include <QUrl>
#include <limits>
#include <memory>
#include <vector>

#include "core/files/file_system.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "services/multipart_form.h"

namespace {

constexpr char16_t kAgent[] = u"KavraUEPOST/1.0";
constexpr char16_t kObject[] = u"/products/submitfile.aspx";
const QString kPasswordField = QStringLiteral("password");
const QString kFilePart = QStringLiteral("oFile1");
const QString kFileContentType = QStringLiteral("application/octet-stream");
constexpr DWORD kCopyBufferBytes = 10000;

// Fresh from the server, kept alive, and nothing done on the user's behalf: no redirect, no
// cookie, no authentication, no question.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                                INTERNET_FLAG_NO_UI;
// Pins the combined bits, so a flag added, dropped or defined differently stops the build.
static_assert(kRequestFlags == 0x80ECC200);

// The failure of the Internet call just made.
HRESULT LastFailure() {
  // Must be read before another system call can overwrite it. A zero code becomes E_FAIL, since
  // HRESULT_FROM_WIN32(0) is S_OK and would turn the failure into a success.
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT Send(HINTERNET request, const void* bytes, size_t count) {
  DWORD written = 0;
  if (!InternetWriteFile(request, bytes, static_cast<DWORD>(count), &written)) return LastFailure();
  // A short write is a failure, because the body would no longer have the announced length.
  return written == count ? S_OK : E_FAIL;
}

HRESULT Send(HINTERNET request, const std::string& text) { return Send(request, text.data(), text.size()); }

HRESULT Send(HINTERNET request, const QString& text) { return Send(request, ToFormText(text)); }

// The closing of a handle at the end of the scope.
struct CInternetHandle {
  explicit CInternetHandle(HINTERNET h) : handle(h) {}
  // Handles declared one after another in a scope close in reverse, so in PostFile the request
  // goes first, then the connection, then the session.
  ~CInternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
  CInternetHandle(const CInternetHandle&) = delete;
  CInternetHandle& operator=(const CInternetHandle&) = delete;
  HINTERNET handle;
};

struct CFileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a file that failed to open never
  // reaches fclose.
  void operator()(FILE* file) const { std::fclose(file); }
};

// The service's server, when it may be sent a password: https, or http to this machine only.
bool ServiceAddress(const QString& text, QUrl* server) {
  // Strict parsing makes a malformed address invalid instead of repairing it.
  const QUrl address(text.trimmed(), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  // A bare host name without a scheme parses as a path, has no host and is refused here.
  if (!address.isValid() || address.host().isEmpty()) return false;
  if (scheme != u"https" && !(scheme == u"http" && platform::net::IsLoopbackHost(address.host()))) return false;
  *server = address;
  return true;
}

}  // namespace

HRESULT CFilePost::PostFile(const CFilePath& file) {
  QUrl server;
  if (!ServiceAddress(m_target.server, &server)) return E_INVALIDARG;
  const bool secure = server.scheme().toLower() == u"https";
  // An address without a port gets 443 for https and 80 for http.
  const INTERNET_PORT port =
      static_cast<INTERNET_PORT>(server.port(secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT));
  // The server alone, without a path.
  const QString probe =
      server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
  // InternetGoOnlineW is tried only when the first probe fails. If both fail, the upload ends
  // before the password or any byte of the file is sent.
  if (!InternetCheckConnectionW(platform::WStr(probe), FLAG_ICC_FORCE_CONNECTION, 0) &&
      !InternetGoOnlineW(platform::WStr(probe), nullptr, 0))
    return E_FAIL;

  CInternetHandle internet(InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!internet.handle) return E_FAIL;
  CInternetHandle connection(
      InternetConnectW(internet.handle, platform::WStr(server.host()), port, u"", u"", INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.handle) return E_FAIL;
  // Plain http must lose the secure flag, or WinINet would attempt TLS on it.
  const DWORD flags = secure ? kRequestFlags : kRequestFlags & ~INTERNET_FLAG_SECURE;
  CInternetHandle request(HttpOpenRequestW(connection.handle, u"POST", kObject, nullptr, nullptr, nullptr, flags, 0));
  if (!request.handle) return E_FAIL;
  return SendForm(request.handle, file);
}

HRESULT CFilePost::SendForm(HINTERNET request, const CFilePath& file) {
  // The same boundary has to appear in the header, in both parts and in the trailer, or the server
  // cannot split the body.
  const QString boundary = MakeMultipartBoundary();
  const QString header = QStringLiteral("Content-Type: multipart/form-data; boundary=") + boundary;
  const std::string trailer = FormatMultipartTrailer(boundary);

  long long fileBytes = 0;
  const long long filePart = MeasureFilePart(boundary, kFilePart, file, kFileContentType, &fileBytes);
  if (filePart < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const long long total = MeasureFormFieldPart(boundary, kPasswordField, m_target.password) + filePart +
                          static_cast<long long>(trailer.size());
  // The announced length is a DWORD, at most 4,294,967,295. One byte more would be cast to 0
  // below.
  if (total > std::numeric_limits<DWORD>::max()) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);

  // A length of -1 tells WinINet to measure the zero-terminated header itself.
  if (!HttpAddRequestHeadersW(request, platform::WStr(header), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD))
    return LastFailure();
  INTERNET_BUFFERSW buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.dwBufferTotal = static_cast<DWORD>(total);
  // This sends only the request's headers; the body follows through InternetWriteFile, and
  // HttpEndRequestW completes it.
  if (!HttpSendRequestExW(request, &buffers, nullptr, 0, 0)) return LastFailure();

  long long written = 0;
  HRESULT result = WriteFormFieldPart(request, boundary, kPasswordField, m_target.password);
  if (SUCCEEDED(result)) result = WriteFilePart(request, boundary, kFilePart, file, kFileContentType, &written);
  if (SUCCEEDED(result)) result = Send(request, trailer);
  // Leaves the request unfinished; PostFile drops it when its handles close.
  if (FAILED(result)) return result;
  if (!HttpEndRequestW(request, nullptr, 0, 0)) return LastFailure();

  DWORD status = 0, length = sizeof status;
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr))
    return LastFailure();
  // The answer is read out before the status is judged, so a failed read is reported even after a
  // 200.
  result = QueryResponseHeaders(request);
  if (SUCCEEDED(result)) result = ReadResponse(request);
  if (FAILED(result)) return result;
  // The service took the file only when it says so.
  return status >= 200 && status < 300 ? S_OK : HRESULT_FROM_WIN32(ERROR_INTERNET_HTTP_STATUS);
}

HRESULT CFilePost::WriteFormFieldPart(HINTERNET request, const QString& boundary, const QString& fieldName,
                                      const QString& value) {
  HRESULT result = Send(request, FormatFormFieldPart(boundary, fieldName));
  if (SUCCEEDED(result)) result = Send(request, value);
  if (SUCCEEDED(result)) result = Send(request, std::string("\r\n"));
  return result;
}

HRESULT CFilePost::WriteFilePart(HINTERNET request, const QString& boundary, const QString& partName,
                                 const CFilePath& file, const QString& contentType, long long* written) {
  // The part's header goes out before the file is opened, so a file that has vanished since it was
  // measured fails with the request already begun.
  HRESULT result = Send(request, FormatFilePartHeader(boundary, partName, file.GetFileNamePart(), contentType));
  if (FAILED(result)) return result;
  const std::unique_ptr<FILE, CFileCloser> opened(OpenFilePath(file, "rb"));
  if (!opened) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  result = SendFileBody(request, opened.get(), written);
  return SUCCEEDED(result) ? Send(request, std::string("\r\n")) : result;
}

HRESULT CFilePost::SendFileBody(HINTERNET request, FILE* file, long long* written) {
  std::vector<char> buffer(kCopyBufferBytes);
  for (;;) {
    const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    // fread gives 0 both at the end and on an error, and ferror tells them apart. A file of 25,000
    // bytes is read as 10,000, 10,000 and 5,000, then 0.
    if (read == 0) return std::ferror(file) ? HRESULT_FROM_WIN32(ERROR_READ_FAULT) : S_OK;
    if (const HRESULT result = Send(request, buffer.data(), read); FAILED(result)) return result;
    // The count is added and never reset here, so the caller starts it at zero; null means no
    // count is wanted.
    if (written) *written += static_cast<long long>(read);
  }
}

HRESULT CFilePost::QueryResponseHeaders(HINTERNET request) {
  DWORD length = 0;
  // Called without a buffer to learn the size: the expected outcome is ERROR_INSUFFICIENT_BUFFER
  // with the needed bytes in `length`.
  if (HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr)) return S_OK;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return LastFailure();
  std::vector<char> headers(length + 1);
  return HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length, nullptr) ? S_OK : LastFailure();
}

HRESULT CFilePost::ReadResponse(HINTERNET request) {
  // Success with zero bytes available is the end of the answer. The loop's own condition fails
  // only when the query itself fails, hence the failure returned after it.
  for (DWORD available = 0; InternetQueryDataAvailable(request, &available, 0, 0);) {
    if (available == 0) return S_OK;
    std::vector<char> bytes(available + 1);
    DWORD read = 0;
    if (!InternetReadFile(request, bytes.data(), available, &read)) return LastFailure();
    if (read == 0) return S_OK;
  }
  return LastFailure();
}
