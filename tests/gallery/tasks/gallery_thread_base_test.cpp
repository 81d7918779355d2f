// The background-task base: synchronous and worker runs, cancelling, the event-running wait,
// priorities, a worker's own event wait, and gallery events carried to the UI thread.
#include "gallery/tasks/gallery_thread_base.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>

#include "gallery/store/gallery_lock.h"
#include "gallery/tasks/gallery_ui_thread_observer.h"
#include "platform/ui/pump.h"
#include "platform/win/clock.h"
#include "platform/win/threads.h"

namespace {

// A task whose body is given by the test; it records where and how it ran.
class CTestTask : public CGalleryThreadBase, public IGalleryThreadObserver {
 public:
  explicit CTestTask(std::function<HRESULT(CTestTask&)> body) : m_body(std::move(body)) {}
  HRESULT Run() override {
    runThread = QThread::currentThread();
    ranIdle = platform::IsCurrentThreadIdlePriority();
    return m_body(*this);
  }
  void OnThreadDone(CGalleryThreadBase* task) override {
    doneOnRunThread = task == this && QThread::currentThread() == runThread && !IsRunning();
  }

  std::atomic<QThread*> runThread = nullptr;
  std::atomic<bool> ranIdle = false;
  std::atomic<bool> doneOnRunThread = false;

 private:
  std::function<HRESULT(CTestTask&)> m_body;
};

using Clock = std::chrono::steady_clock;

TEST(GalleryThreadBaseTest, ASynchronousStartRunsOnTheCallerAndKeepsItsPriority) {
  CTestTask task([](CTestTask&) { return E_ABORT; });
  task.SetObserver(&task);
  EXPECT_EQ(task.Start(true), S_OK);  // whatever the body answered
  EXPECT_EQ(task.GetResult(), E_ABORT);
  EXPECT_EQ(task.runThread.load(), QThread::currentThread());
  EXPECT_FALSE(task.ranIdle);
  EXPECT_FALSE(platform::IsCurrentThreadIdlePriority());
  // A body that lowers itself on purpose (the start-up and polling tasks do) leaves the caller too.
  CTestTask lowering([](CTestTask&) {
    SetIdlePriority();
    return S_OK;
  });
  lowering.Start(true);
  EXPECT_FALSE(platform::IsCurrentThreadIdlePriority());
  EXPECT_TRUE(task.doneOnRunThread);
  const auto before = Clock::now();
  task.WaitWithMessageLoop();  // no worker: at once (the bound leaves room for a loaded machine)
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));
}

TEST(GalleryThreadBaseTest, AWorkerRunsAtIdlePriorityAndTheWaitKeepsEventsRunning) {
  std::atomic<bool> finish = false;
  CTestTask task([&finish](CTestTask&) {
    while (!finish) QThread::msleep(1);
    return E_FAIL;
  });
  task.SetObserver(&task);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) finish = true;
  });
  timer.start(10);
  ASSERT_EQ(task.Start(false), S_OK);
  task.WaitWithMessageLoop();
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.GetResult(), E_FAIL);
  EXPECT_NE(task.runThread.load(), QThread::currentThread());
  EXPECT_TRUE(task.ranIdle);
  EXPECT_TRUE(task.doneOnRunThread);
  EXPECT_FALSE(platform::IsCurrentThreadIdlePriority());

  // A finished task starts again on a new worker.
  finish = true;
  ASSERT_EQ(task.Start(false), S_OK);
  task.WaitWithMessageLoop();
  EXPECT_EQ(task.GetResult(), E_FAIL);
}

