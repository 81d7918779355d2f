// What RegisterCompanionServices lends the usage log: the consent question through the real
// dialog (answered by the test script) for each state of the two settings, and the upload of a
// finished log to the service the key store names, with the password setting and its default.
#include "services/interfaces/companion_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/stats/usage_logging.h"
#include "platform/net/wininet.h"
#include "platform/ui/script.h"
#include "support/local_http_server.h"
#include "support/ui_test.h"
#include "tests/core/settings/isolated_settings.h"
#include "tests/core/stats/stats_test_support.h"

namespace {

using testing_support::CLocalHttpServer;

const QString kKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
constexpr int kMissing = -5;

class CompanionServicesTest : public testing_support::UiTest, protected CCollectorTest {
 protected:
  CompanionServicesTest() { RegisterCompanionServices(); }
  ~CompanionServicesTest() override {
    SetUsageConsentPrompt(nullptr);
    SetUsageLogUploader(nullptr);
  }
  static void Set(int scope, const QString& name, int value) {
    if (value == kMissing)
      DeleteSetting(scope, kKey, name);
    else
      SetSettingInt(scope, kKey, name, value);
  }

  CIsolatedSettings m_settings;
};

TEST_F(CompanionServicesTest, TheConsentQuestionFollowsTheSettingsAndTheAnswer) {
  // The dialog's answers: 1 take part, 0 do not, 2 cancelled or closed, -1 OK with no choice.
  const struct {
    int offered, before;
    INT_PTR dialog;  // the answer given, when the dialog is shown
    bool shown, consent;
    int after;
  } cases[] = {
      {kMissing, 1, 1, false, false, 1},
      {0, kMissing, 1, false, false, kMissing},
      {1, 1, 0, false, true, 1},
      {1, 0, 1, false, false, 0},
      {1, kMissing, 1, true, true, 1},
      {1, kMissing, 0, true, false, 0},
      {1, kMissing, 2, true, false, kMissing},
      {1, 7, -1, true, false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offered " << c.offered << ", answer " << c.before << ", dialog " << c.dialog);
    Set(0, QStringLiteral("UELogging"), c.offered);
    Set(1, QStringLiteral("QueryLogUE"), c.before);
    platform::ui::CUiScript script;
    script.Dialog(c.dialog);
    EXPECT_EQ(QueryUsageLoggingConsent(), c.consent);
    EXPECT_EQ(script.Requests().size(), c.shown ? 1u : 0u);
    EXPECT_EQ(GetSettingInt(1, kKey, QStringLiteral("QueryLogUE"), kMissing), c.after);
  }
}

TEST_F(CompanionServicesTest, AFinishedLogGoesToTheConfiguredServiceOnce) {
  platform::net::ScopedInternetTimeout limit(5000);
  CLocalHttpServer server;
  server.Answer("/products/submitfile.aspx", 200, "");

  // No service configured: the log is discarded unsent.
  StartUsageLogging(QStringLiteral("pg"));
  std::string log = dynamic_cast<CPGStatCollector*>(GetStatCollector())->GetLogPath().FsPath();
  UploadUsageLog();
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(std::filesystem::exists(log));

  SetSettingString(0, kKey, QStringLiteral("UEUploadServer"), QString::fromUtf8(server.Address("")));
  for (const QString& password : {QString(), QStringLiteral("s3cret")}) {
    if (!password.isEmpty()) SetSettingString(0, kKey, QStringLiteral("UEUploadPassword"), password);
    StartUsageLogging(QStringLiteral("pg"));
    const CFilePath path = dynamic_cast<CPGStatCollector*>(GetStatCollector())->GetLogPath();
    UploadUsageLog();
    EXPECT_FALSE(std::filesystem::exists(path.FsPath()));
    ASSERT_FALSE(server.Requests().empty());
    const QByteArray body = server.Requests().back().body;
    const QByteArray expected = password.isEmpty() ? "K7V3Q8X2P" : "s3cret";
    EXPECT_TRUE(body.contains("name=\"password\"\r\n\r\n" + expected + "\r\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("filename=\"" + path.GetTitle().toUtf8() + ".zip\"\r\n")) << body.toStdString();
    EXPECT_FALSE(body.contains(QByteArray::fromStdString(Root())));
  }
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
