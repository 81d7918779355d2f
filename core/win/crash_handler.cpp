/*
 * Turns a fatal signal into a report file and a notice to the user. PrepareCrashReport works out
 * paths and names in ordinary context and leaves them in g_prepared, so that the code that runs
 * during a fault reads finished C strings and builds its text in fixed buffers.
 * SetCrashHandlerFilter prepares this and installs OnFault, which hands the signal's details to
 * the filter and then lets the signal end the process. ReportCrash writes the report, then starts
 * a helper program with its path or, when no helper starts, shows the message itself.
 */
#include "core/win/crash_handler.h"

#include <execinfo.h>
#include <limits.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/files/temp_files.h"
#include "core/lang/program_file.h"
#include "core/win/board_tools_launcher.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/signal_safe.h"
#include "platform/win/threads.h"

namespace safe = platform::signal_safe;

namespace {

constexpr char kHelperName[] = "KAVRACrashHelper";
constexpr char kReportName[] = "kvrcrash";
constexpr char kReportExtension[] = ".dmp";
constexpr char kDefaultProduct[] = "%s software";
constexpr char kDefaultTitle[] = "%s Program Fatal Error";
// The digits are widths, not argument positions: FormatText gives each conversion the next
// argument, so "%2s" is the second only because it comes second.
constexpr char kDefaultMessage[] =
    "%1s has encountered a fatal error and will be terminated. You will need to start %2s again or reinstall "
    "%3s. If you encounter this problem again, contact KAVRA Technologies technical support for a resolution. "
    "Contact information is available in the About box of any %4s product.";
// Serves both as the list of handled signals and as the set blocked while one is handled. A signal
// added here without a case in SignalName is reported by number.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxStackFrames = 128;
constexpr int kMaxReportNumbers = 10000;

// Text built without allocating: appends are cut at the capacity.
class CText {
 public:
  // The capacity must be at least 1, as the terminator is written at once. This also wipes the
  // buffer, so two texts over the same buffer, such as g_line, must not be in use together.
  CText(char* buffer, size_t capacity) : m_data(buffer), m_capacity(capacity) { m_data[0] = '\0'; }
  CText& Add(const char* text) { return Add(text, std::strlen(text)); }
  // One byte is kept for the terminator: a capacity of 8 holds 7 characters. The source needs no
  // terminator of its own, which Hex and the single-character Add rely on.
  CText& Add(const char* text, size_t length) {
    while (length-- > 0 && m_length + 1 < m_capacity) m_data[m_length++] = *text++;
    m_data[m_length] = '\0';
    return *this;
  }
  CText& Add(char c) { return Add(&c, 1); }
  // Always 16 digits with leading zeros, filled from the last one back: 0x1F gives
  // 000000000000001F.
  CText& Hex(std::uint64_t value) {
    char digits[16];
    for (int i = 15; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
    return Add(digits, sizeof digits);
  }
  CText& Decimal(long long value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart and negating
    // it directly would overflow.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    // Digits come out lowest first and are added in reverse: 113 is stored as 3, 1, 1. The body
    // runs once even for 0, which so gives "0".
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (negative) Add('-');
    while (n > 0) Add(digits[--n]);
    return *this;
  }
  const char* Data() const { return m_data; }
  size_t Length() const { return m_length; }
  // Also true when the text fits exactly, so it means "may have been cut"; callers then give up
  // the path rather than use a shortened one.
  bool Full() const { return m_length + 1 >= m_capacity; }

 private:
  char* m_data;
  size_t m_capacity;
  size_t m_length = 0;
};

// What a report needs of the program's location, prepared before any fault.
struct CPreparedReport {
  char programPath[PATH_MAX] = {};
  char baseName[NAME_MAX + 1] = {};
  char reportFolder[PATH_MAX] = {};
  char reportPath[PATH_MAX] = {};
  char helperPath[PATH_MAX] = {};
  char boardHelperPath[PATH_MAX] = {};
  char fallbackFolder[PATH_MAX] = {};
};
// Filled by PrepareCrashReport and only read during a fault. An empty reportPath or fallbackFolder
// means that place is not available.
CPreparedReport g_prepared;

CrashHandlerFilter g_filter = nullptr;
// Never cleared, so OnFault calls the filter at most once in the life of the process.
std::atomic_flag g_reporting = ATOMIC_FLAG_INIT;

// Global, so that the handler's stack need not hold them. GetFaultReason and GetRegisterString
// return pointers into theirs, which the next call overwrites.
char g_faultReason[512];
char g_registers[1024];
char g_line[PATH_MAX + 512];
char g_usedReportPath[PATH_MAX];
char g_productText[4096];
char g_title[4096];
char g_message[16384];

// Copies the UTF-8 form of the text; an empty text when it does not fit.
void Prepare(char (&target)[PATH_MAX], const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The strict comparison leaves room for the terminator. A path that is too long becomes empty
  // because a cut one would name a different file.
  const size_t length = bytes.size() < PATH_MAX ? static_cast<size_t>(bytes.size()) : 0;
  std::memcpy(target, bytes.constData(), length);
  target[length] = '\0';
}

void WriteLine(int fd, const char* text) {
  safe::WriteAll(fd, text, std::strlen(text));
  safe::WriteAll(fd, "\n", 1);
}

// Makes every missing folder of the path (a fresh account has no ~/.local/state yet).
void MakeFolderTree(const char* folder) {
  CText prefix(g_line, sizeof g_line);
  for (const char* p = folder; *p; ++p) {
    // The folder is made before its following slash is added: "/a/b" makes "/a" here and "/a/b"
    // after the loop. The leading slash is passed over, as the prefix is still empty there.
    // Results are ignored, since folders that exist are expected and the later open shows whether
    // the path works.
    if (*p == '/' && p != folder) safe::MakeFolder(prefix.Data(), 0700);
    prefix.Add(*p);
  }
  if (!prefix.Full()) safe::MakeFolder(prefix.Data(), 0700);
}

// Opens the report in the user's state folder, else the first free kvrcrash.dmp, kvrcrash(1).dmp
// ... in the fallback folder; the path used is left in g_usedReportPath. -1 when neither opens.
int OpenReport() {
  CText used(g_usedReportPath, sizeof g_usedReportPath);
  // Recorded before the open, and replaced only once a fallback file has been created.
  used.Add(g_prepared.reportPath);
  if (g_prepared.reportPath[0]) {
    MakeFolderTree(g_prepared.reportFolder);
    const int fd = safe::OpenToReplace(g_prepared.reportPath);
    if (fd >= 0) return fd;
  }
  if (!g_prepared.fallbackFolder[0]) return -1;
  safe::MakeFolder(g_prepared.fallbackFolder, 0700);
  for (int number = 0; number < kMaxReportNumbers; ++number) {
    CText candidate(g_line, sizeof g_line);
    candidate.Add(g_prepared.fallbackFolder).Add('/').Add(kReportName);
    if (number > 0) candidate.Add('(').Decimal(number).Add(')');
    candidate.Add(kReportExtension);
    // A cut name could lose its number, and then every further round would try the same name.
    if (candidate.Full()) return -1;
    const int fd = safe::CreateNewFile(candidate.Data());
    if (fd >= 0) {
      CText(g_usedReportPath, sizeof g_usedReportPath).Add(candidate.Data());
      return fd;
    }
    // Only a taken name is worth another number; any other error would most likely repeat for all
    // 10000.
    if (fd != safe::kNameTaken) return -1;
  }
  return -1;
}

// The address of the instruction that was running, not the memory address it touched, which
// GetFaultReason adds. 0 without a context or on other processors.
std::uint64_t FaultAddress(const EXCEPTION_POINTERS* pointers) {
#if defined(__x86_64__)
  if (pointers && pointers->ContextRecord)
    return static_cast<std::uint64_t>(pointers->ContextRecord->uc_mcontext.gregs[REG_RIP]);
#endif
  (void)pointers;
  return 0;
}

void WriteReport(int fd, const EXCEPTION_POINTERS* pointers, const std::string& version) {
  CText line(g_line, sizeof g_line);
  line.Add("Crash at ").Hex(FaultAddress(pointers)).Add(" in ").Add(g_prepared.baseName).Add(' ').Add(version.c_str());
  WriteLine(fd, line.Data());
  WriteLine(fd, GetFaultReason(pointers));
  WriteLine(fd, GetRegisterString(pointers));
  void* frames[kMaxStackFrames];
  // The innermost frames are those of the reporting code itself; the faulting function comes
  // further down. backtrace_symbols_fd writes straight to the descriptor, whereas
  // backtrace_symbols would allocate.
  const int count = ::backtrace(frames, kMaxStackFrames);
  if (count > 0)
    ::backtrace_symbols_fd(frames, count, fd);
  else
    safe::WriteAll(fd, "\n", 1);
}

// printf's string conversions: "%s" and "%<width>s" take the next argument (right-aligned in the
// width), "%%" is "%"; anything else is copied as it stands. The format comes from the
// translation tables, so nothing else in it is interpreted.
void FormatText(CText& out, const char* format, const char* const* arguments, int count) {
  int next = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out.Add(*p);
      continue;
    }
    if (p[1] == '%') {
      out.Add('%');
      ++p;
      continue;
    }
    const char* q = p + 1;
    size_t width = 0;
    while (*q >= '0' && *q <= '9' && width < 1000) width = width * 10 + static_cast<size_t>(*q++ - '0');
    // Only the "%" is copied and p stays on it, so the loop copies the rest as plain text: "%5d"
    // comes out as "%5d". An overlong width ends here too: for "%12345s" reading stops at 1234,
    // and the next character is "5", not "s".
    if (*q != 's') {
      out.Add('%');
      continue;
    }
    // A format with more conversions than arguments gets empty texts instead of reading past the
    // array.
    const char* argument = next < count ? arguments[next] : "";
    ++next;
    // The width counts bytes, so a UTF-8 argument with multi-byte characters gets fewer spaces
    // than its visible length suggests.
    for (size_t length = std::strlen(argument); length < width; ++length) out.Add(' ');
    out.Add(argument);
    p = q;
  }
}