TEST(GalleryThreadBaseTest, AWorkersEventWaitSleepsUntilAQueuedCallWakesIt) {
  // The Internet calls wait like this on a task's thread for what their transfer hands over.
  std::atomic<QObject*> receiver = nullptr;
  std::atomic<bool> woken = false;
  std::atomic<long> looks = 0;
  CTestTask task([&](CTestTask&) {
    QObject onTheWorker;
    receiver = &onTheWorker;
    const bool done = platform::ui::WaitWithEventsRunning(
        [&] {
          ++looks;
          return woken.load();
        },
        3000);
    return done ? S_OK : E_FAIL;
  });
  ASSERT_EQ(task.Start(false), S_OK);
  while (!receiver) QThread::msleep(1);
  QThread::msleep(100);
  QMetaObject::invokeMethod(
      receiver.load(), [&] { woken = true; }, Qt::QueuedConnection);
  task.WaitWithMessageLoop();
  EXPECT_EQ(task.GetResult(), S_OK);  // the call was delivered on the worker
  EXPECT_LT(looks, 100);              // a wait that spins looks thousands of times meanwhile
}

// A body that walks many items and stops at the first checkpoint after a cancel.
HRESULT WalkItems(CTestTask& task, int count, std::atomic<int>* walked) {
  for (int i = 0; i < count; ++i) {
    if (task.IsCancelled()) return E_ABORT;
    QThread::usleep(200);
    ++*walked;
  }
  return S_OK;
}

TEST(GalleryThreadBaseTest, CancellingAWalkOfTenThousandItemsReturnsAtOnce) {
  std::atomic<int> walked = 0;
  CTestTask task([&walked](CTestTask& self) { return WalkItems(self, 10000, &walked); });
  ASSERT_EQ(task.Start(false), S_OK);
  while (walked < 10) QThread::msleep(1);
  const auto before = Clock::now();
  task.Cancel();
  task.WaitWithMessageLoop();
  // The whole walk takes two seconds at least; the bound leaves room for a loaded machine.
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(task.GetResult(), E_ABORT);
  EXPECT_LT(walked, 10000);
  EXPECT_TRUE(task.IsCancelled());  // the base never clears the request

  // Cancelled before the start: the first checkpoint stops it.
  std::atomic<int> none = 0;
  CTestTask early([&none](CTestTask& self) { return WalkItems(self, 10000, &none); });
  early.Cancel();
  early.Start(true);
  EXPECT_EQ(early.GetResult(), E_ABORT);
  EXPECT_EQ(none, 0);
}

class CThreadRecordingObserver : public IGalleryObserver {
 public:
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override {
    events.push_back(event);
    threads.push_back(QThread::currentThread());
    sizes.push_back(nodes.size());
    return S_OK;
  }
  std::vector<int> events;
  std::vector<QThread*> threads;
  std::vector<size_t> sizes;
};

TEST(GalleryThreadBaseTest, EventsSentByAWorkerReachTheUiThreadWhileItWaits) {
  CThreadRecordingObserver recorder;
  QObject window;
  CGalleryUiThreadObserver forwarder(&window, &recorder);
  std::atomic<bool> held = false;
  CTestTask task([&](CTestTask&) {
    // Even a sender that still holds the lock gets through to a UI thread waiting for it.
    CGalleryLockHolder lock;
    held = true;
    CGalleryNodeList nodes{nullptr, nullptr};
    forwarder.OnGalleryEvent(9, nodes);
    return S_OK;
  });
  ASSERT_EQ(task.Start(false), S_OK);
  while (!held) QThread::msleep(1);
  LockGallery();
  EXPECT_EQ(recorder.events, std::vector<int>{9});
  UnlockGallery();
  task.WaitWithMessageLoop();
  forwarder.OnGalleryEvent(4, {});
  ASSERT_EQ(recorder.events, (std::vector<int>{9, 4}));
  EXPECT_EQ(recorder.threads, (std::vector<QThread*>{QThread::currentThread(), QThread::currentThread()}));
  EXPECT_EQ(recorder.sizes, (std::vector<size_t>{2, 0}));
}

TEST(GalleryThreadBaseTest, SleepSecondsCountsNegativeAsZeroAndCutsFractions) {
  platform::CManualClock clock;
  const platform::CClockScope scope(clock);
  const ULONGLONG start = clock.TickCount64();
  SleepSeconds(-1);
  EXPECT_EQ(clock.TickCount64(), start);
  SleepSeconds(0.5);
  EXPECT_EQ(clock.TickCount64(), start + 500);
  SleepSeconds(0.0019);
  EXPECT_EQ(clock.TickCount64(), start + 501);
}

}  // namespace
