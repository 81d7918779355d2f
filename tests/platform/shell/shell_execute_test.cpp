// ShellExecuteW: its result codes, what it hands the opener, and a program really started.
#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <thread>

#include "platform/shell/desktop_helpers.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using platform::ScopedShellRecorder;
using platform::ShellRequest;
using platform::WStr;
using testing_support::MakeTempFolder;
using testing_support::WriteFile;

// A null verb goes in as a null pointer while an empty one would go in as an empty string;
// parameters and folder become null pointers whenever they are empty. The returned handle is
// really a number: a result code, with 42 for success in these cases.
INT_PTR Open(const QString& file, const QString& verb = QStringLiteral("open"), const QString& folder = {},
             const QString& parameters = {}) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb.isNull() ? nullptr : WStr(verb), WStr(file),
                                                 parameters.isEmpty() ? nullptr : WStr(parameters),
                                                 folder.isEmpty() ? nullptr : WStr(folder), 1));
}

TEST(ShellExecute, AnswersTheWin32CodesAndHandsOnlyKnownTargetsToTheOpener) {
  const QString dir = QString::fromStdString(MakeTempFolder("shell"));
  WriteFile(dir.toStdString() + "/notes.txt", "x");
  struct Case {
    QString file, verb, folder;
    INT_PTR code;
    // Left at its default in the rows that fail, where it is not compared.
    ShellRequest::Kind kind;
    QString target;  // what the opener receives; empty: nothing reaches it
  };
  const Case cases[] = {
      {"http://example.org/a?b=1", "open", {}, 42, ShellRequest::kOpenAddress, "http://example.org/a?b=1"},
      {"HTTPS://example.org", {}, {}, 42, ShellRequest::kOpenAddress, "HTTPS://example.org"},
      {"mailto:someone@example.org", "Open", {}, 42, ShellRequest::kOpenAddress, "mailto:someone@example.org"},
      {dir + "/notes.txt", "open", {}, 42, ShellRequest::kOpenPath, dir + "/notes.txt"},
      {"notes.txt", "open", dir, 42, ShellRequest::kOpenPath, dir + "/notes.txt"},
      {"file://" + dir + "/notes.txt", "open", {}, 42, ShellRequest::kOpenPath, dir + "/notes.txt"},
      {dir, "open", {}, 42, ShellRequest::kOpenPath, dir},
      // Relative names become absolute, so a name can never be read as an option of the opener.
      {"-notes.txt", "open", dir, SE_ERR_FNF, {}, {}},
      {dir + "/missing.txt", "open", {}, SE_ERR_FNF, {}, {}},
      {dir + "/no-folder/missing.txt", "open", {}, SE_ERR_PNF, {}, {}},
      {"", "open", {}, SE_ERR_FNF, {}, {}},
      {dir + "/notes.txt", "print", {}, SE_ERR_NOASSOC, {}, {}},
      {"javascript:alert(1)", "open", {}, SE_ERR_NOASSOC, {}, {}},
      {"smb://server/share", "open", {}, SE_ERR_NOASSOC, {}, {}},
      {"file://server/share/x.txt", "open", {}, SE_ERR_NOASSOC, {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each row, so the count below belongs to this row alone.
    ScopedShellRecorder recorder;
    EXPECT_EQ(Open(c.file, c.verb, c.folder), c.code) << c.file.toStdString();
    // The size is tested before the first request is read, so a row that wrongly reaches nothing
    // is reported by the last branch instead of reading past an empty list.
    if (c.target.isEmpty()) {
      EXPECT_TRUE(recorder.Requests().empty()) << c.file.toStdString();
    } else if (recorder.Requests().size() == 1) {
      EXPECT_EQ(recorder.Requests()[0].kind, c.kind) << c.file.toStdString();
      EXPECT_EQ(recorder.Requests()[0].target, c.target);
    } else {
      ADD_FAILURE() << c.file.toStdString() << " reached the opener " << recorder.Requests().size() << " times";
    }
  }
}

TEST(ShellExecute, PassesTheOpenersFailureOn) {
  // The recorder answers with the code it is given; ShellExecuteW must return that code unchanged
  // and must not try a second time.
  ScopedShellRecorder recorder(SE_ERR_NOASSOC);
  EXPECT_EQ(Open("https://example.org"), SE_ERR_NOASSOC);
  EXPECT_EQ(recorder.Requests().size(), 1u);
}

TEST(ShellExecute, SplitsParametersAsAProgramReceivesThem) {
  using V = std::vector<QString>;
  // Blanks separate only outside quotes, and quotes may begin inside a word: d"e f" becomes "de
  // f". A bare pair of quotes is kept as an empty parameter, while the blanks at both ends add
  // none.
  EXPECT_EQ(platform::SplitShellParameters("  a  \"b c\" d\"e f\"  \"\" "), (V{"a", "b c", "de f", ""}));
  EXPECT_EQ(platform::SplitShellParameters(""), V{});
}

TEST(ShellExecute, StartsAProgramWithItsParametersWithoutAShell) {
  const std::string dir = MakeTempFolder("run");
  // Writes each argument followed by a bar, so the splitting can be read back. The file goes to
  // $PWD, so finding it in dir also proves that the folder was passed on.
  const std::string script = WriteFile(dir + "/tool.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/args\"\n");
  ::chmod(script.c_str(), 0700);
  {
    // First only recorded, to check the kind of request. The block ends the recorder's life, since
    // the call after it has to start the real program.
    ScopedShellRecorder recorder;
    EXPECT_EQ(Open(QString::fromStdString(script), "open", QString::fromStdString(dir), "one \"t w o\" $HOME;x"), 42);
    ASSERT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(recorder.Requests()[0].kind, ShellRequest::kRunProgram);
  }
  EXPECT_EQ(Open(QString::fromStdString(script), "open", QString::fromStdString(dir), "one \"t w o\" $HOME;x"), 42);
  QFile args(QString::fromStdString(dir + "/args"));
  // The call does not wait for the program, so the file is polled for up to 500 x 10 ms, or 5
  // seconds. The size counts too: the script's shell creates the file before printf fills it.
  for (int i = 0; i < 500 && !(args.exists() && args.size() > 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // $HOME is still spelled out and the semicolon ended no command, so no shell has read the
  // parameters.
  EXPECT_EQ(args.readAll(), "one|t w o|$HOME;x|");
}

// The desktop opener itself: a stand-in xdg-open first in PATH records what it is given and
// answers with the status its target asks for.
TEST(ShellExecute, JudgesTheOpenersExitStatus) {
  const std::string bin = MakeTempFolder("bin");
  // Adds its arguments as one line to "opened", then picks its exit status from the target: 2 for
  // missing, 3 for none, 4 for broken, otherwise 0.
  const std::string opener = WriteFile(
      bin + "/xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + bin +
                             "/opened\"\n"
                             "case \"$1\" in *missing*) exit 2;; *none*) exit 3;; *broken*) exit 4;; esac\nexit 0\n");
  ::chmod(opener.c_str(), 0700);
  const QByteArray path = qgetenv("PATH");
  // The old PATH stays behind the new folder, so other programs are still found.
  qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
  const QString dir = QString::fromStdString(MakeTempFolder("targets"));
  // A file whose name looks like an option, opened below by its bare name.
  WriteFile(dir.toStdString() + "/--help", "x");
  struct Case {
    QString target;
    INT_PTR code;
  };
  // Status 2 becomes SE_ERR_FNF, 3 and 4 both become SE_ERR_NOASSOC, and 0 becomes 42.
  const Case cases[] = {
      {"https://example.org/missing", SE_ERR_FNF},
      {"https://example.org/none", SE_ERR_NOASSOC},
      {"https://example.org/broken", SE_ERR_NOASSOC},
      {"https://example.org/", 42},
      {"--help", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(Open(c.target, "open", dir), c.code) << c.target.toStdString();
  qputenv("PATH", path);
  // One line for each row, in order: every target reached the opener once, and the addresses
  // arrived unchanged.
  EXPECT_EQ(
      testing_support::ReadFile(bin + "/opened"),
      "https://example.org/missing\nhttps://example.org/none\nhttps://example.org/broken\nhttps://example.org/\n" +
          dir.toStdString() + "/--help\n")
      << "a file reaches the opener by its absolute path, never as an option";
}

// A helper that outlives its wait and then ends is reaped while the event loop runs, not left a
// zombie until another helper is started.
TEST(DesktopHelpers, AHelperThatEndsAfterItsWaitIsReaped) {
  const std::string bin = MakeTempFolder("bin");
  // $$ is the script's own process number, which the state check below looks up in /proc.
  const std::string helper =
      WriteFile(bin + "/slow-opener", "#!/bin/sh\necho $$ > \"" + bin + "/pid\"\nsleep 0.5\nexit 0\n");
  ::chmod(helper.c_str(), 0700);
  // The wait of 100 ms is shorter than the helper's sleep of 0.5 seconds, so it must return with
  // the helper started but not finished.
  const platform::CHelperRun run = platform::RunDesktopHelper({QString::fromStdString(helper)}, 100);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.finished);
  // The process is gone from the table once reaped; a zombie keeps its entry ("Z" state).
  auto state = [&] {
    const std::string pid = testing_support::ReadFile(bin + "/pid");
    const std::string stat =
        pid.empty() ? std::string() : testing_support::ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    // The stat line reads like "123 (name) S 1". The name may itself hold brackets or blanks, so
    // the last closing bracket is sought; the state letter stands two places after it.
    const size_t close = stat.rfind(')');
    return close == std::string::npos ? std::string("gone") : stat.substr(close + 2, 1);
  };
  QElapsedTimer clock;
  clock.start();
  // Running the event loop is what gives the reaping its chance. The limit of 5 seconds makes a
  // lasting zombie fail the test rather than hang it.
  while (state() != "gone" && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(state(), "gone");
}

}  // namespace
