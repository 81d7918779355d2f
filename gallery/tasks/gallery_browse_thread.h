// The browse task: collects, on its own thread, every item below a browsed manifest,
// organization or folder; a folder of a standard collection shows the same folder of every
// installed collection. Gallery event 9 announces the end of an asynchronous browse.
//
// Rules: the body holds the gallery lock while it collects and releases it before it notifies;
// done is set (atomic) only after the results and the title are final, and the UI thread reads
// them only then. A cancelled browse sends no event. Only items are collected.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_events.h"
#include "gallery/tasks/gallery_thread_base.h"

struct CGalleryFolder;
struct CGalleryManifest;

struct CGalleryBrowseServices {
  // My Content, the installed Gallery and every installed data-file manifest, in that order.
  std::function<std::vector<CGalleryManifest*>()> standardManifests;
  // The folder with the same organization identifier and identifier path in the manifest, or
  // null; the folder's own manifest answers the folder itself.
  std::function<CGalleryFolder*(CGalleryManifest*, CGalleryFolder*)> sameFolderIn;
  bool browseChunking = false;  // the setting "BrowseChunking"
  // Whether an item is shown in the gallery language and meets the version requirements;
  // empty: its metadata decides.
  std::function<bool(const CGalleryObject*)> isShown;
};

class CGalleryBrowseThread : public CGalleryThreadBase {
 public:
  CGalleryBrowseThread(CGalleryObject* node, bool notify, CGalleryBrowseServices services);
  ~CGalleryBrowseThread() override;

  HRESULT Run() override;
  bool IsDone() const { return m_done.load(); }
  const CGalleryNodeList& GetResults() const { return m_results; }
  std::u16string GetTitle() const { return m_title; }
  CGalleryObject* GetNode() const { return m_node; }
  void Reset();

 private:
  void Collect(CGalleryFolder* folder);
  void CollectFolder(CGalleryFolder* folder);

  CGalleryBrowseServices m_services;
  std::atomic<bool> m_done = false;
  std::u16string m_title;
  CGalleryObject* m_node;
  CGalleryNodeList m_results;
  bool m_notify;
};
