// Decodes item thumbnails away from the UI thread: the display resources ask for a thumbnail by
// the item's identifier and file, a worker decodes it, and the UI thread takes what is ready the
// next time it draws, after being told that something is.
//
// Rules: Request, Take, Forget and WaitUntilIdle are called on the thread that made the loader
// (the UI thread); the decoder runs on the worker and sees only the file path, never the gallery
// model. A key is decoded once per request: asking again while it is queued, being decoded or
// ready does nothing. Forget drops a key's queued job and its result, and a job that was being
// decoded at the time gives no result. The ready callback runs on the loader's thread, once for
// each batch of results that came while it was not yet called. The destructor lets the worker
// finish the job in hand and drops the rest. Given a runner (tests), or without a Qt application
// (no event loop to call back through), jobs run through the runner or at once on the requesting
// thread, and no ready callback is made: the requester takes the results itself.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/files/path.h"
#include "core/zd/zd_image.h"

class CGalleryThumbnailLoader {
 public:
  // The finished thumbnail of a file, or null when it has none; called on the worker.
  using Decoder = std::function<std::unique_ptr<ZDBitmap>(const CFilePath&)>;
  // Runs one job somewhere; empty: the loader's own worker thread.
  using Runner = std::function<void(std::function<void()>)>;

  CGalleryThumbnailLoader(Decoder decoder, std::function<void()> ready, Runner runner = {});
  ~CGalleryThumbnailLoader();
  CGalleryThumbnailLoader(const CGalleryThumbnailLoader&) = delete;
  CGalleryThumbnailLoader& operator=(const CGalleryThumbnailLoader&) = delete;

  void Request(const std::u16string& key, const CFilePath& file);
  // true when the key's job has finished: bitmap is its thumbnail (null for none) and the job is
  // gone; false while it is queued or decoded, or was never asked for.
  bool Take(const std::u16string& key, std::unique_ptr<ZDBitmap>& bitmap);
  void Forget(const std::u16string& key);
  // Blocks until no job is queued or being decoded.
  void WaitUntilIdle();

 private:
  struct CJob {
    std::u16string key;
    CFilePath file;
    unsigned long long ticket;
  };
  void Work();
  void Decode(const CJob& job);
  void TellReady();

  Decoder m_decoder;
  std::function<void()> m_ready;
  Runner m_runner;
  std::unique_ptr<QObject> m_callbacks;  // lives on the loader's thread
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<CJob> m_queue;
  std::map<std::u16string, unsigned long long> m_tickets;  // keys queued or being decoded
  std::map<std::u16string, std::unique_ptr<ZDBitmap>> m_done;
  unsigned long long m_nextTicket = 1;
  int m_busy = 0;  // jobs being decoded
  bool m_stopping = false;
  bool m_readyPending = false;
  std::thread m_worker;
};
