// The one record of the gallery's process-wide model in this floor (the store keeps the parts it
// needs itself): the start-up count, the collections, the setting flags and the start-up task.
// Only the gallery interface and its start-up task use it; everyone else goes through their
// functions.
#pragma once

#include <cstdint>
#include <memory>

struct CGalleryManifest;
struct CGalleryManifestList;
struct CGalleryContentLocationList;
struct CGalleryObject;
class CGalleryInitializeThread;
class CGalleryMultiproc;
class CGalleryOldPagoraContent;
class CGalleryBrowseThread;
class CGallerySearchResults;

struct CGalleryState {
  CGalleryState();
  ~CGalleryState();
  int initializeCount = 0;
  CGalleryManifest* myContent = nullptr;
  CGalleryManifest* installedGallery = nullptr;
  CGalleryManifestList* installedList = nullptr;
  bool contentCreatorTools = false;
  bool browseChunking = false;
  std::unique_ptr<CGalleryInitializeThread> initializeTask;
  // The folders registered for collections (Repositories), each a scanned location.
  CGalleryContentLocationList* teamContent = nullptr;
  // The one search results node; the gallery's editing and polling reset it when they take away
  // nodes it may list.
  CGallerySearchResults* searchResults = nullptr;
  std::unique_ptr<CGalleryMultiproc> pollingTask;
  CGalleryOldPagoraContent* earlierContent = nullptr;
  // The first node added by the last AddFilesToGalleryFolder that did not notify; not owned.
  CGalleryObject* lastAdded = nullptr;
  std::unique_ptr<CGalleryBrowseThread> browseTask;
  // A collection is being read again; its caller lets go of the lock while observers hear of it,
  // and a second reader then would release the same records.
  bool refreshingManifest = false;
};

CGalleryState& GalleryState();
