// The external converters: chosen by extension, run from an argument vector, judged by their
// output, their messages once per operation, and the progress of sound and video conversions
// ended by the process's state, cancelled with its partial output.
#include "exchange/file_convert.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <thread>

#include "core/files/path.h"
#include "exchange/convert_files.h"
#include "platform/ui/dialog.h"
#include "tests/support/environment.h"

namespace {

// A shell script standing in for a converter program.
QString Script(const std::string& folder, const std::string& name, const std::string& body) {
  const std::string path = testing_support::WriteFile(folder + "/" + name, "#!/bin/sh\n" + body + "\n");
  // The owner's execute right is what lets the script be started directly as a program; a newly
  // written file does not have it.
  QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return QString::fromStdString(path);
}

// Takes the place of the message boxes and the progress window. It keeps each message as text for
// comparison and drives a conversion's progress itself, with a loop instead of a window's timer.
class CUi final : public IConverterUi {
 public:
  void ShowError(const QString& caption, const QString& text, bool) override {
    // Caption and text are joined by a colon, so the expected messages in the tests begin with the
    // caption.
    errors.push_back(caption + ": " + text);
  }
  void ShowWarning(const QString& text) override { warnings.push_back(text); }
  int RunProgress(CConvertFiles& progress) override {
    ++runs;
    titles.push_back(progress.Title() + " / " + progress.Text());
    // Started before the first look at the cancel flag, so a cancelled run is one that had already
    // begun.
    progress.Start();
    for (int tick = 0; tick < 1000; ++tick) {
      if (cancel) return progress.Cancel();
      // Zero means that the process is still running; any other value ends the loop and becomes
      // the result of the progress. With 1000 ticks of 10 ms the wait is limited to about ten
      // seconds.
      if (const int result = progress.OnTimer()) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;  // never ended: the test fails on it
  }
  std::vector<QString> errors, warnings, titles;
  int runs = 0;
  bool cancel = false;
};

struct CFolder {
  CFolder() : path(testing_support::MakeTempFolder("convert")) {}
  // Builds the path without creating the file; a test that needs an input on disk writes it
  // itself.
  CFilePath File(const std::string& name) const { return CFilePath(QString::fromStdString(path + "/" + name)); }
  std::string path;
};

TEST(FileConvertTest, LegacyFilesAreConvertedFromAnArgumentVector) {
  CFolder folder;
  CUi ui;
  CConverterPaths paths;
  // The script writes its first argument, the input path, into the file named by its second. The
  // output thus shows exactly what arrived as an argument.
  paths.legacy = Script(folder.path, "converter", "printf '%s' \"$1\" > \"$2\"");
  CFileConvert convert(&ui, paths);
  // A name that a shell would take for commands is only a name here.
  const CFilePath input = folder.File("lesson\"; touch pwned; \".vqk");
  testing_support::WriteFile(input.ToString().toStdString(), "legacy");
  const CFilePath output = folder.File("lesson $(touch pwned).pagora");
  ASSERT_EQ(convert.ConvertFile(input, output), S_OK);
  // The whole path with its quotes and semicolons comes back as one argument; splitting or
  // expanding it would have changed this text.
  EXPECT_EQ(testing_support::ReadFile(output.ToString().toStdString()), input.ToString().toStdString());
  // A relative touch would land in the working directory of whatever ran it, so both the test's
  // folder and the current one are looked at.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path + "/pwned")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
  EXPECT_TRUE(ui.errors.empty());
}

// Each case converts twice with the same object: both calls have to fail, but the message comes
// once, except for presentations, where it is repeated.
TEST(FileConvertTest, EachConverterIsReportedOncePerOperation) {
  CFolder folder;
  const struct {
    const char* why;
    const char* input;
    const char* output;
    bool installed;
    const char* message;
  } cases[] = {
      {"legacy missing", "a.vqk", "a.pagora", false,
       "KAVRA Pagora Interactive Viewer: Pagora was unable to convert some files.  The Legacy Pagora File Converter "
       "is missing from the Pagora install folder."},
      {"legacy without output", "a.vqi", "a.galleryitem", true,
       "KAVRA Pagora Interactive Viewer: Pagora was unable to convert some files.  The Legacy Pagora File Converter "
       "failed."},
      {"board files missing", "a.flp", "a.pagora", false,
       "KAVRA Pagora Interactive Viewer: Pagora was unable to convert some files.  The Boardmere File Converter is "
       "missing from the Pagora install folder."},
      {"presentations", "a.ppt", "a.pagora", true,
       "Import: You must install PowerPoint software before you can import this format."},
      {"sound missing", "a.wav", "a.mp3", false,
       "KAVRA Pagora Interactive Viewer: Pagora was unable to convert some files.  The Sound File Converter is "
       "missing from the Pagora install folder."},
  };
  for (const auto& c : cases) {
    CUi ui;
    CConverterPaths paths;
    if (c.installed) {
      // This script ends with success and writes nothing, so the failure expected of the installed
      // cases rests on the absent output and not on the exit code.
      paths.legacy = paths.powerPoint = Script(folder.path, "silent", "exit 0");
    }
    // Which messages were already shown is remembered per object, so each case needs a new one.
    CFileConvert convert(&ui, paths);
    EXPECT_EQ(convert.ConvertFile(folder.File(c.input), folder.File(c.output)), E_FAIL) << c.why;
    EXPECT_EQ(convert.ConvertFile(folder.File(c.input), folder.File(c.output)), E_FAIL) << c.why;
    // The choice hangs on the label text: renaming that case in the table would also change the
    // number of messages expected.
    const bool everyTime = std::string(c.why) == "presentations";
    ASSERT_EQ(ui.errors.size(), everyTime ? 2u : 1u) << c.why;
    EXPECT_EQ(ui.errors[0], QString::fromUtf8(c.message)) << c.why;
  }
  CUi ui;
  CFileConvert convert(&ui, {});
  // No converter is responsible for this pair of extensions. The call fails without a message,
  // which leaves the caller to decide what to say.
  EXPECT_EQ(convert.ConvertFile(folder.File("a.txt"), folder.File("a.doc")), E_FAIL);
  EXPECT_TRUE(ui.errors.empty());
  convert.ShowUnsupportedMediaMessage();
  ASSERT_EQ(ui.warnings.size(), 1u);
  EXPECT_TRUE(ui.warnings[0].startsWith("Some of the media files you tried to import are not supported"));
}

// An S_OK needs both a non-empty output and a successful exit: the second case exits normally with
// an empty file, and the third writes good content but ends with a nonzero code.
TEST(FileConvertTest, SoundProgressEndsWithTheProcessWhateverItsExitCode) {
  CFolder folder;
  const struct {
    const char* why;
    const char* body;
    HRESULT result;
    size_t errors;
  } cases[] = {
      {"converted", "printf mp3 > \"$2\"", S_OK, 0},
      {"an empty output", ": > \"$2\"", E_FAIL, 1},
      {"ends with 259", "printf mp3 > \"$2\"; exit 259", E_FAIL, 1},
  };
  for (const auto& c : cases) {
    CUi ui;
    CConverterPaths paths;
    paths.sound = Script(folder.path, "sound", c.body);
    CFileConvert convert(&ui, paths);
    const CFilePath input = folder.File("song.wav");
    testing_support::WriteFile(input.ToString().toStdString(), "RIFF");
    EXPECT_EQ(convert.ConvertFile(input, folder.File("song.mp3")), c.result) << c.why;
    EXPECT_EQ(ui.runs, 1) << c.why;
    EXPECT_EQ(ui.errors.size(), c.errors) << c.why;
    ASSERT_EQ(ui.titles.size(), 1u);
    // The progress text names the input by its file name, without the folder.
    EXPECT_EQ(ui.titles[0], "Converting Added Sound / Converting song.wav");
    // The cases share one folder and one output name, so a leftover file could otherwise pass for
    // the next case's result.
    QFile::remove(folder.File("song.mp3"));
  }
}

TEST(FileConvertTest, CancellingDeletesThePartialOutputAndSkipsTheRest) {
  CFolder folder;
  CUi ui;
  ui.cancel = true;
  CConverterPaths paths;
  // With exec the sleep replaces the shell, so ending the process leaves no child behind. Its 30
  // seconds outlast the progress loop, so the conversion cannot end by itself first.
  paths.video = Script(folder.path, "video", "printf partial > \"$2\"; exec sleep 30");
  paths.legacy = Script(folder.path, "legacy", "printf x > \"$2\"");
  CFileConvert convert(&ui, paths);
  const CFilePath input = folder.File("clip.avi");
  testing_support::WriteFile(input.ToString().toStdString(), "AVI");
  EXPECT_EQ(convert.ConvertFile(input, folder.File("clip.flv")), E_FAIL);
  EXPECT_FALSE(QFile::exists(folder.File("clip.flv")));
  // The legacy script would have written its output, so this failure comes from the earlier
  // cancelling, which holds for the rest of the operation.
  EXPECT_EQ(convert.ConvertFile(folder.File("b.vqk"), folder.File("b.pagora")), E_FAIL);
  EXPECT_EQ(ui.runs, 1);
  // Cancelling is the user's choice and not a fault, so neither the stopped file nor the skipped
  // one brings up a message.
  EXPECT_TRUE(ui.errors.empty());
}

}  // namespace
