// The Internet calls against a web server of the test's own: a body read in pieces to its end,
// the addresses and answers that fail the open (other schemes, reserved names, HTTP errors, a
// closed port, a server that never answers), a redirect, closed handles, and the wait that keeps
// painting and sockets going while posted messages wait for the caller.
#include "platform/net/wininet.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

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
