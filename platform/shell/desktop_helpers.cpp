// Desktop helpers: started, waited for with the event loop running, left to run past the wait.
#include "platform/shell/desktop_helpers.h"

#include <QCoreApplication>
#include <memory>

#include "platform/win/process.h"
#include "platform/win/text.h"

namespace platform {
namespace {

constexpr int kPollMs = 20;

// Helpers that outlived their wait; the ended ones are reaped on later runs.
std::vector<std::unique_ptr<CProcess>>& Running() {
  static auto* running = new std::vector<std::unique_ptr<CProcess>>;
  return *running;
}

std::vector<std::u16string> Argv(const std::vector<QString>& arguments) {
  std::vector<std::u16string> argv;
  for (const QString& a : arguments) argv.push_back(U16(a));
  return argv;
}

}  // namespace

void KeepRunning(std::unique_ptr<CProcess> process) {
  std::erase_if(Running(), [](const std::unique_ptr<CProcess>& p) { return !p->IsRunning(); });
  Running().push_back(std::move(process));
}

CHelperRun RunDesktopHelper(const std::vector<QString>& arguments, int waitMs) {
  CHelperRun run;
  auto process = std::make_unique<CProcess>();
  if (arguments.empty() || !process->Start(Argv(arguments))) return run;
  run.started = true;
  for (int waited = 0; waited < waitMs; waited += kPollMs) {
    if (process->Wait(kPollMs) == WAIT_OBJECT_0) {
      run.finished = true;
      process->GetExitCode(&run.status);
      return run;
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  KeepRunning(std::move(process));
  return run;
}

}  // namespace platform
