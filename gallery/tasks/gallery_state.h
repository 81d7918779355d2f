// The one record of the gallery's process-wide model in this floor (the store keeps the parts it
// needs itself): the start-up count, the collections, the setting flags and the start-up task.
// Only the gallery interface and its start-up task use it; everyone else goes through their
// functions.
#pragma once

#include <cstdint>
#include <memory>

struct CGalleryManifest;
struct CGalleryManifestList;
class CGalleryInitializeThread;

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
};

CGalleryState& GalleryState();
