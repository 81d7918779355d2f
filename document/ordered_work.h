// Work on numbered items spread over worker threads, handed out in item order: the pages of a
// package parsed, its entries compressed, while the calling thread takes each result in turn.
//
// Rules: workers only run the work function on their own item and its result; whatever else the
// function touches must be safe to read from several threads (nothing of the UI). Results are
// taken on the creating thread, each once, in any order; destroying the object stops the workers
// after their current item and waits for them. threads 0 picks one per core, at most kMaxWorkers.
// A window bounds the results waiting: no item starts more than that many places past the
// furthest item asked for, so memory stays bounded however fast the workers are.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/threads.h"

inline constexpr unsigned kMaxWorkers = 8;

inline unsigned ChooseWorkerCount(unsigned threads, size_t items) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
  return static_cast<unsigned>(std::clamp<size_t>(items, 1, threads));
}

template <class Result>
class COrderedWork {
 public:
  using Work = std::function<void(size_t index, Result& result)>;

  static constexpr size_t kNoWindow = static_cast<size_t>(-1);

  COrderedWork(size_t count, unsigned threads, Work work, size_t window = kNoWindow)
      : m_work(std::move(work)), m_results(count), m_done(count, false), m_window(std::max<size_t>(window, 1)) {
    const unsigned workers = ChooseWorkerCount(threads, count);
    for (unsigned i = 0; i < workers; ++i) m_workers.push_back(platform::StartThread([this] { Run(); }));
  }
  ~COrderedWork() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_room.notify_all();
    for (std::thread& worker : m_workers) worker.join();
  }
  COrderedWork(const COrderedWork&) = delete;
  COrderedWork& operator=(const COrderedWork&) = delete;

  // Waits until the item is done; the caller may move its result away.
  Result& Take(size_t index) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (index + 1 > m_asked) {
      m_asked = index + 1;
      m_room.notify_all();
    }
    m_ready.wait(lock, [&] { return static_cast<bool>(m_done[index]); });
    return m_results[index];
  }

 private:
  // Waits until the item lies inside the window; false when the work is stopped.
  bool WaitForRoom(size_t index) {
    if (m_window == kNoWindow) return !m_stop;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_room.wait(lock, [&] { return m_stop || index < m_asked + m_window; });
    return !m_stop;
  }

  void Run() {
    for (size_t index = m_next++; index < m_results.size() && WaitForRoom(index); index = m_next++) {
      Result result{};
      m_work(index, result);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results[index] = std::move(result);
        m_done[index] = true;
      }
      m_ready.notify_all();
    }
  }

  Work m_work;
  std::vector<Result> m_results;
  std::vector<char> m_done;
  std::vector<std::thread> m_workers;
  const size_t m_window;
  size_t m_asked = 0;  // one past the furthest item asked for (guarded by m_mutex)
  std::atomic<size_t> m_next{0};
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::condition_variable m_room;
};
