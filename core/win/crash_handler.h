// The crash handler. On a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT) the program's filter
// runs on the faulting thread; the program's filter calls ReportCrash, which writes a plain-text
// crash report ("kvrcrash.dmp") into the user's state folder (GetCrashReportFolder; the program's
// own folder is never written), starts the crash-helper program beside the program
// ("KAVRACrashHelper", arguments: the program's path and the report's path), and only when no
// helper starts shows the fatal-error text. Then the process ends by the signal.
//
// All of this runs inside the signal handler and stays async-signal-safe: paths, the fallback
// folder and the helper's argument vector are prepared beforehand, the report is written and the
// helper started through the signal-safe calls of the platform layer (platform/win/signal_safe.h),
// and the stack comes from backtrace.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <QString>
#include <string>

// What a fault hands to the filter: the signal's information (number, code, address) and the
// interrupted context (the registers).
struct EXCEPTION_POINTERS {
  siginfo_t* ExceptionRecord;
  ucontext_t* ContextRecord;
};

using CrashHandlerFilter = int (*)(EXCEPTION_POINTERS* pointers);

// Prepares the report (PrepareCrashReport) and makes the filter the handler of the five fault
// signals, on an alternate signal stack of the calling thread (unless it has one). Other threads
// have theirs from platform::StartThread, so a stack overflow on any of them is reported too.
void SetCrashHandlerFilter(CrashHandlerFilter filter);
// Takes the program's path and base name, the helper paths from the program's location, and the
// report and fallback folders from the environment, as they are now.
void PrepareCrashReport();
// The per-user folder of crash reports: $XDG_STATE_HOME/pagora, else ~/.local/state/pagora (a
// relative $XDG_STATE_HOME is ignored); empty without an absolute home. Missing folders are made
// when a report is written; when the folder cannot take it, the report goes to the temporary
// folder.
QString GetCrashReportFolder();

// The fatal-error text is shown by the window layer's showFatalErrorBox
// (core/win/window_layer_calls.h), or goes to standard error without one.

// The fault's reason ("SIGSEGV: address not mapped to object at 0000000000000010") and the
// registers at the fault, each in a buffer of its own that the next call overwrites.
const char* GetFaultReason(const EXCEPTION_POINTERS* pointers);
const char* GetRegisterString(const EXCEPTION_POINTERS* pointers);

// Writes the report and starts the helper; shows the fatal-error text when no helper starts.
// The texts are UTF-8: the product name, the title format ("%s Program Fatal Error"), the message
// format (with "%1s" to "%4s": the base name twice, then the product name) and the version text;
// when any of the first three is empty, the built-in English texts are used. Answers 0.
int ReportCrash(const EXCEPTION_POINTERS* pointers, const std::string& product, const std::string& titleFormat,
                const std::string& messageFormat, const std::string& version);
