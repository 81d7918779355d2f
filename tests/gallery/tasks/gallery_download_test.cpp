// The gallery's file download against a web server of the test's own on 127.0.0.1: a body without
// a length written whole with 0 as the total, failing statuses that write nothing, the 407
// challenge answered (or declined) through a scripted credential provider, a cancel after the
// first block, redirects of the same scheme followed and one to another scheme refused.
#include "gallery/tasks/gallery_download.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <vector>

#include "core/files/file_system.h"
#include "gallery/tasks/gallery_proxy_credentials.h"
#include "platform/net/wininet.h"
#include "support/environment.h"
#include "support/local_http_server.h"

namespace {

using testing_support::CLocalHttpServer;

constexpr int kTimeLimitMs = 5000;

// Records every progress call; answers with `answer` from the given call on.
class CRecordingSink : public IGalleryDownloadProgressSink {
 public:
  HRESULT OnDownloadProgress(DWORD received, DWORD total, int kind, const QString& text) override {
    calls.push_back({received, total});
    EXPECT_EQ(kind, kGalleryDownloadProgressKind);
    EXPECT_EQ(text, QStringLiteral("Downloading data..."));
    return static_cast<int>(calls.size()) >= stopAt ? stopWith : S_OK;
  }
  struct CCall {
    DWORD received, total;
  };
  std::vector<CCall> calls;
  int stopAt = 1 << 30;
  HRESULT stopWith = S_OK;
};

// The user at the credential dialog, scripted: each answer is run in turn (it may change what the
// server says next); past the script the user declines.
class CScriptedProvider : public IGalleryProxyCredentialProvider {
 public:
  bool AskForProxyCredentials(const QString&, int status, QString& user, QString& password) override {
    statuses.push_back(status);
    if (asked >= script.size()) return false;
    return script[asked++](user, password);
  }
  std::vector<std::function<bool(QString&, QString&)>> script;
  size_t asked = 0;
  std::vector<int> statuses;
};

class GalleryDownloadTest : public ::testing::Test {
 protected:
  GalleryDownloadTest() : m_folder(QString::fromStdString(testing_support::MakeTempFolder("download"))) {
    credentials.SetProvider(&provider);
  }

  CFilePath Target() const { return CFilePath(m_folder + QStringLiteral("/file.bin")); }
  HRESULT Download(const QByteArray& path, IGalleryDownloadProgressSink* sink = nullptr) {
    return HttpDownloadFile(QString::fromUtf8(server.Address(path)), Target(), sink, &credentials);
  }
  QByteArray Written() const {
    QByteArray bytes;
    ReadWholeFile(Target(), bytes);
    return bytes;
  }
  static QByteArray Body(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(i * 13);
    return bytes;
  }

  platform::net::ScopedInternetTimeout m_limit{kTimeLimitMs};
  QString m_folder;
  CScriptedProvider provider;
  CGalleryProxyCredentials credentials;
  CLocalHttpServer server;
};

TEST_F(GalleryDownloadTest, BodiesAreWrittenWholeAndReportedInBlocks) {
  const QByteArray body = Body(2500);
  for (const bool withLength : {true, false}) {
    SCOPED_TRACE(withLength);
    if (withLength)
      server.Answer("/data.bin", 200, body);
    else
      server.AnswerWithoutLength("/data.bin", body);
    CRecordingSink sink;
    ASSERT_EQ(Download("/data.bin", &sink), S_OK);
    EXPECT_EQ(Written(), body);
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0].received, 1024u);
    EXPECT_EQ(sink.calls[1].received, 2048u);
    EXPECT_EQ(sink.calls[2].received, 2500u);
    for (const auto& call : sink.calls) EXPECT_EQ(call.total, withLength ? 2500u : 0u);
  }
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
}

