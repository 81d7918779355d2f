// CFlashPlayerLoader: opens the movie player library the first time a movie needs it and answers
// its player host, or nothing when the library or the emulator's files are missing or the
// library does not load on this machine (no web engine libraries). The answer is kept: a
// machine without a player is asked once.
//
// Rules: UI thread only, after the application object exists. The library's path and the
// emulator's folder come from the locations it is given; nothing else of the machine is read.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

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

  // Loads on the first call; null when there is no player.
  flashplayer::IPlayerHost* Host();
  // Starts the loading from the event loop, so a lesson's first page shows at once.
  void Preload();
  bool Tried() const { return m_tried; }

 private:
  PlayerLocations m_locations;
  QLibrary m_library;
  flashplayer::IPlayerHost* m_host = nullptr;
  bool m_tried = false;
};

}  // namespace flash
