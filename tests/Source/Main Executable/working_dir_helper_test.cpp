/*
 * Tests a helper that remembers one folder for each key, matching keys without regard to case. The
 * fixture gives it an application profile before a key is added, because AddKey looks there for a
 * stored folder and otherwise uses the default it is passed. File dialogs then take their starting
 * folder from a key and hand the chosen one back, and SaveAll writes the folders to the profile.
 * Using a key that was not added returns false.
 */
#include "Source/Main Executable/working_dir_helper.h"

#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "support/environment.h"

namespace {

using namespace testing_support;

class WorkingDirHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.SetRegistryKey(QStringLiteral("Test Folders"));
    helper.SetProfile(&app);
    work = QString::fromStdString(MakeTempFolder("work"));
    defaults = QString::fromStdString(MakeTempFolder("defaults"));
  }
  // Declared before the helper, which is given its address, so that it is destroyed after it.
  CWinApp app{QStringLiteral("folders")};
  CWorkingDirHelper helper;
  QString work;
  QString defaults;
};

TEST_F(WorkingDirHelperTest, AStoredFolderThatExistsIsRestoredWithoutItsSeparator) {
  app.WriteProfileString(QStringLiteral("WorkingDirHelper"), QStringLiteral("Last Used VQK"), work + u'/');
  // This folder does not exist, so the key below falls back to its default.
  app.WriteProfileString(QStringLiteral("WorkingDirHelper"), QStringLiteral("Last Sound"), QStringLiteral("/gone/x"));
  ASSERT_TRUE(helper.AddKey(QStringLiteral("Last Used VQK"), defaults + u'/', false));
  ASSERT_TRUE(helper.AddKey(QStringLiteral("Last Sound"), defaults + u'/', false));
  EXPECT_EQ(helper.GetFolder(QStringLiteral("last used vqk")), work);
  EXPECT_EQ(helper.GetFolder(QStringLiteral("Last Sound")), defaults);
  // Twice: false, and the first folder stays.
  EXPECT_FALSE(helper.AddKey(QStringLiteral("LAST USED VQK"), defaults, true));
  EXPECT_EQ(helper.GetFolder(QStringLiteral("Last Used VQK")), work);
  EXPECT_EQ(helper.Entries().front().key, QStringLiteral("Last Sound"));  // added at the head
}

TEST_F(WorkingDirHelperTest, FileDialogsStartInTheFolderAndGiveItBack) {
  helper.AddKey(QStringLiteral("Last Used VQK"), work, true);
  CFileDialogFolders dialog{QString(), QStringLiteral("Untitled.pagora")};
  ASSERT_TRUE(helper.ApplyToFileDialog(QStringLiteral("Last Used VQK"), dialog));
  EXPECT_EQ(dialog.initialFolder, work);
  // The folder is put in front of the file name that was already in the buffer.
  EXPECT_EQ(dialog.fileBuffer, work + QStringLiteral("/Untitled.pagora"));

  // Only the folder part is kept: the path to b.pagora gives back the defaults folder.
  CFileDialogFolders chosen{QString(), defaults + QStringLiteral("/b.pagora")};
  ASSERT_TRUE(helper.StoreFromFileDialog(QStringLiteral("Last Used VQK"), chosen));
  EXPECT_EQ(helper.GetFolder(QStringLiteral("Last Used VQK")), defaults);

  CFileDialogFolders untouched{QStringLiteral("/x"), QStringLiteral("y")};
  EXPECT_FALSE(helper.ApplyToFileDialog(QStringLiteral("Unknown"), untouched));
  EXPECT_EQ(untouched.initialFolder, QStringLiteral("/x"));
  EXPECT_FALSE(helper.StoreFromFileDialog(QStringLiteral("Unknown"), chosen));
}

TEST_F(WorkingDirHelperTest, FoldersFromPathsAndSaving) {
  helper.AddKey(QStringLiteral("Last File Import"), work, true);
  // SetFolderFromPath refuses a folder that does not exist and keeps the old one, while
  // SetFolderFromFilePath below accepts the same path unchecked.
  EXPECT_FALSE(helper.SetFolderFromPath(QStringLiteral("Last File Import"), QStringLiteral("/gone/a.png")));
  EXPECT_EQ(helper.GetFolder(QStringLiteral("Last File Import")), work);
  EXPECT_TRUE(helper.SetFolderFromFilePath(QStringLiteral("Last File Import"), QStringLiteral("/gone/a.png")));
  EXPECT_EQ(helper.GetFolder(QStringLiteral("Last File Import")), QStringLiteral("/gone"));
  EXPECT_TRUE(helper.SetFolderFromPath(QStringLiteral("Last File Import"), defaults + QStringLiteral("/a.png")));
  EXPECT_FALSE(helper.SetFolderFromPath(QStringLiteral("Other"), defaults + QStringLiteral("/a.png")));
  ASSERT_TRUE(helper.SaveAll());
  EXPECT_EQ(app.GetProfileString(QStringLiteral("WorkingDirHelper"), QStringLiteral("Last File Import")), defaults);
}

}  // namespace
