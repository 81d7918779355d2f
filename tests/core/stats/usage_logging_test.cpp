/*
 * Checks how consent to usage logging is obtained, how a log is named and begun, and how it is
 * uploaded. Hooks take the place of the prompt and the uploader: they return g_answer, count the
 * calls and record what they are handed, all in globals that the tests inspect. The answer and the
 * identifier live in the isolated registry stores, while CCollectorTest supplies the clock and the
 * log folder.
 */
#include "core/stats/usage_logging.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/files/zip_package.h"
#include "core/lang/program_file.h"
#include "core/settings/isolated_settings.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "tests/core/stats/stats_test_support.h"

namespace {

const QString kKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");

int g_prompts = 0;
// What the prompt returns: 1 agrees, 0 declines and 2 leaves the question open. The fixture does
// not reset it, so a test that reaches the prompt sets it first.
int g_answer = 0;
std::vector<std::string> g_uploads;
QByteArray g_uploadedLog;

class UsageLogging : public ::testing::Test, protected CCollectorTest {
 protected:
  UsageLogging() {
    g_prompts = 0;
    g_uploads.clear();
    g_uploadedLog.clear();
    SetUsageConsentPrompt([] {
      ++g_prompts;
      return g_answer;
    });
    SetUsageLogUploader([](const CFilePath& zip) {
      g_uploads.push_back(zip.FsPath());
      // The entry has to be read during the upload, because the ZIP file is gone once
      // UploadUsageLog returns.
      ReadZipEntry(zip, zip.GetTitle() + QStringLiteral(".log"), g_uploadedLog);
    });
  }
  ~UsageLogging() override {
    // The hooks outlive the fixture unless they are taken out here.
    SetUsageConsentPrompt(nullptr);
    SetUsageLogUploader(nullptr);
  }

  // Gives -5 when no answer is stored, which cannot be mistaken for the stored answers 0 and 1.
  int Answer() { return GetSettingInt(1, kKey, QStringLiteral("QueryLogUE"), -5); }
  // Null while no recording collector is in place.
  CPGStatCollector* Recording() { return dynamic_cast<CPGStatCollector*>(GetStatCollector()); }

  CIsolatedSettings m_settings;
};

TEST_F(UsageLogging, ConsentIsAskedOnlyWhenOfferedAndNotYetAnswered) {
  // Not offered: nobody is asked, whatever the user's answer.
  SetSettingInt(1, kKey, QStringLiteral("QueryLogUE"), 1);
  EXPECT_FALSE(QueryUsageLoggingConsent());
  DeleteSetting(1, kKey, QStringLiteral("QueryLogUE"));
  EXPECT_FALSE(QueryUsageLoggingConsent());
  EXPECT_EQ(g_prompts, 0);

  // The offer is a machine setting, whereas the answer belongs to the user.
  SetSettingInt(0, kKey, QStringLiteral("UELogging"), 1);
  g_answer = 2;  // no answer: asked again at the next start
  EXPECT_FALSE(QueryUsageLoggingConsent());
  EXPECT_EQ(Answer(), -5);
  g_answer = 1;
  EXPECT_TRUE(QueryUsageLoggingConsent());
  EXPECT_EQ(Answer(), 1);
  // The stored 1 answers for the user. The count of 2 below comes from the two earlier calls, with
  // the answers 2 and 1.
  EXPECT_TRUE(QueryUsageLoggingConsent());
  EXPECT_EQ(g_prompts, 2);

  // 7 is neither yes nor no, so the user is asked again and the new answer replaces it.
  SetSettingInt(1, kKey, QStringLiteral("QueryLogUE"), 7);
  g_answer = 0;
  EXPECT_FALSE(QueryUsageLoggingConsent());
  EXPECT_EQ(Answer(), 0);
  EXPECT_FALSE(QueryUsageLoggingConsent());
  EXPECT_EQ(g_prompts, 3);

  // With no prompt there is nobody to ask: the result is no, but nothing is stored, so the
  // question stays open.
  SetUsageConsentPrompt(nullptr);
  DeleteSetting(1, kKey, QStringLiteral("QueryLogUE"));
  EXPECT_FALSE(QueryUsageLoggingConsent());
  EXPECT_EQ(Answer(), -5);
}

TEST_F(UsageLogging, TheLogStartsWithTheMachineFacts) {
  Clock().SetUnixTimeMilliseconds(1'173'863'100'000);  // 14 March 2007, 9:05 UTC
  // The expected texts are built from the local time, so the test does not depend on the time zone
  // of the machine.
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string date =
      std::to_string(now.wMonth) + "/" + std::to_string(now.wDay) + "/" + std::to_string(now.wYear);
  // Numbers are not padded: five minutes past nine gives 9:5.
  const std::string time = std::to_string(now.wHour) + ":" + std::to_string(now.wMinute);
  EXPECT_EQ(FormatLogDate(), date);
  EXPECT_EQ(FormatLogTime(), time);

  StartUsageLogging(QStringLiteral("pg"));
  const std::string id = GetSettingString(1, kKey, QStringLiteral("UEGUID"), QString()).toStdString();
  // Four decimal numbers in a row, each with an optional minus sign and no separator between them.
  EXPECT_TRUE(std::regex_match(id, std::regex("(-?[0-9]+){4}"))) << id;
  ASSERT_NE(Recording(), nullptr);
  std::string name = id + ".pg.win." + date + "." + time;
  // A slash would split the file name into folders, so the separators of date and time are
  // expected as dots.
  std::replace(name.begin(), name.end(), '/', '.');
  std::replace(name.begin(), name.end(), ':', '.');
  EXPECT_EQ(Recording()->GetLogPath().FsPath(), Root() + "/" + name + ".log");

  const std::vector<std::string> lines = LogLines(Recording()->GetLogPath().FsPath());
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "2,123456,123456");
  EXPECT_EQ(lines[1], "2," + time + ",123456");
  EXPECT_EQ(lines[2], "2," + date + ",123456");
  EXPECT_EQ(lines[3], "18,KAVRA Pagora Interactive Viewer,123456");
  // The value differs between machines, so only its form is checked: six pairs of hexadecimal
  // digits joined by dashes.
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("17,0,([0-9A-F]{2}-){5}[0-9A-F]{2},123456"))) << lines[4];
  EXPECT_EQ(lines[5], "17,1," + id + ",123456");
  EXPECT_TRUE(std::regex_match(lines[6], std::regex("0,hres,[0-9]+,123456"))) << lines[6];
  EXPECT_TRUE(std::regex_match(lines[7], std::regex("0,vres,[0-9]+,123456"))) << lines[7];
  EXPECT_EQ(lines[8], "0,OS,2,10,0,123456");
  EXPECT_EQ(lines[9], "0,pg," + GetModuleVersionString().toStdString() + ",123456");

  // A later start keeps the identifier; the log name's separators all become dots.
  DeleteStatCollector();
  StartUsageLogging(QStringLiteral("a/b:c"));
  EXPECT_EQ(GetSettingString(1, kKey, QStringLiteral("UEGUID"), QString()).toStdString(), id);
  // The 11 characters after the identifier are ".a.b.c.win."; the date and time behind them are
  // not compared.
  EXPECT_EQ(Recording()->GetLogPath().GetTitle().toStdString().substr(0, id.size() + 11), id + ".a.b.c.win.");
}

