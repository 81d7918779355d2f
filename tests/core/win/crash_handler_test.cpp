/*
 * Checks that a crash leaves a report and then reaches either the helper program or a fatal error
 * message. The first group hands ReportCrash a made-up fault inside the test process, with the
 * settings, state folder, program path and message box replaced. These tests set the paths first,
 * then call PrepareCrashReport, and ReportCrash last. The final group lets a child process crash
 * for real through the installed filter and reads what it left behind: exit code, report, helper
 * record or standard error. The environment variables, g_boxes and the module path are shared by
 * the whole process, so they are reset between tests.
 */
#include "core/win/crash_handler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/program_file.h"
#include "core/settings/isolated_settings.h"
#include "core/settings/settings_store.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/process.h"
#include "platform/win/threads.h"
#include "support/child_process.h"
#include "support/environment.h"

namespace {

// Stands in for the helper program. The tests link to it under the helper's name and read the
// arguments it received from "<report>.helper".
const std::string kStub = PAGORA_CRASH_HELPER_STUB;
const QString kBoardKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const std::string kProduct = "KAVRA Board Software";
const std::string kTitleFormat = "%s Program Fatal Error";
// The digits in %1s to %4s are minimum widths, not argument positions. The arguments are taken in
// order: the program's name twice, then the product.
const std::string kMessageFormat =
    "%1s has encountered a fatal error and will be terminated. You will need to start %2s again or reinstall %3s. "
    "If you encounter this problem again, contact KAVRA Technologies technical support for a resolution. Contact "
    "information is available in the About box of any %4s product.";

// A line break at the end adds no empty line, so the last element is the last line with text
// before that break; an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The helper runs on its own; its record appears once it is done.
std::vector<std::string> HelperArguments(const std::string& report) {
  const std::string record = report + ".helper";
  // Waits up to 3000 times 10 ms, or 30 seconds. If no record appears the result is empty, so the
  // caller's comparison fails instead of hanging.
  for (int i = 0; i < 3000 && !Exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Exists(record) ? Lines(testing_support::ReadFile(record)) : std::vector<std::string>{};
}

// A fault as the kernel reports it, with registers 1 to 18 and the instruction at 0x401000.
struct CFakeFault {
  // By default an invalid read at address 0x10, the same fault that the child crash_with_fault
  // causes for real.
  CFakeFault(int signal = SIGSEGV, int code = SEGV_MAPERR, std::uintptr_t address = 0x10) {
    info.si_signo = signal;
    info.si_code = code;
    info.si_addr = reinterpret_cast<void*>(address);
    // Every register gets its index plus one, so a swapped pair shows in the report. On x86-64
    // Linux R8 has index 0 and prints 1, RAX has index 13 and prints E, and RSP has index 15 and
    // prints 10. The instruction pointer and the flags are then overwritten with fixed values.
    for (int r = 0; r < NGREG; ++r) context.uc_mcontext.gregs[r] = r + 1;
    context.uc_mcontext.gregs[REG_RIP] = 0x401000;
    context.uc_mcontext.gregs[REG_EFL] = 0x246;
    // Points into this very object, so a CFakeFault must not be copied or moved: the copy's
    // pointers would still lead to the original.
    pointers = {&info, &context};
  }
  siginfo_t info{};
  ucontext_t context{};
  EXCEPTION_POINTERS pointers;
};

// Title and text of each box shown. It is global because showFatalErrorBox is set to a lambda
// without captures; the fixture empties it before each test.
std::vector<std::pair<std::string, std::string>> g_boxes;

// One environment variable set for a test's time (unset for null), as it was afterwards.
class CScopedVariable {
 public:
  // Keeps only the pointer to the name, so the name must outlive the object, as a string literal
  // does. The old value is copied before the change, because setenv may invalidate what getenv
  // returned.
  CScopedVariable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~CScopedVariable() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  // Empty when the variable was not set, which differs from one that was set to an empty text; the
  // destructor restores each case as it was.
  std::optional<std::string> m_old;
};

// A state folder of the test's own that does not exist yet (nor its parent); the report is
// expected at <it>/pagora/kvrcrash.dmp. Children started meanwhile inherit it.
struct CFreshStateFolder {
  // Must stay above the variable, whose initialiser reads it. Only the temporary folder is
  // created; "not/yet" is left for the code under test to make.
  std::string root = testing_support::MakeTempFolder("state") + "/not/yet";
  CScopedVariable variable{"XDG_STATE_HOME", root.c_str()};
  std::string Report() const { return root + "/pagora/kvrcrash.dmp"; }
};

class CrashHandler : public ::testing::Test {
 protected:
  CrashHandler() {
    g_boxes.clear();
    CWindowLayerCalls calls;
    calls.showFatalErrorBox = [](const char* title, const char* text) { g_boxes.emplace_back(title, text); };
    SetWindowLayerCalls(std::move(calls));
  }
  // The order matters: the program path and the isolated settings are dropped first, so that
  // PrepareCrashReport does not prepare from this test's program path and registry values again.
  ~CrashHandler() override {
    SetWindowLayerCalls({});
    SetModuleFilePath({});
    m_settings.reset();
    PrepareCrashReport();
  }

  // The program "Pagora" in a folder of its own, with the helper beside it when asked.
  std::string Program(bool withHelper, const std::string& name = "Pagora") {
    const std::string folder = testing_support::MakeTempFolder("app");
    // The link carries the helper's expected name, and each call makes a new folder, so a helper
    // from an earlier call is not beside the new program.
    if (withHelper) std::filesystem::create_symlink(kStub, folder + "/KAVRACrashHelper");
    // Only the path is set; no file of that name is created. The code under test takes the
    // program's name and folder from this path.
    SetModuleFilePath(QString::fromStdString(folder + "/" + name));
    return folder;
  }

  // Optional so that the destructor can end the isolation before its last step; a plain member
  // would last until after the destructor's body.
  std::optional<CIsolatedSettings> m_settings{std::in_place};
  CFreshStateFolder m_state;
};

TEST(CrashReportFolder, IsTheUsersStateFolder) {
  // An absolute state folder wins, and its trailing slashes are removed. An unset, empty or
  // relative one falls back to ".local/state" under the home folder. If that is unset or relative
  // too, the result is an empty text.
  const struct {
    const char* state;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data/state", "/home/ann", "/data/state/pagora"},
      {"/data/state//", "/home/ann", "/data/state/pagora"},
      {nullptr, "/home/ann", "/home/ann/.local/state/pagora"},
      {"", "/home/ann", "/home/ann/.local/state/pagora"},
      // A relative value does not count.
      {"state", "/home/ann", "/home/ann/.local/state/pagora"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    CScopedVariable state("XDG_STATE_HOME", c.state);
    CScopedVariable home("HOME", c.home);
    EXPECT_EQ(GetCrashReportFolder().toStdString(), c.folder) << (c.state ? c.state : "(unset)");
  }
}

TEST_F(CrashHandler, TheReportInTheStateFolderGoesToTheHelper) {
  const std::string folder = Program(true);
  testing_support::WriteFile(m_state.Report(), "an older report that is replaced\n");
  // Comes after the path is set and the older report is in place, so the preparation meets the
  // same conditions as at a program's start.
  PrepareCrashReport();
  CFakeFault fault;
  EXPECT_EQ(ReportCrash(&fault.pointers, kProduct, kTitleFormat, kMessageFormat, "1.2.3.4"), 0);

  // Nothing is written beside the program.
  EXPECT_FALSE(Exists(folder + "/kvrcrash.dmp"));
  const std::vector<std::string> report = Lines(testing_support::ReadFile(m_state.Report()));
  // An ASSERT, because the lines below read the elements 0 to 3 and must not run on a shorter
  // report.
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], "Crash at 0000000000401000 in Pagora 1.2.3.4");
  EXPECT_EQ(report[1], "SIGSEGV: address not mapped to object at 0000000000000010");
  EXPECT_EQ(report[2],
            "RAX=000000000000000E RBX=000000000000000C RCX=000000000000000F RDX=000000000000000D "
            "RSI=000000000000000A RDI=0000000000000009 RBP=000000000000000B RSP=0000000000000010 "
            "R8=0000000000000001 R9=0000000000000002 R10=0000000000000003 R11=0000000000000004 "
            "R12=0000000000000005 R13=0000000000000006 R14=0000000000000007 R15=0000000000000008 "
            "RIP=0000000000401000 EFL=0000000000000246");
  EXPECT_NE(report[3].find('['), std::string::npos) << report[3];  // a stack frame with its address

  // The helper receives its own name, the path of the crashed program and the path of the report,
  // in this order.
  EXPECT_EQ(HelperArguments(m_state.Report()),
            (std::vector<std::string>{"KAVRACrashHelper", folder + "/Pagora", m_state.Report()}));
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CrashHandler, AStateFolderThatCannotBeMadeSendsTheReportToTheTemporaryFolder) {
  // The state folder would be made inside a plain file (so not even root can write there); the
  // program's folder does not exist, and the helper comes from the board software's folder.
  const std::string board = Program(true);
  const std::string blocker = testing_support::WriteFile(board + "/blocker", "a file, not a folder\n");
  // Overrides the fixture's state folder for this test. It is destroyed before the fixture and so
  // puts the fixture's value back first.
  CScopedVariable state("XDG_STATE_HOME", (blocker + "/state").c_str());
  WriteRegistryString(HKEY_LOCAL_MACHINE, kBoardKey, QStringLiteral("Board Directory"), QString::fromStdString(board));
  // The folder "gone" is not created, so no helper can lie beside the program and the one from the
  // registry's folder has to be found.
  SetModuleFilePath(QString::fromStdString(board + "/gone/Pagora"));
  const CFolderPath temp = GetCompanyTempFolder();
  CreateFolderTree(temp);
  // Works out the name the report should get by asking for a free one beforehand. This holds only
  // while no such file is created before PrepareCrashReport runs, and the folder must exist first.
  const std::string expected = temp.MakeUniqueFilePath(QStringLiteral("kvrcrash"), QStringLiteral(".dmp")).FsPath();
  PrepareCrashReport();
  CFakeFault fault;
  ReportCrash(&fault.pointers, kProduct, kTitleFormat, kMessageFormat, "1.2.3.4");

  const std::vector<std::string> report = Lines(testing_support::ReadFile(expected));
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], "Crash at 0000000000401000 in Pagora 1.2.3.4");
  EXPECT_EQ(HelperArguments(expected),
            (std::vector<std::string>{"KAVRACrashHelper", board + "/gone/Pagora", expected}));
  EXPECT_TRUE(g_boxes.empty());
  // This temporary folder was not made for the test alone, so the report and the helper's record
  // are removed by hand.
  std::filesystem::remove(expected);
  std::filesystem::remove(expected + ".helper");
}