void ShowFatalError(const std::string& product, const std::string& titleFormat, const std::string& messageFormat) {
  const char* base = g_prepared.baseName;
  // All three texts or none: one missing translation switches everything to the defaults, so
  // languages are not mixed.
  const bool translated = !product.empty() && !titleFormat.empty() && !messageFormat.empty();
  CText productText(g_productText, sizeof g_productText);
  if (translated) {
    productText.Add(product.c_str());
  } else {
    const char* const arguments[] = {base};
    FormatText(productText, kDefaultProduct, arguments, 1);
  }
  CText title(g_title, sizeof g_title);
  const char* const titleArguments[] = {base};
  FormatText(title, translated ? titleFormat.c_str() : kDefaultTitle, titleArguments, 1);
  CText message(g_message, sizeof g_message);
  // Matched by order: the default message takes the program's name twice, then the product twice,
  // and leaves the fifth unused.
  const char* const messageArguments[] = {base, base, productText.Data(), productText.Data(), productText.Data()};
  FormatText(message, translated ? messageFormat.c_str() : kDefaultMessage, messageArguments, 5);
  if (const auto& box = WindowLayerCalls().showFatalErrorBox) {
    box(title.Data(), message.Data());
  } else {
    WriteLine(STDERR_FILENO, title.Data());
    WriteLine(STDERR_FILENO, message.Data());
  }
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return nullptr;
  }
}

