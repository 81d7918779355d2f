// Desktop helpers: started, waited for with the event loop running, left to run past the wait.
#include "platform/shell/desktop_helpers.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <memory>

#include "platform/win/process.h"
#include "platform/win/text.h"

namespace platform {
namespace {

constexpr int kPollMs = 20;
// How often the helpers left running are looked at; an ended one is reaped at the next look.
constexpr int kReapPeriodMs = 500;

// Helpers that outlived their wait.
std::vector<std::unique_ptr<CProcess>>& Running() {
  static auto* running = new std::vector<std::unique_ptr<CProcess>>;
  return *running;
}

// Reaps the ended helpers; true while some still run.
bool ReapEnded() {
  std::erase_if(Running(), [](const std::unique_ptr<CProcess>& p) { return !p->IsRunning(); });
  return !Running().empty();
}

// A helper that ends after its wait would stay a zombie until the next one is started: while
// any is kept, the event loop looks for the ended ones. The timer lives with the application.
void WatchRunning() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  auto* timer = app->findChild<QTimer*>(QStringLiteral("platform.reapDesktopHelpers"), Qt::FindDirectChildrenOnly);
  if (!timer) {
    timer = new QTimer(app);
    timer->setObjectName(QStringLiteral("platform.reapDesktopHelpers"));
    timer->setInterval(kReapPeriodMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
      if (!ReapEnded()) timer->stop();
    });
  }
  if (!timer->isActive()) timer->start();
}

std::vector<std::u16string> Argv(const std::vector<QString>& arguments) {
  std::vector<std::u16string> argv;
  for (const QString& a : arguments) argv.push_back(U16(a));
  return argv;
}

}  // namespace

void KeepRunning(std::unique_ptr<CProcess> process) {
  ReapEnded();
  Running().push_back(std::move(process));
  WatchRunning();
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
