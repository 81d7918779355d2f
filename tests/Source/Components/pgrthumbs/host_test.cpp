#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>

#include "tests/Source/Components/pgrthumbs/server_fixture.h"

namespace {

using namespace pgrthumbs_test;
using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct CRun {
  DWORD exitCode = 0;
  std::string errors;  // what the host wrote to its standard error
};

// Runs pgrthumbs-host with the arguments, as a desktop's thumbnailer service runs it.
CRun RunHost(const std::vector<std::string>& arguments) {
  const std::string errorFile = MakeTempFolder("host") + "/stderr.txt";
  std::vector<std::u16string> argv{U16(PGRTHUMBS_HOST)};
  for (const std::string& a : arguments) argv.push_back(U16(a));
  platform::CProcess host;
  // The host inherits standard error, sent to the file for as long as it takes to start it.
  const int file = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(file, STDERR_FILENO);
  const bool started = host.Start(argv);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(file);
  CRun run;
  EXPECT_TRUE(started) << PGRTHUMBS_HOST;
  if (!started) return run;
  EXPECT_EQ(host.Wait(INFINITE), WAIT_OBJECT_0);
  host.GetExitCode(&run.exitCode);
  run.errors = ReadFile(errorFile);
  return run;
}

class ThumbnailHost : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(FilesBelow(SystemTempFolder()), std::set<std::string>{}); }
  const std::string folder = MakeTempFolder("documents");
};

TEST_F(ThumbnailHost, TurnsADocumentIntoAPngOfTheSizeAskedFor) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(400, 300));
  const std::string output = folder + "/thumbnail.png";
  const CRun run = RunHost({"-s", "128", package, output});
  ASSERT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_EQ(run.errors, "");
  QImage thumbnail;
  ASSERT_TRUE(thumbnail.load(QString::fromStdString(output), "PNG"));
  EXPECT_EQ(thumbnail.size(), QSize(128, 128));
  EXPECT_EQ(DrawnRect(thumbnail), QRect(0, 16, 128, 96));
}

TEST_F(ThumbnailHost, AUsageErrorPrintsTheUsage) {
  const std::string package = MakeDocument(folder + "/doc.pagora", TwoColourPicture(40, 30));
  const std::string output = folder + "/thumbnail.png";
  const std::vector<std::string> wrong[] = {
      {},
      {package, output},
      {"-s", "128", package},
      {"-s", "0", package, output},
      {"-s", "4097", package, output},
      {"-s", "12x", package, output},
      {"--size", "128", package, output},
      {"-s", "128", package, output, "more"},
  };
  for (const auto& arguments : wrong) {
    const CRun run = RunHost(arguments);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.errors.rfind("Usage: pgrthumbs-host -s SIZE INPUT OUTPUT.png\n", 0), 0u) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

TEST_F(ThumbnailHost, AFailurePrintsItsResultAndWritesNothing) {
  const std::string output = WriteFile(folder + "/thumbnail.png", "the thumbnail of before");
  const std::string noPreview = MakePackage(folder + "/plain.pagora", {{"page0.svg", "<svg/>"}});
  const std::string whole = ReadFile(MakeDocument(folder + "/whole.pagora", TwoColourPicture(40, 30)));
  const std::string truncated = WriteFile(folder + "/cut.pagora", whole.substr(0, 100));
  const std::pair<std::string, std::string> failures[] = {
      {noPreview, "Unspecified error (0x80004005)"},
      {truncated, "Unspecified error (0x80004005)"},
      {folder + "/missing.pagora", "(0x80070057)"},
  };
  for (const auto& [input, result] : failures) {
    SCOPED_TRACE(input);
    const CRun run = RunHost({"-s", "96", input, output});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.errors.rfind("pgrthumbs-host: " + input + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(result), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(output), "the thumbnail of before");
  }
}

}  // namespace
