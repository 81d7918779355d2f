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

constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI;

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
    char buffer[4096];
    DWORD read = 0;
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
  EXPECT_FALSE(InternetCloseHandle(request));
  EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

TEST_F(WinInetTest, WhatFailsTheOpen) {
  server.Answer("/error", 500, "<u><win versionId=\"3\"/></u>");
  server.Answer("/gone", 410, "");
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
    SetLastError(0);
    EXPECT_EQ(Open(c.address), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Only the server's three answers reached it.
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(InternetOpenUrlW(nullptr, u"http://127.0.0.1/", nullptr, 0, kFlags, 0), nullptr);
}

TEST_F(WinInetTest, AServerThatNeverAnswersRunsOutOfTime) {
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
  EXPECT_EQ(ReadAll(request, 3), "moved here");
  InternetCloseHandle(request);
  // A redirect cannot turn a web address into a local file.
  EXPECT_EQ(Open(server.Address("/local")), nullptr);
}

TEST_F(WinInetTest, RedirectsThatAreRefused) {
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
  timer.start();
  while (timer.elapsed() < 200) platform::ui::WaitWithEventsRunning([] { return false; }, 20);
  EXPECT_EQ(first + ReadAll(request, 4096), body);
  InternetCloseHandle(request);
}

TEST_F(WinInetTest, TheEnvironmentsProxyServesAllButLoopback) {
  server.Answer("http://updates.example.test/pgv.xml", 200, "through the proxy");
  CLocalHttpServer direct;
  direct.Answer("/file", 200, "direct");
  {
    CScopedProxy proxy(server.Address(""));
    HINTERNET request = Open("http://updates.example.test/pgv.xml");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(ReadAll(request, 100), "through the proxy");
    InternetCloseHandle(request);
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
    platform::net::ScopedInternetTimeout limit(500);
    HINTERNET request = InternetOpenUrlW(directSession, u"http://updates.example.test/pgv.xml", nullptr, 0, kFlags, 0);
    EXPECT_EQ(request, nullptr);
    InternetCloseHandle(request);
  }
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
  session = nullptr;
  char byte = 0;
  DWORD read = 0;
  EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
  EXPECT_FALSE(InternetCloseHandle(request));
}

}  // namespace