// What the kernel's code of a fault says; null for codes it does not name.
const char* FaultCodeText(int signal, int code) {
  // The signal must be looked at first, because each signal numbers its codes from 1: SEGV_MAPERR,
  // BUS_ADRALN and FPE_INTDIV are all the same value.
  switch (signal) {
    case SIGSEGV:
      switch (code) {
        case SEGV_MAPERR: return "address not mapped to object";
        case SEGV_ACCERR: return "invalid permissions for mapped object";
      }
      break;
    case SIGBUS:
      switch (code) {
        case BUS_ADRALN: return "invalid address alignment";
        case BUS_ADRERR: return "nonexistent physical address";
        case BUS_OBJERR: return "object-specific hardware error";
      }
      break;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "integer divide by zero";
        case FPE_INTOVF: return "integer overflow";
        case FPE_FLTDIV: return "floating-point divide by zero";
        case FPE_FLTOVF: return "floating-point overflow";
        case FPE_FLTUND: return "floating-point underflow";
        case FPE_FLTRES: return "floating-point inexact result";
        case FPE_FLTINV: return "floating-point invalid operation";
        case FPE_FLTSUB: return "subscript out of range";
      }
      break;
    case SIGILL:
      switch (code) {
        case ILL_ILLOPC: return "illegal opcode";
        case ILL_ILLOPN: return "illegal operand";
        case ILL_ILLADR: return "illegal addressing mode";
        case ILL_ILLTRP: return "illegal trap";
        case ILL_PRVOPC: return "privileged opcode";
        case ILL_PRVREG: return "privileged register";
        case ILL_COPROC: return "coprocessor error";
        case ILL_BADSTK: return "internal stack error";
      }
      break;
  }
  return nullptr;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  // One fault is reported; a thread that faults meanwhile waits for the process to end.
  if (g_reporting.test_and_set()) {
    for (;;) ::pause();
  }
  EXCEPTION_POINTERS pointers{info, static_cast<ucontext_t*>(context)};
  // The filter's result is not used, and a null filter just lets the process end without a report.
  if (g_filter) g_filter(&pointers);
  // The handler was reset on entry, so the signal's default action ends the process as soon as
  // the handler returns.
  ::raise(signal);
}

}  // namespace

