/*
 * Tests starting, waiting for and ending child processes, running a program with a time and output
 * limit, and loading shared libraries. The children are functions in this file, declared with
 * PAGORA_TEST_CHILD and run by starting the test binary again with the child's name. A child
 * reports back through its exit code or its standard output.
 */
#include "platform/win/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "support/child_process.h"
#include "support/environment.h"

namespace {

// The exit code is the first argument, so a test sees both that arguments arrive and that the code
// comes back.
PAGORA_TEST_CHILD(exit_with_argument) { return arguments.empty() ? 1 : std::stoi(arguments[0]); }

PAGORA_TEST_CHILD(sleep_long) {
  Sleep(60'000);
  return 0;
}

TEST(Process, ReportsTheExitCodeOfAChild) {
  platform::CProcess p;
  ASSERT_TRUE(testing_support::StartChild(p, "exit_with_argument", {"42"}));
  EXPECT_EQ(p.Wait(30'000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(p.GetExitCode(&code));
  EXPECT_EQ(code, 42u);
  EXPECT_FALSE(p.IsRunning());
}

TEST(Process, TerminatesAChildThatOutlivesItsTimeOut) {
  platform::CProcess p;
  ASSERT_TRUE(testing_support::StartChild(p, "sleep_long"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.Wait(200), WAIT_TIMEOUT);
  // Ten milliseconds less than the time-out, to leave room for differences between clocks.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  DWORD code = 0;
  ASSERT_TRUE(p.GetExitCode(&code));
  // A running process has no exit code yet, so the call succeeds with this placeholder.
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(p.Terminate(5));
  // A wait of 0 does not block, so the child must already count as ended when Terminate returns.
  EXPECT_EQ(p.Wait(0), WAIT_OBJECT_0);
  ASSERT_TRUE(p.GetExitCode(&code));
  EXPECT_EQ(code, 5u) << "the code given to Terminate";
}

TEST(Process, PassesArgumentsAsTheyAreWithoutAShell) {
  std::string dir = testing_support::MakeTempFolder("proc");
  platform::CProcess p;
  // A shell would expand the star and run the second command.
  ASSERT_TRUE(p.Start({u"/bin/echo", u"*; touch " + platform::Utf8ToUtf16(dir) + u"/owned"}, platform::Utf8ToUtf16(dir)));
  EXPECT_EQ(p.Wait(30'000), WAIT_OBJECT_0);
  EXPECT_EQ(GetFileAttributesW(platform::Utf8ToUtf16(dir + "/owned").c_str()), INVALID_FILE_ATTRIBUTES);

  platform::CProcess missing;
  // The failure shows in Start itself, not later as the exit code of a child.
  EXPECT_FALSE(missing.Start({u"/nonexistent/program"}));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

PAGORA_TEST_CHILD(print_then_exit) {
  // Only this line may appear in the run's output, which the test compares exactly.
  std::fputs("mask 0x00420000\n", stdout);
  std::fflush(stdout);
  std::fputs("to the discarded error output\n", stderr);
  return arguments.empty() ? 0 : std::stoi(arguments[0]);
}

PAGORA_TEST_CHILD(print_then_hang) {
  std::fputs("started\n", stdout);
  // Output to a pipe is held in a buffer, and a killed child never writes it out, so the line must
  // be flushed before the sleep.
  std::fflush(stdout);
  Sleep(60'000);
  return 0;
}

TEST(Process, RunsAProgramWithinItsTimeLimitAndKeepsItsOutput) {
  // Builds the command line that makes the test binary run one of the children above.
  auto argv = [](const char* child, std::vector<std::u16string> more = {}) {
    std::vector<std::u16string> a{platform::Utf8ToUtf16(testing_support::SelfPath()),
                                  platform::Utf8ToUtf16(std::string("--pagora-child=") + child)};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  platform::CProgramRun run = platform::RunProgram(argv("print_then_exit", {u"3"}), 30'000);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.output, "mask 0x00420000\n");

  // The last argument limits the output kept, here to the first four bytes.
  run = platform::RunProgram(argv("print_then_exit"), 30'000, 4);
  EXPECT_EQ(run.output, "mask") << "kept up to the limit";

  const auto start = std::chrono::steady_clock::now();
  // The limit leaves a sanitizer build on a loaded machine time to start the child and print.
  run = platform::RunProgram(argv("print_then_hang"), 5'000);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.output, "started\n");
  // The child would sleep for 60 seconds, so returning within 30 shows that it was stopped.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "killed at its limit";

  EXPECT_FALSE(platform::RunProgram({u"/nonexistent/program"}, 1000).started);
}

TEST(SharedLibrary, LoadsOnlyByAbsolutePath) {
  EXPECT_EQ(LoadLibraryW(u"libz.so.1"), nullptr) << "no search of any kind";
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // A relative path is refused just like a bare name.
  EXPECT_EQ(LoadLibraryW(u"./libz.so.1"), nullptr);
  HMODULE z = LoadLibraryW(u"/lib/x86_64-linux-gnu/libz.so.1");
  if (!z) z = LoadLibraryW(u"/usr/lib/x86_64-linux-gnu/libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_NE(GetProcAddress(z, "zlibVersion"), nullptr);
  // A missing symbol gives null and its own error, and leaves the library loaded.
  EXPECT_EQ(GetProcAddress(z, "no_such_symbol"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(z));
}

}  // namespace
