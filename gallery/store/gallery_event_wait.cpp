// Waits that keep the waiting thread's events running.
#include "gallery/store/gallery_event_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

// Repeats a caller's step until it answers true: in blocks of up to 500 ms on a thread without an
// event dispatcher, otherwise dispatching pending events between steps of at most 5 ms.
bool ThreadDispatchesEvents() {
  return QCoreApplication::instance() != nullptr && QThread::currentThread()->eventDispatcher() != nullptr;
}

void WaitDispatchingEvents(const GalleryWaitStep& step) {
  if (!ThreadDispatchesEvents()) {
    while (!step(kGalleryEventPollMs * 100)) {
    }
    return;
  }
  while (!step(0)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (step(kGalleryEventPollMs)) return;
  }
}