QString GetCrashReportFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // An unset variable reads as empty and so takes the HOME branch: "/home/u" gives
  // "/home/u/.local/state/pagora".
  if (!state.startsWith(u'/')) {
    // A relative value is to be ignored; without a home there is no per-user place at all.
    const QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(u'/')) return QString();
    state = home + QStringLiteral("/.local/state");
  }
  while (state.size() > 1 && state.endsWith(u'/')) state.chop(1);
  return state + QStringLiteral("/pagora");
}

// Uses Qt strings and the settings store, which allocate, so it must run in ordinary context and
// not from the handler.
void PrepareCrashReport() {
  const QString folder = GetModuleFolder();
  Prepare(g_prepared.programPath, GetModuleFilePath());
  // Cut in bytes, to leave room for the terminator in baseName.
  const QByteArray base = GetModuleBaseName().toUtf8().left(NAME_MAX);
  std::memcpy(g_prepared.baseName, base.constData(), static_cast<size_t>(base.size()));
  g_prepared.baseName[base.size()] = '\0';
  // The program's folder belongs to whoever installed it: the report goes where the user who
  // ran the program can write it and find it again.
  const QString reports = GetCrashReportFolder();
  Prepare(g_prepared.reportFolder, reports);
  // Without a per-user folder the path stays empty, which sends OpenReport to the fallback;
  // joining would give "/kvrcrash.dmp".
  Prepare(g_prepared.reportPath, reports.isEmpty()
                                     ? QString()
                                     : reports + u'/' + QLatin1String(kReportName) + QLatin1String(kReportExtension));
  Prepare(g_prepared.helperPath, folder + u'/' + QLatin1String(kHelperName));
  const QString board = CBoardToolsLauncher().GetBoardInstallDirectory();
  Prepare(g_prepared.boardHelperPath, board.startsWith(u'/') ? board + u'/' + QLatin1String(kHelperName) : QString());
  Prepare(g_prepared.fallbackFolder, GetCompanyTempFolder().ToString());
}