TEST_F(CrashHandler, WithoutAHelperTheFatalErrorIsShown) {
  // In the last case the message takes Q, Q, P, P and P in turn and an empty text for the sixth
  // conversion. So "%2s" gives " Q", "%4s" gives "   P", "%%" becomes one percent sign, and %d, %n
  // and %x stay as written. In the second case the empty title also replaces the message and the
  // product name, which becomes "Pagora software".
  const struct {
    const char* program;
    std::string product, titleFormat, messageFormat;
    const char* title;
    const char* text;
  } cases[] = {
      {"Pagora", kProduct, kTitleFormat, kMessageFormat, "Pagora Program Fatal Error",
       "Pagora has encountered a fatal error and will be terminated. You will need to start Pagora again or "
       "reinstall KAVRA Board Software. If you encounter this problem again, contact KAVRA Technologies technical "
       "support for a resolution. Contact information is available in the About box of any KAVRA Board Software "
       "product."},
      // An empty translated text brings back all the English ones.
      {"Pagora", kProduct, "", "Le programme %1s a rencontré une erreur.", "Pagora Program Fatal Error",
       "Pagora has encountered a fatal error and will be terminated. You will need to start Pagora again or "
       "reinstall Pagora software. If you encounter this problem again, contact KAVRA Technologies technical "
       "support for a resolution. Contact information is available in the About box of any Pagora software "
       "product."},
      // Translated formats take string conversions only, right-aligned in their widths.
      {"Q", "P", "[%4s]", "%1s|%2s|%3s|%4s|%s|%s|100%%|%d%n%x", "[   Q]", "Q| Q|  P|   P|P||100%|%d%n%x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    g_boxes.clear();
    const std::string folder = Program(false, c.program);
    // Repeated for each case because the program's path has changed.
    PrepareCrashReport();
    CFakeFault fault;
    ReportCrash(&fault.pointers, c.product, c.titleFormat, c.messageFormat, "1.2.3.4");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].first, c.title);
    EXPECT_EQ(g_boxes[0].second, c.text);
    EXPECT_TRUE(Exists(m_state.Report()));
    EXPECT_FALSE(Exists(folder + "/kvrcrash.dmp"));
  }
}

