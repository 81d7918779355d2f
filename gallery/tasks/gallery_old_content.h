// The earlier-version content node (type 6) and task: the collection the earlier product installed
// in its content folder becomes one data-file collection of this gallery, its top folders gathered
// under one new folder "Earlier Pagora Content", written as that folder's "imsmanifest.xml",
// registered under "TeamContent" and listed among the installed data-file collections.
//
// Rules: the task works on its own manifest on its thread and takes the gallery lock only to add
// it to the model. The earlier collection is read from its own manifest first: a folder without
// one ends the task with S_FALSE and changes nothing.
#pragma once

#include <atomic>

#include "core/files/path.h"
#include "gallery/store/gallery_object.h"
#include "gallery/store/gallery_progress_observer.h"
#include "gallery/tasks/gallery_thread_base.h"

// The title of the gathering folder (in the gallery language).
inline constexpr char16_t kEarlierContentTitle[] = u"Earlier Pagora Content";

class CGalleryOldPagoraContent : public CGalleryObject, public CGalleryThreadBase, public IGalleryProgressObserver {
 public:
  // The earlier product's content folder (GetEarlierContentFolder in the program).
  explicit CGalleryOldPagoraContent(CFolderPath folder);
  ~CGalleryOldPagoraContent() override;
  HRESULT Run() override;
  // Keeps the read's progress; E_FAIL once cancelled.
  HRESULT OnProgress(double fraction) override;
  bool IsDone() const { return m_done.load(); }
  float GetProgress() const { return m_progress.load(); }

 private:
  CFolderPath m_folder;
  std::atomic<float> m_progress = 0;
  std::atomic<bool> m_done = false;
};

// E_INVALIDARG for a null or occupied out pointer; E_OUTOFMEMORY.
HRESULT CreateGalleryOldPagoraContent(CGalleryOldPagoraContent** out);
HRESULT CreateGalleryOldPagoraContent(const CFolderPath& folder, CGalleryOldPagoraContent** out);
void ReleaseGalleryOldPagoraContent(CGalleryOldPagoraContent** content);
