// The base of every long-running gallery job (opening the content at start-up, browsing, search,
// change polling, installing data files ...): it owns the worker thread, runs the derived class's
// body once per start, and offers a cooperative cancel request and a wait that keeps the caller's
// events running.
//
// Rules: the owner's thread (normally the UI thread) calls Start, Cancel, IsRunning and
// WaitWithMessageLoop; the worker writes the running flag and the result and reads the cancel
// request, all three atomic. Bodies check IsCancelled at their own checkpoints and stop early.
// The owner deletes the task, after Cancel and WaitWithMessageLoop when its thread may still run.
// Worker threads run at idle priority and have an event dispatcher of their own, so that a wait
// with the thread's events running (network reads, the converter) sleeps until something comes;
// a synchronous start runs the body on the caller's thread and leaves that thread's priority as
// it was. Work on the gallery model takes the gallery lock itself; the base takes none.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/com/hresult.h"

class CGalleryThreadBase;

// Optional completion callback, called on the task's thread once the body has returned.
class IGalleryThreadObserver {
 public:
  virtual ~IGalleryThreadObserver() = default;
  virtual void OnThreadDone(CGalleryThreadBase* task) = 0;
};

class CGalleryThreadBase {
 public:
  CGalleryThreadBase() = default;
  // Waits for a thread still running (the owner cancels first); neither cancels nor waits with
  // events running.
  virtual ~CGalleryThreadBase();
  CGalleryThreadBase(const CGalleryThreadBase&) = delete;
  CGalleryThreadBase& operator=(const CGalleryThreadBase&) = delete;

  // The task's body.
  virtual HRESULT Run() = 0;

  // synchronous: runs the body on this thread and answers S_OK once it is done, whatever it
  // returned. Otherwise starts a worker thread (after the previous one of this task has ended):
  // S_OK when it was started, else E_FAIL with the body not run. Callers that may start a task
  // twice check IsRunning first.
  HRESULT Start(bool synchronous);
  void Cancel() { m_cancel.store(true); }
  bool IsCancelled() const { return m_cancel.load(); }
  // May still be false right after an asynchronous Start, until the worker reaches the body.
  bool IsRunning() const { return m_running.load(); }
  HRESULT GetResult() const { return m_result.load(); }
  void SetObserver(IGalleryThreadObserver* observer) { m_observer.store(observer); }
  // Returns once the latest worker thread has ended, dispatching this thread's events meanwhile;
  // at once when no worker was started.
  void WaitWithMessageLoop();

 protected:
  // For tasks that are started again for each job.
  void ResetCancel() { m_cancel.store(false); }

 private:
  // The thread procedure: prepares the thread, runs the body, tells the observer.
  static void GalleryThreadProc(CGalleryThreadBase* task, bool onWorker);
  void MarkThreadEnded();
  void JoinWorker();

  std::atomic<bool> m_cancel = false;
  std::atomic<IGalleryThreadObserver*> m_observer = nullptr;
  std::atomic<bool> m_running = false;
  std::atomic<HRESULT> m_result = S_OK;
  std::thread m_thread;
  std::mutex m_endMutex;
  std::condition_variable m_ended;
  bool m_threadEnded = true;
};

// Lowers the calling thread to idle priority when it is a worker this base started; every other
// thread (the UI thread running a task synchronously among them) keeps its priority.
void SetIdlePriority();
// Sleeps for the seconds (negative counts as 0), the fraction of a millisecond cut off.
void SleepSeconds(double seconds);