TEST(CrashReport, FaultReasons) {
  // Addresses are printed with 16 hexadecimal digits. A code without a known text is given by its
  // number, as in "code 99".
  const struct {
    int signal, code;
    std::uintptr_t address;
    const char* reason;
  } cases[] = {
      {SIGSEGV, SEGV_ACCERR, 0xDEADBEEF, "SIGSEGV: invalid permissions for mapped object at 00000000DEADBEEF"},
      {SIGBUS, BUS_ADRALN, 0x1001, "SIGBUS: invalid address alignment at 0000000000001001"},
      {SIGFPE, FPE_INTDIV, 0x401234, "SIGFPE: integer divide by zero at 0000000000401234"},
      {SIGILL, ILL_ILLOPC, 0x401000, "SIGILL: illegal opcode at 0000000000401000"},
      {SIGSEGV, 99, 0, "SIGSEGV: code 99 at 0000000000000000"},
  };
  for (const auto& c : cases) {
    CFakeFault fault(c.signal, c.code, c.address);
    EXPECT_STREQ(GetFaultReason(&fault.pointers), c.reason);
  }
  CFakeFault aborted(SIGABRT, SI_TKILL);
  // Set after construction because si_pid and si_addr share storage in siginfo_t; the
  // constructor's address would otherwise overwrite it.
  aborted.info.si_pid = 4321;
  EXPECT_STREQ(GetFaultReason(&aborted.pointers), "SIGABRT: sent by process 4321");
  // Without a fault both functions still return a readable text and not null.
  EXPECT_STREQ(GetFaultReason(nullptr), "Unknown fault");
  EXPECT_STREQ(GetRegisterString(nullptr), "No register information");
}

