// The Internet calls against a web server of the test's own: a body read in pieces to its end,
// the addresses and answers that fail the open (other schemes, reserved names, HTTP errors, a
// closed port, a server that never answers), a redirect, closed handles, and the wait that keeps
// painting and sockets going while posted messages wait for the caller.
#include "platform/net/wininet.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdlib>

#include "platform/ui/pump.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "support/local_http_server.h"
#include "support/ui_test.h"

namespace {

using testing_support::CLocalHttpServer;

// The reload flag asks for the server's own answer instead of a cached one, which matters to the
// tests that count requests.
constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI;

// Gives each test a web server and a session of its own. Requests are opened on that session, so
// they end with it at the latest.
class WinInetTest : public testing_support::UiTest {
 protected:
  void SetUp() override { session = InternetOpenW(u"Test Agent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }
  void TearDown() override {
    InternetCloseHandle(session);
    UiTest::TearDown();
  }
  HINTERNET Open(const QByteArray& address) {
    return InternetOpenUrlW(session, platform::WStr(QString::fromUtf8(address)), nullptr, 0, kFlags, 0);
  }
  // The whole body in pieces of at most `piece` bytes; "(failed)" when a read fails.
  static QByteArray ReadAll(HINTERNET request, DWORD piece) {
    QByteArray body;
    // The piece a caller asks for must not exceed this buffer, since it is passed on as the size
    // to read.
    char buffer[4096];
    DWORD read = 0;
    // A successful read of 0 bytes is the end of the body; a failed one returns a marker text, so
    // that a broken transfer cannot pass for a short body.
    for (;;) {
      if (!InternetReadFile(request, buffer, piece, &read)) return "(failed)";
      if (read == 0) return body;
      EXPECT_LE(read, piece);
      body.append(buffer, read);
    }
  }

  CLocalHttpServer server;
  HINTERNET session = nullptr;
};

// Sets the proxy variable of the environment for the scope. Only while no transfer runs: the
// transfers read the environment on their own threads.
class CScopedProxy {
 public:
  explicit CScopedProxy(const QByteArray& proxy) {
    // The old value is copied because setenv may invalidate the pointer getenv returned. The flag
    // tells a variable that was unset from one that was empty, and the destructor removes the
    // first and restores the second.
    if (const char* old = std::getenv("http_proxy")) m_old = old, m_had = true;
    setenv("http_proxy", proxy.constData(), 1);
  }
  ~CScopedProxy() {
    if (m_had)
      setenv("http_proxy", m_old.constData(), 1);
    else
      unsetenv("http_proxy");
  }

 private:
  QByteArray m_old;
  bool m_had = false;
};

TEST_F(WinInetTest, ABodyIsReadInPiecesToItsEnd) {
  // The explicit length keeps the zero byte, which would otherwise end the text. The 5000 bytes
  // need at least five reads of 1023: four full ones make 4092 and leave 908.
  const QByteArray body = QByteArray("ab\0cd", 5).repeated(1000);
  server.Answer("/file", 200, body);
  HINTERNET request = Open(server.Address("/file"));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(ReadAll(request, 1023), body);
  DWORD read = 7;
  char byte = 0;
  EXPECT_TRUE(InternetReadFile(request, &byte, 1, &read));  // the end stays the end
  EXPECT_EQ(read, 0u);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
  EXPECT_EQ(server.Requests()[0].userAgent, "Test Agent");
  EXPECT_TRUE(InternetCloseHandle(request));
  // The closed handle is passed in again on purpose: both closing it and reading from it must
  // fail.
  EXPECT_FALSE(InternetCloseHandle(request));
  EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

TEST_F(WinInetTest, WhatFailsTheOpen) {
  server.Answer("/error", 500, "<u><win versionId=\"3\"/></u>");
  server.Answer("/gone", 410, "");
  // The rows mix answers with an HTTP error, a port nobody listens on, and addresses refused for
  // their scheme, form or name. The reserved ending "invalid" must be recognised in capitals and
  // with a trailing dot too.
  const struct {
    QByteArray address;
    DWORD error;
  } cases[] = {
      {server.Address("/error"), ERROR_INTERNET_HTTP_STATUS},
      {server.Address("/gone"), ERROR_INTERNET_HTTP_STATUS},
      {server.Address("/missing"), ERROR_INTERNET_HTTP_STATUS},
      {CLocalHttpServer::ClosedAddress("/x"), ERROR_INTERNET_CANNOT_CONNECT},
      {"file:///etc/hostname", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"data:,hello", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http:///no-host", ERROR_INTERNET_INVALID_URL},
      {"http://updates.pagora.invalid/pgv.xml", ERROR_INTERNET_NAME_NOT_RESOLVED},
      {"https://INVALID./pgv.xml", ERROR_INTERNET_NAME_NOT_RESOLVED},
      {"not an address", ERROR_INTERNET_INVALID_URL},
      {"", ERROR_INTERNET_INVALID_URL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    // Clears the error of the row before. Neighbouring rows expect the same code, so a stale one
    // could pass for a new one.
    SetLastError(0);
    EXPECT_EQ(Open(c.address), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Only the server's three answers reached it.
  EXPECT_EQ(server.Requests().size(), 3u);
  // The address is well formed, so it is the null session that fails the call.
  EXPECT_EQ(InternetOpenUrlW(nullptr, u"http://127.0.0.1/", nullptr, 0, kFlags, 0), nullptr);
}

TEST_F(WinInetTest, AServerThatNeverAnswersRunsOutOfTime) {
  // Set before the open so that the limit applies to it; 150 ms keeps the wait for the silent
  // server short.
  platform::net::ScopedInternetTimeout limit(150);
  server.SetSilent(true);
  SetLastError(0);
  EXPECT_EQ(Open(server.Address("/slow")), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

TEST_F(WinInetTest, RedirectsAreFollowedOnlyToWebAddresses) {
  CLocalHttpServer target;
  target.Answer("/there", 200, "moved here");
  server.Redirect("/here", target.Address("/there"));
  server.Redirect("/local", "file:///etc/hostname");
  HINTERNET request = Open(server.Address("/here"));
  ASSERT_NE(request, nullptr);
  // Pieces of 3 split the 10 bytes into at least four reads, on the handle that was opened for the
  // first address.
  EXPECT_EQ(ReadAll(request, 3), "moved here");
  InternetCloseHandle(request);
  // A redirect cannot turn a web address into a local file.
  EXPECT_EQ(Open(server.Address("/local")), nullptr);
}

TEST_F(WinInetTest, RedirectsThatAreRefused) {
  // The targets go through the same checks as an address given directly, and two of them end in
  // the same errors as there. The loop leads back to itself and would never end without a limit on
  // hops.
  server.Redirect("/reserved", "http://updates.pagora.invalid/pgv.xml");
  server.Redirect("/loop", server.Address("/loop"));
  server.Redirect("/data", "data:,hello");
  const struct {
    QByteArray path;
    DWORD error;
  } cases[] = {
      {"/reserved", ERROR_INTERNET_NAME_NOT_RESOLVED},
      {"/loop", ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"/data", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    SetLastError(0);
    EXPECT_EQ(Open(server.Address(c.path)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The loop was given up after a bounded number of hops.
  EXPECT_LT(server.Requests().size(), 20u);
}

// The transfer runs ahead of a slow reader only so far, then waits for it and goes on.
TEST_F(WinInetTest, ALargeBodyReachesASlowReaderWhole) {
  QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
  // The bytes depend on their index, so the comparison covers content as well as length. The
  // product reaches about 24.9 thousand million, more than 32 bits hold, so the index needs a
  // 64-bit type.
  for (qsizetype i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) >> 3);
  server.Answer("/installer", 200, body);
  HINTERNET request = Open(server.Address("/installer"));
  ASSERT_NE(request, nullptr);
  char first = 0;
  DWORD read = 0;
  ASSERT_TRUE(InternetReadFile(request, &first, 1, &read));
  ASSERT_EQ(read, 1u);
  // Let the transfer fill what it holds for the reader.
  QElapsedTimer timer;
  // The condition passed to the wait never holds, so the loop keeps events running in steps of 20
  // ms until 200 ms have passed, with the reader taking nothing.
  timer.start();
  while (timer.elapsed() < 200) platform::ui::WaitWithEventsRunning([] { return false; }, 20);
  // The first byte was already taken by the single read above, so it is put back in front of the
  // rest.
  EXPECT_EQ(first + ReadAll(request, 4096), body);
  InternetCloseHandle(request);
}

TEST_F(WinInetTest, TheEnvironmentsProxyServesAllButLoopback) {
  // A client asks a proxy for the whole address, not just the path, so the answer is registered
  // under the full URL. The host need not exist, because the proxy alone is contacted.
  server.Answer("http://updates.example.test/pgv.xml", 200, "through the proxy");
  CLocalHttpServer direct;
  direct.Answer("/file", 200, "direct");
  {
    // The block ends after both requests are closed, so the variable changes only while no
    // transfer runs.
    CScopedProxy proxy(server.Address(""));
    HINTERNET request = Open("http://updates.example.test/pgv.xml");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(ReadAll(request, 100), "through the proxy");
    InternetCloseHandle(request);
    // This server is on the loopback address, so the request must go round the proxy. The counts
    // below confirm one request at each server.
    request = Open(direct.Address("/file"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(ReadAll(request, 100), "direct");
    InternetCloseHandle(request);
  }
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(direct.Requests().size(), 1u);

  // A direct session never asks the proxy.
  HINTERNET directSession = InternetOpenW(u"Test Agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  {
    CScopedProxy proxy(server.Address(""));
    // Without the proxy the host must be looked up directly, so the limit bounds how long that
    // failure can take.
    platform::net::ScopedInternetTimeout limit(500);
    HINTERNET request = InternetOpenUrlW(directSession, u"http://updates.example.test/pgv.xml", nullptr, 0, kFlags, 0);
    EXPECT_EQ(request, nullptr);
    InternetCloseHandle(request);
  }
  // Still the one request from the first half: the direct session sent the proxy nothing.
  EXPECT_EQ(server.Requests().size(), 1u);
  InternetCloseHandle(directSession);
}

// While the call waits, a message posted to a window waits too, and arrives afterwards.
TEST_F(WinInetTest, PostedMessagesWaitForTheCallersReturn) {
  testing_support::CRecordingWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  window.Watch({WM_USER + 7});
  server.Answer("/file", 200, "body");
  ::PostMessageW(window.GetSafeHwnd(), WM_USER + 7, 0, 0);
  HINTERNET request = Open(server.Address("/file"));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(ReadAll(request, 100), "body");
  // Both the open and the reads may have waited for the network, yet the message is still in the
  // queue. Only the explicit pump below delivers it.
  EXPECT_EQ(window.Count(WM_USER + 7), 0u);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(window.Count(WM_USER + 7), 1u);
  InternetCloseHandle(request);
  window.DestroyWindow();
}

TEST_F(WinInetTest, ClosingTheSessionClosesItsRequests) {
  server.Answer("/file", 200, "body");
  HINTERNET request = Open(server.Address("/file"));
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(InternetCloseHandle(session));
  // Keeps TearDown from passing on the handle that was just closed.
  session = nullptr;
  char byte = 0;
  DWORD read = 0;
  EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
  // The request was closed along with its session, so closing it again fails.
  EXPECT_FALSE(InternetCloseHandle(request));
}

}  // namespace

// ---- a request sent on a connection -------------------------------------------------------------

class WinInetSendTest : public WinInetTest {
 protected:
  // A POST of the path on the test server with the body announced as `announced` bytes.
  HINTERNET OpenPost(const char16_t* path, const char16_t* server = u"127.0.0.1") {
    // The parameter hides the fixture's server, hence "this". The port is the test server's,
    // whatever host is given.
    connection = InternetConnectW(session, server, this->server.Port(), u"", u"", INTERNET_SERVICE_HTTP, 0, 0);
    return connection ? HttpOpenRequestW(connection, u"POST", path, nullptr, nullptr, nullptr, kFlags, 0) : nullptr;
  }
  // The total is the length of the body that follows through Write, and it goes out as
  // Content-Length. The structure must carry its own size, and the fields left at zero mean that
  // no headers or first bytes are handed over here.
  static bool Announce(HINTERNET request, DWORD length) {
    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = length;
    return HttpSendRequestExW(request, &buffers, nullptr, 0, 0);
  }
  // Succeeds only when the call does and every byte was taken, so a partial write counts as a
  // failure.
  static bool Write(HINTERNET request, const QByteArray& bytes) {
    DWORD written = 0;
    return InternetWriteFile(request, bytes.constData(), static_cast<DWORD>(bytes.size()), &written) &&
           written == static_cast<DWORD>(bytes.size());
  }
  // The number flag asks for the status as a DWORD instead of text, so the length passed in is
  // that of the variable. A result of 0 means the query failed, as no HTTP status has that value.
  static DWORD Status(HINTERNET request) {
    DWORD status = 0, length = sizeof status;
    return HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ? status
                                                                                                               : 0;
  }
  HINTERNET connection = nullptr;
};

TEST_F(WinInetSendTest, ProxyCredentialsGoToTheProxyAlone) {
  server.Answer("http://updates.example.test/feed.xml", 200, "through the proxy");
  CScopedProxy proxy(server.Address(""));
  // The host name is reserved for tests, so an answer can come only through the proxy.
  connection = InternetConnectW(session, u"updates.example.test", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection, nullptr);
  // A length of 0 has the text measured to its terminator, as the expected header shows. The next
  // call gives 6 and so takes only the first six of eight characters.
  EXPECT_TRUE(InternetSetOptionW(connection, INTERNET_OPTION_PROXY_USERNAME, const_cast<char16_t*>(u"teacher"), 0));
  EXPECT_TRUE(InternetSetOptionW(connection, INTERNET_OPTION_PROXY_PASSWORD, const_cast<char16_t*>(u"s3cretXX"), 6));
  EXPECT_FALSE(InternetSetOptionW(connection, 2, nullptr, 0));
  // The credentials belong to a connection; the session handle does not take them.
  EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_PROXY_USERNAME, const_cast<char16_t*>(u"x"), 0));
  HINTERNET request = HttpOpenRequestW(connection, u"GET", u"/feed.xml", nullptr, nullptr, nullptr, kFlags, 0);
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(HttpSendRequestExW(request, nullptr, nullptr, 0, 0));
  ASSERT_TRUE(HttpEndRequestW(request, nullptr, 0, 0));
  EXPECT_EQ(Status(request), 200u);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Proxy-Authorization"), "Basic " + QByteArray("teacher:s3cret").toBase64());
  // Authorization would carry credentials to the web server itself; the ones set here are meant
  // for the proxy.
  EXPECT_TRUE(server.Requests()[0].Header("Authorization").isNull());
}

TEST_F(WinInetSendTest, ABodyGoesWithItsAnnouncedLengthAndAnyAnswerIsTaken) {
  server.Answer("/form", 500, "broken");
  HINTERNET request = OpenPost(u"/form");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(
      HttpAddRequestHeadersW(request, u"Content-Type: text/plain\r\n", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(Announce(request, 11));
  // These 6 bytes leave 5 of the announced 11. The next write brings 6 and is refused whole, so
  // the 5 of "world" still fit exactly.
  ASSERT_TRUE(Write(request, "hello "));
  // Beyond the announced length nothing is taken.
  EXPECT_FALSE(Write(request, "world!"));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  ASSERT_TRUE(Write(request, "world"));
  ASSERT_TRUE(HttpEndRequestW(request, nullptr, 0, 0));
  // An error status is an ordinary answer here, unlike with InternetOpenUrlW, which fails on it.
  EXPECT_EQ(Status(request), 500u);

  char16_t small[4];
  // Lengths are in bytes, so this is 8, not 4. The failed call below replaces it with the size
  // needed, which then sizes the string.
  DWORD length = sizeof small;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, small, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::u16string headers(length / 2, u'\0');
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length, nullptr));
  // On success the length no longer counts the terminator, so the string is cut to the text
  // itself.
  headers.resize(length / 2);
  EXPECT_TRUE(QString::fromStdU16String(headers).startsWith(u"HTTP/1.1 500 Answer\r\n"));
  EXPECT_TRUE(QString::fromStdU16String(headers).endsWith(u"\r\n\r\n"));

  DWORD available = 0;
  ASSERT_TRUE(InternetQueryDataAvailable(request, &available, 0, 0));
  EXPECT_GT(available, 0u);
  EXPECT_EQ(ReadAll(request, 4), "broken");

  ASSERT_EQ(server.Requests().size(), 1u);
  const CLocalHttpServer::CRequest& got = server.Requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/form");
  EXPECT_EQ(got.body, "hello world");
  EXPECT_EQ(got.Header("Content-Length"), "11");
  EXPECT_EQ(got.Header("Content-Type"), "text/plain");
  EXPECT_EQ(got.userAgent, "Test Agent");
  // The request must not gain headers that the caller never asked for.
  EXPECT_TRUE(got.Header("Expect").isNull());
  EXPECT_TRUE(got.Header("Cookie").isNull());
  EXPECT_TRUE(got.Header("Authorization").isNull());
  InternetCloseHandle(connection);
  // Closing the connection closed its request.
  EXPECT_FALSE(InternetCloseHandle(request));
}

TEST_F(WinInetSendTest, AShortBodyOrARedirectIsNotWhatItSeems) {
  server.Redirect("/moved", server.Address("/form"));
  HINTERNET request = OpenPost(u"/moved");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(Announce(request, 4));
  ASSERT_TRUE(Write(request, "abc"));
  // One byte short: nothing goes out.
  EXPECT_FALSE(HttpEndRequestW(request, nullptr, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_TRUE(server.Requests().empty());
  // The failed end left the request open, so the missing byte can still be written and the end
  // tried again.
  ASSERT_TRUE(Write(request, "d"));
  ASSERT_TRUE(HttpEndRequestW(request, nullptr, 0, 0));
  // The redirect is the answer: it is not followed.
  EXPECT_EQ(Status(request), 302u);
  // One request in all shows that the address in the redirect was never asked for.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/moved");
  InternetCloseHandle(connection);
}

TEST_F(WinInetSendTest, WhatFailsTheSend) {
  // Nothing listens on the port.
  connection = InternetConnectW(
      session, u"127.0.0.1",
      static_cast<INTERNET_PORT>(QByteArray(CLocalHttpServer::ClosedAddress("")).split(':').last().toUInt()), nullptr,
      nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, u"POST", u"/x", nullptr, nullptr, nullptr, kFlags, 0);
  ASSERT_NE(request, nullptr);
  // With no body announced there is nothing to write. This call succeeds although the port is
  // closed, and the failure to connect appears only at the end of the request.
  ASSERT_TRUE(Announce(request, 0));
  SetLastError(0);
  EXPECT_FALSE(HttpEndRequestW(request, nullptr, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  DWORD length = 0;
  // No answer arrived, so there is no status to ask for and the handle is in the wrong state.
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, nullptr, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  InternetCloseHandle(connection);

  EXPECT_EQ(InternetConnectW(session, u"", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  connection = InternetConnectW(session, u"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  // Refused when the request is created, before anything is sent: this method, a path without a
  // leading slash, and a parent that is a session instead of a connection.
  EXPECT_EQ(HttpOpenRequestW(connection, u"DELETE", u"/x", nullptr, nullptr, nullptr, kFlags, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestW(connection, u"POST", u"no-slash", nullptr, nullptr, nullptr, kFlags, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestW(session, u"POST", u"/x", nullptr, nullptr, nullptr, kFlags, 0), nullptr);
  InternetCloseHandle(connection);
}

TEST_F(WinInetTest, TheConnectionCheckOnlyConnects) {
  EXPECT_TRUE(
      InternetCheckConnectionW(platform::WStr(QString::fromUtf8(server.Address(""))), FLAG_ICC_FORCE_CONNECTION, 0));
  SetLastError(0);
  EXPECT_FALSE(InternetCheckConnectionW(platform::WStr(QString::fromUtf8(CLocalHttpServer::ClosedAddress(""))),
                                        FLAG_ICC_FORCE_CONNECTION, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  // Addresses that are not for the web are refused here with the same error as in an open.
  EXPECT_FALSE(InternetGoOnlineW(u"file:///etc/hostname", nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  // The successful check connected to the server but sent no request, so the server recorded none.
  EXPECT_TRUE(server.Requests().empty());
}
