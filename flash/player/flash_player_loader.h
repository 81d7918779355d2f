// CFlashPlayerLoader: opens the movie player library the first time a movie needs it and answers
// its player host, or nothing when the library or the emulator's files are missing or the
// library does not load on this machine (no web engine libraries). The answer is kept: a
// machine without a player is asked once.
//
// Rules: UI thread only, after the application object exists. The preload maps the library (the
// costly part of opening it) on a worker thread; the player host is still made on the UI thread,
// where the web engine's objects must live. The library's path and the
// emulator's folder come from the locations it is given; nothing else of the machine is read.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

#include "platform/flashplayer/flash_player_api.h"

namespace flash {

struct PlayerLocations {
  QStringList libraries;  // absolute paths of the player library, the first that exists is opened
  QString emulatorFolder;
};

// Installed beside the viewer (../lib/pagora), else the build tree's, with the set-up's emulator.
PlayerLocations DefaultPlayerLocations();

class CFlashPlayerLoader {
 public:
  explicit CFlashPlayerLoader(PlayerLocations locations) : m_locations(std::move(locations)) {}
  CFlashPlayerLoader(const CFlashPlayerLoader&) = delete;
  CFlashPlayerLoader& operator=(const CFlashPlayerLoader&) = delete;
  ~CFlashPlayerLoader();

  // Loads on the first call; null when there is no player.
  flashplayer::IPlayerHost* Host();
  // Starts the loading in the background, so a lesson's first page shows at once; the host is
  // opened from the event loop once the library is mapped.
  void Preload();
  bool Tried() const { return m_tried; }

 private:
  // The first absolute library path that exists, or empty.
  QString LibraryPath() const;
  // Waits, from the event loop, for the worker to have mapped the library.
  void OpenWhenMapped();

  std::thread m_mapping;
  std::atomic<bool> m_mapped{false};
  bool m_preloading = false;
  PlayerLocations m_locations;
  QLibrary m_library;
  flashplayer::IPlayerHost* m_host = nullptr;
  bool m_tried = false;
};

}  // namespace flash
