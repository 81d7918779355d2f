// Carries gallery events from the thread that sends them to the thread of a window. Gallery
// observers are called on the sender's thread, which for the start-up, browse, search and polling
// events is a background task's; windows may be touched only on the UI thread.
//
// Rules: the event is handed to the target observer on the context object's thread through a
// blocking queued call, so the sender waits until the handler has run (the nodes stay valid for
// it); on that thread itself the call is direct. The sender holds no gallery lock while it
// notifies, and the UI thread keeps dispatching while it waits for the lock or a task, so the
// call always gets through. The context must outlive the forwarder.
#pragma once

#include "gallery/store/gallery_model.h"

class QObject;

class CGalleryUiThreadObserver final : public IGalleryObserver {
 public:
  CGalleryUiThreadObserver(QObject* context, IGalleryObserver* target) : m_context(context), m_target(target) {}
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override;

 private:
  QObject* m_context;
  IGalleryObserver* m_target;
};