TEST_F(GalleryDownloadTest, FailingAnswersWriteNothingAndKeepAnOldTarget) {
  server.Answer("/missing-page", 404, "<html>gone</html>");
  server.Answer("/error", 500, "oops");
  server.Answer("/unauthorised", 401, "who?");
  EXPECT_EQ(Download("/nothing-here"), E_FAIL);
  EXPECT_FALSE(FileExists(Target()));
  credentials.SetGalleryProxyDialogAllowed(false);
  for (const char* path : {"/missing-page", "/error", "/unauthorised"}) {
    SCOPED_TRACE(path);
    testing_support::WriteFile(Target().FsPath(), "old");
    EXPECT_EQ(Download(path), E_FAIL);
    EXPECT_EQ(Written(), "old");
  }
  EXPECT_TRUE(provider.statuses.empty());  // asking is switched off
  EXPECT_EQ(HttpDownloadFile(QString::fromUtf8(CLocalHttpServer::ClosedAddress("/x")), Target(), nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(HttpDownloadFile(QStringLiteral("file:///etc/passwd"), Target(), nullptr, nullptr), E_FAIL);
}

TEST_F(GalleryDownloadTest, AProxyChallengeIsRetriedWithTheEnteredCredentials) {
  server.Answer("/feed.xml", 407, "");
  // The first entry is refused again; after the second the server lets the request through.
  provider.script.push_back([](QString& user, QString& password) {
    user = QStringLiteral("first");
    password = QStringLiteral("wrong");
    return true;
  });
  provider.script.push_back([this](QString& user, QString& password) {
    user = QStringLiteral("teacher");
    password = QStringLiteral("s3cret");
    server.Answer("/feed.xml", 200, "<rss/>");
    return true;
  });
  ASSERT_EQ(Download("/feed.xml"), S_OK);
  EXPECT_EQ(Written(), "<rss/>");
  EXPECT_EQ(provider.statuses, (std::vector<int>{407, 407}));
  EXPECT_EQ(server.Requests().size(), 3u);
  QString user, password;
  credentials.GetGalleryProxyCredentials(user, password);
  EXPECT_EQ(user, QStringLiteral("teacher"));
  EXPECT_EQ(password, QStringLiteral("s3cret"));
  // Proxy credentials go to a proxy only, never to the server itself.
  for (const auto& request : server.Requests()) {
    EXPECT_TRUE(request.Header("Authorization").isNull());
    EXPECT_TRUE(request.Header("Proxy-Authorization").isNull());
  }
  credentials.ClearGalleryProxyCredentials();
  credentials.GetGalleryProxyCredentials(user, password);
  EXPECT_TRUE(user.isEmpty() && password.isEmpty());
}

TEST_F(GalleryDownloadTest, DecliningOrEndlessChallengesStop) {
  server.Answer("/feed.xml", 407, "");
  EXPECT_EQ(Download("/feed.xml"), E_ABORT);  // the user declined at once
  EXPECT_EQ(server.Requests().size(), 1u);
  for (int i = 0; i < 5; ++i)
    provider.script.push_back([](QString& user, QString&) {
      user = QStringLiteral("again");
      return true;
    });
  EXPECT_EQ(Download("/feed.xml"), E_FAIL);  // a server that never accepts is not asked forever
  EXPECT_EQ(provider.asked, 3u);
  EXPECT_FALSE(FileExists(Target()));
  EXPECT_EQ(HttpDownloadFile(QString::fromUtf8(server.Address("/feed.xml")), Target(), nullptr, nullptr), E_FAIL);
}

TEST_F(GalleryDownloadTest, ACancelAfterTheFirstBlockLeavesNoFile) {
  server.Answer("/package.zip", 200, Body(5000));
  CRecordingSink sink;
  sink.stopAt = 1;
  sink.stopWith = E_ABORT;
  EXPECT_EQ(Download("/package.zip", &sink), E_ABORT);
  EXPECT_EQ(sink.calls.size(), 1u);
  EXPECT_FALSE(FileExists(Target()));
  sink.calls.clear();
  sink.stopWith = static_cast<HRESULT>(0x80070001);  // any negative answer comes back unchanged
  EXPECT_EQ(Download("/package.zip", &sink), static_cast<HRESULT>(0x80070001));
}

TEST_F(GalleryDownloadTest, RedirectsAreFollowedOnlyWithinTheScheme) {
  server.Answer("/real.xml", 200, "catalogue");
  server.Redirect("/moved.xml", "/real.xml");
  ASSERT_EQ(Download("/moved.xml"), S_OK);
  EXPECT_EQ(Written(), "catalogue");

  server.Redirect("/to-https", "https://127.0.0.1:" + QByteArray::number(server.Port()) + "/real.xml");
  server.Redirect("/to-file", "file:///etc/passwd");
  server.Redirect("/loop", "/loop");
  for (const char* path : {"/to-https", "/to-file", "/loop"}) {
    SCOPED_TRACE(path);
    DeleteFileForced(Target());
    const size_t before = server.Requests().size();
    EXPECT_EQ(Download(path), E_FAIL);
    EXPECT_FALSE(FileExists(Target()));
    EXPECT_LE(server.Requests().size() - before, 6u);
  }
}

}  // namespace