void SetCrashHandlerFilter(CrashHandlerFilter filter) {
  PrepareCrashReport();
  g_filter = filter;
  // The first call loads the unwinder, which must not happen inside the handler.
  void* frames[1];
  ::backtrace(frames, 1);
  // Threads started through platform::StartThread have an alternate stack of their own.
  platform::EnsureAlternateSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  // SA_SIGINFO supplies the details and context OnFault takes, SA_ONSTACK lets a stack overflow
  // still be handled, and SA_RESETHAND restores the default action that the raise in OnFault
  // depends on.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  ::sigemptyset(&action.sa_mask);
  // With these blocked, the raised signal stays pending until OnFault returns, and a further fault
  // inside the handler ends the process instead of entering it again.
  for (int signal : kFaultSignals) ::sigaddset(&action.sa_mask, signal);
  for (int signal : kFaultSignals) ::sigaction(signal, &action, nullptr);
}

// A null dereference reads "SIGSEGV: address not mapped to object at 0000000000000000"; abort()
// reads "SIGABRT: sent by process" with the program's own id, as it signals itself.
const char* GetFaultReason(const EXCEPTION_POINTERS* pointers) {
  CText text(g_faultReason, sizeof g_faultReason);
  const siginfo_t* info = pointers ? pointers->ExceptionRecord : nullptr;
  if (!info) return text.Add("Unknown fault").Data();
  if (const char* name = SignalName(info->si_signo))
    text.Add(name);
  else
    text.Add("Signal ").Decimal(info->si_signo);
  text.Add(": ");
  // Codes above 0 come from the kernel; the others from a process that sent the signal.
  if (info->si_code <= 0) return text.Add("sent by process ").Decimal(info->si_pid).Data();
  if (const char* code = FaultCodeText(info->si_signo, info->si_code))
    text.Add(code);
  else
    text.Add("code ").Decimal(info->si_code);
  if (info->si_signo != SIGABRT)
    text.Add(" at ").Hex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
  return text.Data();
}

const char* GetRegisterString(const EXCEPTION_POINTERS* pointers) {
  CText text(g_registers, sizeof g_registers);
#if defined(__x86_64__)
  if (pointers && pointers->ContextRecord) {
    static constexpr struct {
      const char* name;
      int index;
    } kRegisters[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                      {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
                      {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                      {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}};
    const greg_t* registers = pointers->ContextRecord->uc_mcontext.gregs;
    // The 18 registers take 375 characters, well within g_registers; check the size when adding
    // more.
    for (const auto& r : kRegisters) {
      if (text.Length() > 0) text.Add(' ');
      text.Add(r.name).Add('=').Hex(static_cast<std::uint64_t>(registers[r.index]));
    }
    return text.Data();
  }
#endif
  (void)pointers;
  return text.Add("No register information").Data();
}

// Answers 0 whatever succeeded. A report that cannot be opened does not stop the helper or the
// message.
int ReportCrash(const EXCEPTION_POINTERS* pointers, const std::string& product, const std::string& titleFormat,
                const std::string& messageFormat, const std::string& version) {
  const int fd = OpenReport();
  if (fd >= 0) {
    WriteReport(fd, pointers, version);
    // Closed before the helper starts, so that it finds the finished file.
    safe::Close(fd);
  }
  char* const arguments[] = {const_cast<char*>(kHelperName), g_prepared.programPath, g_usedReportPath, nullptr};
  if (!safe::StartProgram(g_prepared.helperPath, arguments) &&
      !safe::StartProgram(g_prepared.boardHelperPath, arguments))
    ShowFatalError(product, titleFormat, messageFormat);
  return 0;
}
