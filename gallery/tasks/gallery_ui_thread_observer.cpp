// Forwarding gallery events to a window's thread.
#include "gallery/tasks/gallery_ui_thread_observer.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Returns the target's own result on both paths. The same-thread test comes first because a
// blocking queued call to the current thread would deadlock.
HRESULT CGalleryUiThreadObserver::OnGalleryEvent(int event, const CGalleryNodeList& nodes) {
  if (QThread::currentThread() == m_context->thread()) return m_target->OnGalleryEvent(event, nodes);
  HRESULT result = S_OK;
  QMetaObject::invokeMethod(
      m_context, [this, event, &nodes, &result] { result = m_target->OnGalleryEvent(event, nodes); },
      Qt::BlockingQueuedConnection);
  return result;
}
