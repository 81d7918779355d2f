// CFlashEventHandler: the player connection's event sink of one container. Frames, the movie's
// commands and player failures go to the container's parent side.
//
// Rules: its lifetime is its container's; it holds the container as a plain pointer.
#pragma once

#include "platform/flashplayer/flash_player_api.h"

class CWindowlessFlashContainer;

class CFlashEventHandler final : public flashplayer::IPlayerEvents {
 public:
  explicit CFlashEventHandler(CWindowlessFlashContainer* container) : m_container(container) {}
  void OnFrame(const QImage& frame) override;
  void OnFlashCommand(const QString& command, const QString& arguments) override;
  void OnPlayerFailed(const QString& reason) override;

 private:
  CWindowlessFlashContainer* m_container;
};