// Sets the time zone for the scope, so that local times are known.
class CScopedTimeZone {
 public:
  explicit CScopedTimeZone(const char* zone) {
    // Copied at once, because the setenv call below may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed variable.
    tzset();
  }
  ~CScopedTimeZone() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_old;
  // Keeps an unset TZ apart from an empty one, which the C library treats differently.
  bool m_had = false;
};

TEST_F(UsageLogging, TheLogIsNamedAfterTheIdentifierAndTheLocalMoment) {
  const CScopedTimeZone utc("UTC0");
  // An identifier already stored is used as it is, so the whole log name can be foretold.
  SetSettingString(1, kKey, QStringLiteral("UEGUID"), QStringLiteral("123"));
  const struct {
    LONGLONG unixMs;
    const char* name;
  } cases[] = {
      {1'173'863'100'000, "123.pg.win.3.14.2007.9.5"},     // 14 March 2007, 9:05
      {1'199'145'540'000, "123.pg.win.12.31.2007.23.59"},  // 31 December 2007, 23:59
      {1'167'609'600'000, "123.pg.win.1.1.2007.0.0"},      // midnight: no leading zeros
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clock().SetUnixTimeMilliseconds(c.unixMs);
    StartUsageLogging(QStringLiteral("pg"));
    ASSERT_NE(Recording(), nullptr);
    EXPECT_EQ(Recording()->GetLogPath().FsPath(), Root() + "/" + c.name + ".log");
    // Ends this round's collector and deletes its log, so that the next start opens one under its
    // own name.
    DeleteStatCollector();
  }
}

TEST_F(UsageLogging, UploadZipsTheLogAndDiscardsIt) {
  StartUsageLogging(QStringLiteral("pg"));
  const std::string log = Recording()->GetLogPath().FsPath();
  // Read before the upload, which deletes the log.
  const std::string written = testing_support::ReadFile(log);
  UploadUsageLog();
  ASSERT_EQ(g_uploads.size(), 1u);
  // Cutting 4 characters removes ".log"; the ZIP file has the same name otherwise.
  EXPECT_EQ(g_uploads[0], log.substr(0, log.size() - 4) + ".zip");
  EXPECT_EQ(g_uploadedLog.toStdString(), written);
  EXPECT_FALSE(std::filesystem::exists(g_uploads[0]));
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(Recording(), nullptr);

  // Nothing is sent while logging is off.
  UploadUsageLog();
  EXPECT_EQ(g_uploads.size(), 1u);
}

TEST_F(UsageLogging, AtExitOnlyAnAgreedLogIsUploaded) {
  StartUsageLogging(QStringLiteral("pg"));
  // No answer is stored yet, so the log is neither sent nor discarded and recording goes on.
  UploadUsageLogAtExit();
  EXPECT_TRUE(g_uploads.empty());
  EXPECT_NE(Recording(), nullptr);
  SetSettingInt(1, kKey, QStringLiteral("QueryLogUE"), 1);
  UploadUsageLogAtExit();
  EXPECT_EQ(g_uploads.size(), 1u);
  EXPECT_EQ(Recording(), nullptr);
  // The consent still stands, but the first upload ended the recording, so there is nothing left
  // to send.
  UploadUsageLogAtExit();
  EXPECT_EQ(g_uploads.size(), 1u);
}

}  // namespace
