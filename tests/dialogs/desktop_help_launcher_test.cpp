// The help and tutorial pages by language, opened with the desktop's opener.
#include "dialogs/desktop_help_launcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/win/registry_values.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {
const QString kKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
// MAKELANGID puts the sublanguage above the low ten bits: 0x01 << 10 | 0x07 is 0x0407, or 1031.
constexpr LANGID kGerman = MAKELANGID(0x07, 0x01);  // de_DE, de

// Creates an empty file. The folders come first because QFile does not create missing directories
// when it opens a file.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Gives a test a temp folder to fill with pages and an existing registry key, in which the test
// records that folder for the launcher to find.
class HelpPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, platform::WStr(kKey), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              0);
    RegCloseKey(handle);
  }
  // Removes the key with its values, so a folder recorded by one test is not found by the next;
  // the test without a folder depends on this.
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, platform::WStr(kKey)); }
  QString Path(const char* relative) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(relative); }
  QTemporaryDir m_dir;
};

TEST_F(HelpPages, TheLanguagesPageIsPreferredAndTheFolderTakesOneSeparator) {
  // The folder as a Windows install wrote it, with trailing separators.
  RegSetStringValue(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("HelpFilePath"), m_dir.path() + QStringLiteral("\\\\"));
  // Pages are added from general to specific, with a new launcher asked after each language page:
  // the German result moves from Languages/de to Languages/de_DE while the older files stay in
  // place.
  Touch(Path("Help/HelpCenterSplash.htm"));
  Touch(Path("Languages/de/Help/HelpCenterSplash.htm"));
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).HelpPage(), Path("Languages/de/Help/HelpCenterSplash.htm"));
  Touch(Path("Languages/de_DE/Help/HelpCenterSplash.htm"));
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).HelpPage(), Path("Languages/de_DE/Help/HelpCenterSplash.htm"));
  // Language 0 gets the common page although both German pages exist by now.
  EXPECT_EQ(CDesktopHelpLauncher(0).HelpPage(), Path("Help/HelpCenterSplash.htm"));

  platform::ScopedShellRecorder shell;
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).OpenHelp(12, kHelpContextCommand), 1);
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, Path("Languages/de_DE/Help/HelpCenterSplash.htm"));
  // From here the recorder reports 2 as the opener's result, which OpenHelp must turn into 0.
  shell.SetAnswer(2);
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).OpenHelp(12, kHelpContextCommand), 0) << "the opener's failure";
}

TEST_F(HelpPages, NoFolderOrNoPageOpensNothing) {
  platform::ScopedShellRecorder shell;
  // Unset folders are refused rather than joined from the root.
  EXPECT_TRUE(CDesktopHelpLauncher(kGerman).HelpPage().isEmpty());
  // No registry value has been written yet, so there is no folder to look in.
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).OpenTutorial(0, 0), 0);
  // The board folder stands in for the help folder; without any page, nothing opens.
  RegSetStringValue(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Board Directory"), m_dir.path());
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).OpenHelp(1, kHelpContextCommand), 0);
  EXPECT_TRUE(shell.Requests().empty());
  // Neither page has a language folder, so the German launcher has to fall back to the common
  // ones, both found below the board folder.
  Touch(Path("Pagora Tutorial/Pagora-Tutorial.htm"));
  Touch(Path("Help/HelpCenterSplash.htm"));
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).TutorialPage(), Path("Pagora Tutorial/Pagora-Tutorial.htm"));
  EXPECT_EQ(CDesktopHelpLauncher(kGerman).HelpPage(), Path("Help/HelpCenterSplash.htm"));
}

}  // namespace
