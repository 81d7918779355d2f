// The start-up task: it reads the settings, opens every collection (on a worker, the installed
// Gallery and My Content) and makes My Content on first start, importing the earlier version's
// content folders into it, then sends event 4.
//
// Rules: the body holds the gallery lock around its work on the model (the worker waits for it
// until GalleryInitialize has returned) and releases it while a manifest file is parsed. As the
// progress observer of those reads it answers E_FAIL once cancelled, so the read stops.
#pragma once

#include "gallery/store/gallery_progress_observer.h"
#include "gallery/tasks/gallery_thread_base.h"

class CGalleryInitializeThread : public CGalleryThreadBase, public IGalleryProgressObserver {
 public:
  explicit CGalleryInitializeThread(bool asynchronous) : m_asynchronous(asynchronous) {}
  HRESULT Run() override;
  HRESULT OnProgress(double fraction) override;

 private:
  bool m_asynchronous;
};

struct CGalleryManifest;
struct CGalleryOrganization;
struct CGalleryFolder;

// The My Content organization and root folder of a manifest, found by their fixed identifiers or
// made (titled "My Content"); null when one cannot be made.
CGalleryOrganization* FindOrMakeMyContentOrganization(CGalleryManifest* manifest);
CGalleryFolder* FindOrMakeMyContentFolder(CGalleryOrganization* organization);

// The body of the task, with the lock held.
HRESULT GalleryInitializeWorker(bool asynchronous);
