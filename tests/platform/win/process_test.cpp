#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "support/child_process.h"
#include "support/environment.h"

namespace {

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
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  DWORD code = 0;
  ASSERT_TRUE(p.GetExitCode(&code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(p.Terminate(5));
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
  EXPECT_FALSE(missing.Start({u"/nonexistent/program"}));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(SharedLibrary, LoadsOnlyByAbsolutePath) {
  EXPECT_EQ(LoadLibraryW(u"libz.so.1"), nullptr) << "no search of any kind";
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryW(u"./libz.so.1"), nullptr);
  HMODULE z = LoadLibraryW(u"/lib/x86_64-linux-gnu/libz.so.1");
  if (!z) z = LoadLibraryW(u"/usr/lib/x86_64-linux-gnu/libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_NE(GetProcAddress(z, "zlibVersion"), nullptr);
  EXPECT_EQ(GetProcAddress(z, "no_such_symbol"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(z));
}

}  // namespace