// ---- real faults in a child process --------------------------------------------------------------

int ReportFromFilter(EXCEPTION_POINTERS* pointers) {
  // The version differs from the one used in the tests above, so a report that carries it comes
  // from the child's filter.
  return ReportCrash(pointers, kProduct, kTitleFormat, kMessageFormat, "9.8.7.6");
}

// Arguments: the program's path, and a file that takes standard error.
PAGORA_TEST_CHILD(crash_with_fault) {
  SetModuleFilePath(QString::fromStdString(arguments.at(0)));
  SetCrashHandlerFilter(&ReportFromFilter);
  // Nothing is mapped at address 16, so the read raises SIGSEGV at 0x10. The volatile keeps the
  // compiler from dropping the read.
  volatile int* unmapped = reinterpret_cast<volatile int*>(16);
  return *unmapped;
}

PAGORA_TEST_CHILD(crash_with_abort) {
  // Standard error is redirected before the crash, so the text written while the process is dying
  // lands in a file that the parent can read.
  const int error = ::open(arguments.at(1).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(error, STDERR_FILENO);
  SetModuleFilePath(QString::fromStdString(arguments.at(0)));
  SetCrashHandlerFilter(&ReportFromFilter);
  std::abort();
}

// Volatile, so the compiler cannot work out the depth. With frames of at least 1 KiB, 2 to the
// power of 30 calls would need 1 TiB, so the stack ends long before the limit.
volatile int g_recursionLimit = 1 << 30;

// Recurses until the thread's stack is gone.
int Recurse(int depth) {
  // The volatile array makes each call use real stack space. Reading it after the inner call also
  // keeps the recursion from being turned into a loop.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_recursionLimit) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

PAGORA_TEST_CHILD(crash_with_thread_stack_overflow) {
  SetModuleFilePath(QString::fromStdString(arguments.at(0)));
  SetCrashHandlerFilter(&ReportFromFilter);
  // A signal handler cannot run on a stack that is used up, so it needs an alternate one for this
  // thread. The thread is therefore started through platform::StartThread, as that is what has to
  // provide it.
  std::thread worker = platform::StartThread([] { Recurse(0); });
  worker.join();
  return 0;
}

DWORD RunChild(const std::string& name, const std::vector<std::string>& arguments) {
  platform::CProcess child;
  EXPECT_TRUE(testing_support::StartChild(child, name, arguments));
  EXPECT_EQ(child.Wait(60000), WAIT_OBJECT_0);
  // Stays 0 if no exit code can be read, which differs from the 128 plus signal number that the
  // callers expect.
  DWORD code = 0;
  child.GetExitCode(&code);
  return code;
}

TEST(CrashInChild, AFaultWritesTheReportAndStartsTheHelper) {
  const std::string folder = testing_support::MakeTempFolder("crashing");
  std::filesystem::create_symlink(kStub, folder + "/KAVRACrashHelper");
  const CFreshStateFolder state;
  // The child ends with 128 plus the signal's number, so 139 for SIGSEGV, which is 11.
  EXPECT_EQ(RunChild("crash_with_fault", {folder + "/Pagora"}), 128u + SIGSEGV);

  const std::vector<std::string> report = Lines(testing_support::ReadFile(state.Report()));
  ASSERT_GE(report.size(), 4u);
  EXPECT_TRUE(report[0].starts_with("Crash at ")) << report[0];
  EXPECT_TRUE(report[0].ends_with(" in Pagora 9.8.7.6")) << report[0];
  EXPECT_EQ(report[1], "SIGSEGV: address not mapped to object at 0000000000000010");
  EXPECT_TRUE(report[2].starts_with("RAX=")) << report[2];
  const std::string binary = testing_support::SelfPath();
  bool ownFrame = false;
  // The frames start at the fourth line. How many there are and which comes first may vary, so one
  // frame from the test's own binary is enough.
  for (size_t i = 3; i < report.size(); ++i) ownFrame = ownFrame || report[i].starts_with(binary);
  EXPECT_TRUE(ownFrame);
  EXPECT_EQ(HelperArguments(state.Report()),
            (std::vector<std::string>{"KAVRACrashHelper", folder + "/Pagora", state.Report()}));
}

TEST(CrashInChild, AStackOverflowOnAnotherThreadIsReported) {
  const std::string folder = testing_support::MakeTempFolder("crashing");
  std::filesystem::create_symlink(kStub, folder + "/KAVRACrashHelper");
  const CFreshStateFolder state;
  // The address sanitizer gives every thread an alternate stack of its own; the child must show
  // that the program's threads have one without it.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // Copied before setenv, which may invalidate the pointer from getenv. The option is appended, so
  // that options already given also reach the child.
  const std::string saved = sanitizer ? sanitizer : "";
  ::setenv("ASAN_OPTIONS", (saved.empty() ? std::string() : saved + ":").append("use_sigaltstack=0").c_str(), 1);
  const DWORD code = RunChild("crash_with_thread_stack_overflow", {folder + "/Pagora"});
  // Put back before the checks, since a failed ASSERT leaves the test at once and later tests
  // would inherit the changed option.
  if (sanitizer)
    ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    ::unsetenv("ASAN_OPTIONS");

  EXPECT_EQ(code, 128u + SIGSEGV);
  const std::vector<std::string> report = Lines(testing_support::ReadFile(state.Report()));
  ASSERT_GE(report.size(), 4u);
  // Only the signal's name is compared, because the address depends on where the thread's stack
  // ended.
  EXPECT_TRUE(report[1].starts_with("SIGSEGV: ")) << report[1];
  EXPECT_EQ(HelperArguments(state.Report()),
            (std::vector<std::string>{"KAVRACrashHelper", folder + "/Pagora", state.Report()}));
}

TEST(CrashInChild, WithoutAHelperTheTextGoesToStandardError) {
  const std::string folder = testing_support::MakeTempFolder("crashing");
  const CFreshStateFolder state;
  EXPECT_EQ(RunChild("crash_with_abort", {folder + "/Pagora", folder + "/stderr.txt"}), 128u + SIGABRT);
  const std::vector<std::string> report = Lines(testing_support::ReadFile(state.Report()));
  ASSERT_GE(report.size(), 4u);
  // The process number is different on each run, so the check stops before it.
  EXPECT_TRUE(report[1].starts_with("SIGABRT: sent by process ")) << report[1];
  const std::vector<std::string> error = Lines(testing_support::ReadFile(folder + "/stderr.txt"));
  ASSERT_GE(error.size(), 2u);
  // Counted from the end, because other output may come before it: the title is the last line but
  // one and the message, a single line, the last.
  EXPECT_EQ(error[error.size() - 2], "Pagora Program Fatal Error");
  EXPECT_TRUE(error.back().starts_with("Pagora has encountered a fatal error")) << error.back();
}

}  // namespace
