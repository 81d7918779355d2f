/*
 * Checks how the running program's path is cut into folder, file name and base name, and how its
 * version is read. SetModuleFilePath changes the path for the whole process, so the fixture clears
 * it after each test; the first and last tests rely on seeing the test binary itself.
 */
#include <gtest/gtest.h>

#include "core/lang/program_file.h"
#include "core/lang/ui_language.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "tests/core/win/version_file.h"

namespace {

class ProgramFile : public ::testing::Test {
 protected:
  ~ProgramFile() override { SetModuleFilePath({}); }
};

TEST_F(ProgramFile, TheRunningProgramIsTheTestBinary) {
  const QString self = QString::fromStdString(testing_support::SelfPath());
  EXPECT_EQ(GetModuleFilePath(), self);
  EXPECT_EQ(GetModuleFolder(), self.left(self.lastIndexOf(u'/')));
  EXPECT_EQ(GetProgramFolder(), GetModuleFolder());
}

TEST_F(ProgramFile, FolderNameAndBaseNameOfThePath) {
  // Folder and name part at the last slash, base name and extension at the last dot. Without a
  // slash the folder is the whole path.
  const struct {
    const char* path;
    const char* folder;
    const char* name;
    const char* baseName;
  } cases[] = {
      {"/opt/Program Files/App/viewer.exe", "/opt/Program Files/App", "viewer.exe", "viewer"},
      {"/opt/app/Pagora", "/opt/app", "Pagora", "Pagora"},
      {"/opt/app.d/tool.tar.gz", "/opt/app.d", "tool.tar.gz", "tool.tar"},
      {"viewer.exe", "viewer.exe", "viewer.exe", "viewer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SetModuleFilePath(QString::fromUtf8(c.path));
    EXPECT_EQ(GetModuleFolder(), QString::fromUtf8(c.folder));
    EXPECT_EQ(GetModuleFileName(), QString::fromUtf8(c.name));
    EXPECT_EQ(GetModuleBaseName(), QString::fromUtf8(c.baseName));
  }
}

TEST_F(ProgramFile, VersionFromTheProgramsVersionBlock) {
  const std::string folder = testing_support::MakeTempFolder("program");
  SetModuleFilePath(QString::fromStdString(WriteVersionedFile(folder + "/viewer", 10, 0, 462, 0)));
  DWORD ms = 1, ls = 1;
  GetModuleFileVersion(ms, ls);
  // Each value holds two 16-bit numbers, the first in the high word: 462 is 0x1CE, so 462.0 is
  // 0x01CE0000.
  EXPECT_EQ(ms, 0x000A0000u);
  EXPECT_EQ(ls, 0x01CE0000u);
  EXPECT_EQ(GetModuleVersionString(), QStringLiteral("10.0.462.0"));

  SetModuleFilePath(QString::fromStdString(testing_support::WriteFile(folder + "/plain", "#!/bin/sh\n")));
  // A file without a version block sets both to 0 instead of leaving the earlier values.
  GetModuleFileVersion(ms, ls);
  EXPECT_EQ(ms, 0u);
  EXPECT_EQ(ls, 0u);
  EXPECT_EQ(GetModuleVersionString(), QStringLiteral("0.0.0.0"));
}

TEST_F(ProgramFile, TheBuiltProgramHasTheProjectVersion) {
  EXPECT_EQ(GetModuleVersionString(), QStringLiteral(PAGORA_TEST_PROJECT_VERSION));
}

}  // namespace
