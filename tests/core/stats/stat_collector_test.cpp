/*
 * Checks the lines a stat collector writes, how values are quoted, and when the log file comes and
 * goes. CCollectorTest supplies a temporary folder and a clock that stands at 123456 until told to
 * move, so the tick closing an event line is known in advance. Tests install a recording collector
 * with Install, log through GetStatCollector and read the file back with Lines. Without an
 * installation GetStatCollector yields a silent collector.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/stats/stat_collector.h"
#include "tests/core/stats/stats_test_support.h"

namespace {

class StatCollector : public ::testing::Test, protected CCollectorTest {
 protected:
  // Has to run before GetStatCollector is first called in a test: a silent collector already in
  // place would stay, and the cast would give null.
  CPGStatCollector& Install(const QString& name = QStringLiteral("usage")) {
    InstallStatCollector(true, name);
    return *dynamic_cast<CPGStatCollector*>(GetStatCollector());
  }
  std::vector<std::string> Lines() {
    return LogLines(dynamic_cast<CPGStatCollector*>(GetStatCollector())->GetLogPath().FsPath());
  }
};

TEST_F(StatCollector, EventLinesFollowTheirLetters) {
  CPGStatCollector& collector = Install();
  EXPECT_EQ(collector.GetLogPath().FsPath(), Root() + "/usage.log");
  EXPECT_EQ(collector.GetStartTick(), 123456u);
  IStatCollector* log = GetStatCollector();
  // A line is the event number, the values their letters ask for, then the tick: 14,Drop,3,123456.
  log->Log(14, "si", "Drop", 3);
  log->Log(11, "s", "pcf");
  // The lines that follow carry 123456 + 44 = 123500.
  Clock().Advance(44);
  log->Log(0, "sb", "Board Attached", true);
  log->Log(1, "si", "Lang", LANGID{0x040C});
  log->Log(13, "i", -7);
  log->Log(5, "sxi", "Accelerator", 32771);          // x takes no value
  log->Log(8, "s", "Added Url", "not lettered");     // values beyond the letters are not written
  log->Log(3, "si", "Drop Down Menu Selected");     // letters beyond the values write empty values
  // The file holds single bytes as in Windows code page 1252: E9 for the accented e, 80 for the
  // euro sign, and a question mark for the character that has no place there.
  log->Log(9, "su", "Name", u"Caf\u00e9 \u20ac \u4e2d");
  log->Log(9, "s", static_cast<const char*>(nullptr));
  log->Log(9, "u", static_cast<const char16_t*>(nullptr));
  // The letter decides on the form, so a text given for "i" leaves an empty field.
  log->Log(12, "i", "text for a number");
  log->Log(7, "", 1, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "14,Drop,3,123456",
                         "11,pcf,123456",
                         "0,Board Attached,1,123500",
                         "1,Lang,1036,123500",
                         "13,-7,123500",
                         "5,Accelerator,32771,123500",
                         "8,Added Url,123500",
                         "3,Drop Down Menu Selected,,123500",
                         "9,Name,Caf\xE9 \x80 ?,123500",
                         "9,,123500",
                         "9,,123500",
                         "12,,123500",
                         "7,123500",
                     }));
}

TEST_F(StatCollector, ValuesThatWouldBreakTheLineAreQuoted) {
  Install();
  IStatCollector* log = GetStatCollector();
  // Inner quotes are doubled and the line break is written as the characters \r\n, so the entry
  // stays on one line.
  log->Log(9, "su", "Name", QStringLiteral("Arial, \"Bold\"\r\nNext"));
  // Backslashes alone do not call for quotes and are not doubled.
  log->Log(14, "ss", "Rename", "C:\\Gallery\\My Item");
  // The comma calls for quotes, and inside them the backslash is doubled, which keeps this typed
  // \n apart from an escaped line break.
  log->Log(14, "ss", "Rename", "a,b\\n");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "9,Name,\"Arial, \"\"Bold\"\"\\r\\nNext\",123456",
                         "14,Rename,C:\\Gallery\\My Item,123456",
                         "14,Rename,\"a,b\\\\n\",123456",
                     }));
}

TEST_F(StatCollector, EndSessionWritesTheLastLineAndClosesTheLog) {
  CPGStatCollector& collector = Install();
  Clock().SetTicks(200000);
  collector.EndSession();
  // Comes after the end of the session, so it leaves no line behind.
  collector.Log(2, "i", 5);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"2,200000,200000"}));
}

TEST_F(StatCollector, TheSilentCollectorStaysUntilDeleted) {
  IStatCollector* first = GetStatCollector();
  EXPECT_NE(dynamic_cast<CMockStatCollector*>(first), nullptr);
  InstallStatCollector(true, QStringLiteral("usage"));
  EXPECT_EQ(GetStatCollector(), first);
  first->Log(1, "s", "dropped");
  first->SetSysCommand(61536);
  EXPECT_EQ(first->GetSysCommand(), 0);
  EXPECT_EQ(first->GetStartTick(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Root() + "/usage.log"));

  // Only now can another collector be installed; with false that one is silent as well.
  DeleteStatCollector();
  InstallStatCollector(false, QStringLiteral("usage"));
  EXPECT_NE(dynamic_cast<CMockStatCollector*>(GetStatCollector()), nullptr);
}

TEST_F(StatCollector, LogsAreNumberedAndDeletedWithTheirCollector) {
  CPGStatCollector& installed = Install();
  installed.SetSysCommand(61536);
  EXPECT_EQ(installed.GetSysCommand(), 61536);
  {
    CPGStatCollector second(QStringLiteral("usage"));
    // The installed collector holds usage.log, so the second one gets a number in its name.
    EXPECT_EQ(second.GetLogPath().FsPath(), Root() + "/usage(1).log");
    // The text is written as it is, without event number or tick.
    second.WriteLine("direct");
    EXPECT_EQ(LogLines(Root() + "/usage(1).log"), (std::vector<std::string>{"direct"}));
  }
  EXPECT_FALSE(std::filesystem::exists(Root() + "/usage(1).log"));
  DeleteStatCollector();
  EXPECT_FALSE(std::filesystem::exists(Root() + "/usage.log"));
}

TEST_F(StatCollector, ALogThatCannotBeCreatedTakesNothing) {
  // The folder does not exist and is not created: the collector can still be called, but nothing
  // reaches the disk.
  SetTempRootFolder(CFolderPath(QString::fromStdString(Root() + "/missing")));
  CPGStatCollector& collector = Install();
  collector.Log(14, "si", "Drop", 3);
  collector.EndSession();
  EXPECT_FALSE(std::filesystem::exists(Root() + "/missing"));
}

}  // namespace
