// The thumbnail loader; see the header for the rules.
#include "gallery/display/gallery_thumbnail_loader.h"

#include <QCoreApplication>

#include "platform/win/threads.h"

// Carries a request as a ticketed job from Request through Decode into m_done, where Take collects
// the result. One mutex guards the queue, the tickets and the results, and it is released while
// the decoder, the runner and the ready callback run. The worker exists only without a runner and
// with a Qt application; otherwise m_callbacks stays null, by which TellReady knows that nobody is
// to be called. m_callbacks is made before the worker starts because the worker posts calls to it.
CGalleryThumbnailLoader::CGalleryThumbnailLoader(Decoder decoder, std::function<void()> ready, Runner runner)
    : m_decoder(std::move(decoder)), m_ready(std::move(ready)), m_runner(std::move(runner)) {
  if (m_runner || !QCoreApplication::instance()) return;
  m_callbacks = std::make_unique<QObject>();
  m_worker = platform::StartThread([this] { Work(); });
}

CGalleryThumbnailLoader::~CGalleryThumbnailLoader() {
  {
    const std::lock_guard lock(m_mutex);
    // Set under the lock, so that the worker cannot miss it between testing its condition and
    // going to sleep.
    m_stopping = true;
    m_queue.clear();
  }
  m_changed.notify_all();
  if (m_worker.joinable()) m_worker.join();
  // After the worker: nothing queues calls to it any more, and those still queued are dropped.
  m_callbacks.reset();
}

void CGalleryThumbnailLoader::Request(const std::u16string& key, const CFilePath& file) {
  CJob job;
  {
    const std::lock_guard lock(m_mutex);
    if (m_tickets.count(key) || m_done.count(key)) return;
    job = CJob{key, file, m_nextTicket++};
    m_tickets[key] = job.ticket;
    if (m_worker.joinable()) m_queue.push_back(job);
  }
  // The lock is released by now: Decode takes the same non-recursive mutex and may run on this
  // very thread.
  if (m_worker.joinable()) {
    m_changed.notify_all();
  } else if (m_runner) {
    m_runner([this, job] { Decode(job); });
  } else {
    Decode(job);
  }
}

bool CGalleryThumbnailLoader::Take(const std::u16string& key, std::unique_ptr<ZDBitmap>& bitmap) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_done.find(key);
  if (found == m_done.end()) return false;
  bitmap = std::move(found->second);
  m_done.erase(found);
  return true;
}

void CGalleryThumbnailLoader::Forget(const std::u16string& key) {
  const std::lock_guard lock(m_mutex);
  m_tickets.erase(key);
  m_done.erase(key);
  std::erase_if(m_queue, [&](const CJob& job) { return job.key == key; });
}

void CGalleryThumbnailLoader::WaitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stopping || (m_queue.empty() && m_busy == 0); });
}

void CGalleryThumbnailLoader::Work() {
  // Decoding is background work: the UI thread and the user's input come first.
  platform::SetCurrentThreadIdlePriority();
  for (;;) {
    CJob job;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
      if (m_stopping) return;
      job = std::move(m_queue.front());
      m_queue.pop_front();
    }
    Decode(job);
  }
}

void CGalleryThumbnailLoader::Decode(const CJob& job) {
  {
    const std::lock_guard lock(m_mutex);
    ++m_busy;
  }
  std::unique_ptr<ZDBitmap> bitmap = m_decoder ? m_decoder(job.file) : nullptr;
  bool kept = false;
  {
    const std::lock_guard lock(m_mutex);
    --m_busy;
    // If ticket 1 is forgotten while it is decoded and the key is asked for again as ticket 2, the
    // numbers differ here: the first bitmap is dropped and ticket 2 stays.
    const auto ticket = m_tickets.find(job.key);
    // A job forgotten (or forgotten and asked for again) meanwhile gives nothing.
    if (ticket != m_tickets.end() && ticket->second == job.ticket) {
      m_tickets.erase(ticket);
      // A null bitmap is stored too, so a file without a thumbnail counts as finished.
      m_done[job.key] = std::move(bitmap);
      kept = true;
    }
  }
  m_changed.notify_all();
  if (kept) TellReady();
}

void CGalleryThumbnailLoader::TellReady() {
  if (!m_callbacks) {
    // Decoded on the requesting thread: the caller takes the result itself.
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    if (m_readyPending) return;
    m_readyPending = true;
  }
  QMetaObject::invokeMethod(
      m_callbacks.get(),
      [this] {
        {
          const std::lock_guard lock(m_mutex);
          // Cleared before m_ready runs, so a result that arrives during the callback queues
          // another call.
          m_readyPending = false;
        }
        if (m_ready) m_ready();
      },
      Qt::QueuedConnection);
}
