// The gallery's background-task base.
#include "gallery/tasks/gallery_thread_base.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <system_error>

#include "core/zd/zd_graphics.h"
#include "gallery/store/gallery_event_wait.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"
#include "platform/win/threads.h"

namespace {

// Set on the threads this base starts, for as long as they run a task.
thread_local bool tGalleryWorker = false;

// Longer sleeps than this are cut to it (INFINITE would never return).
constexpr double kLongestSleepMs = 0xFFFFFFFE;

// A thread started outside Qt has no event dispatcher, and a wait with its events running (the
// Internet calls', a converter's) would find nothing to wait on and spin until its time is up.
// Making an event loop gives the thread the dispatcher, which stays until the thread ends.
void GiveThreadAnEventDispatcher() {
  if (!QCoreApplication::instance() || QAbstractEventDispatcher::instance()) return;
  const QEventLoop makesTheDispatcher;
}

}  // namespace

CGalleryThreadBase::~CGalleryThreadBase() { JoinWorker(); }

void CGalleryThreadBase::JoinWorker() {
  if (m_thread.joinable()) m_thread.join();
}

void CGalleryThreadBase::MarkThreadEnded() {
  const std::lock_guard lock(m_endMutex);
  m_threadEnded = true;
  m_ended.notify_all();
}

void CGalleryThreadBase::GalleryThreadProc(CGalleryThreadBase* task, bool onWorker) {
  if (onWorker) {
    tGalleryWorker = true;
    OleInitialize(nullptr);
    SetIdlePriority();
    GiveThreadAnEventDispatcher();
  }
  ULONG_PTR gdiplus = 0;
  const bool drawing = onWorker && SUCCEEDED(InitGdiplus(&gdiplus));
  task->m_running.store(true);
  task->m_result.store(task->Run());
  task->m_running.store(false);
  if (IGalleryThreadObserver* observer = task->m_observer.load()) observer->OnThreadDone(task);
  if (drawing) ShutdownGdiplus(gdiplus);
  if (onWorker) OleUninitialize();
}

HRESULT CGalleryThreadBase::Start(bool synchronous) {
  if (synchronous) {
    GalleryThreadProc(this, false);
    return S_OK;
  }
  WaitWithMessageLoop();
  JoinWorker();
  {
    const std::lock_guard lock(m_endMutex);
    m_threadEnded = false;
  }
  try {
    m_thread = platform::StartThread([this] {
      GalleryThreadProc(this, true);
      MarkThreadEnded();
    });
  } catch (const std::system_error&) {
    MarkThreadEnded();
    return E_FAIL;
  }
  return S_OK;
}

void CGalleryThreadBase::WaitWithMessageLoop() {
  if (!m_thread.joinable()) return;
  WaitDispatchingEvents([this](unsigned milliseconds) {
    std::unique_lock lock(m_endMutex);
    return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_threadEnded; });
  });
  JoinWorker();
}

void SetIdlePriority() {
  // A synchronous start runs the body on the caller's thread, whose priority is not ours to
  // change (the UI thread would never get it back).
  if (!tGalleryWorker) return;
  platform::SetCurrentThreadIdlePriority();
}

void SleepSeconds(double seconds) {
  if (!(seconds > 0)) return;
  const double milliseconds = seconds * 1000;
  Sleep(static_cast<DWORD>(milliseconds < kLongestSleepMs ? milliseconds : kLongestSleepMs));
}
