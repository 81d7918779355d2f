// The legacy converter run as a program of its own: its exit code and its output decide, and file
// names reach it as arguments, never as shell text.
#include "document/legacy_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A stand-in converter: notes its source argument beside itself, then runs the body.
std::string StandIn(const std::string& folder, const std::string& body) {
  const std::string path = WriteFile(
      folder + "/converter", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/source.txt\"\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

TEST(LegacyImport, TheConverterSucceedsOnlyWithExitCodeZeroAndItsOutput) {
  struct Case {
    const char* what;
    std::string body;
    ConverterResult expected;
    int exitCode;
  };
  const Case cases[] = {
      {"converted", "printf PK > \"$2\"", ConverterResult::Converted, 0},
      {"a failure code, output or not", "printf PK > \"$2\"; exit 3", ConverterResult::Failed, 3},
      {"success without output", "exit 0", ConverterResult::Failed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = MakeTempFolder("conv");
    // A name a shell would split and run: it arrives as one argument.
    const std::string source = WriteFile(folder + "/lesson; touch pwned.vqe", "legacy");
    const std::string destination = folder + "/out.pagora";
    int exitCode = -1;
    EXPECT_EQ(RunLegacyConverter(CFilePath(QString::fromStdString(StandIn(folder, c.body))),
                                 CFilePath(QString::fromStdString(source)),
                                 CFilePath(QString::fromStdString(destination)), &exitCode),
              c.expected);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(ReadFile(folder + "/source.txt"), source);
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned.vqe"));
  }
  EXPECT_EQ(RunLegacyConverter(CFilePath(u"/nonexistent/PGRFileConverter"), CFilePath(u"/tmp/a.vqe"),
                               CFilePath(u"/tmp/b.pagora")),
            ConverterResult::NotFound);
}

}  // namespace
