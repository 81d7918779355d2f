// ISoundPlayer: plays one sound file through the multimedia device. The view makes one for an
// object's sound and the whiteboard page owns it.
//
// Rules: PollPlaying marks the player stopped once the device has finished. UI thread only.
#pragma once

#include "core/files/path.h"

struct ISoundPlayer {
  virtual ~ISoundPlayer() = default;
  // True while the device plays; otherwise the player marks itself stopped.
  virtual bool PollPlaying() = 0;
  virtual bool IsPaused() = 0;
  // From the start, or on from the pause point when paused; true when the device plays.
  virtual bool Play() = 0;
  // Stops the device and remembers the position; true when the device stopped.
  virtual bool Pause() = 0;
  // Stops the device; true when it stopped.
  virtual bool Stop() = 0;
  virtual bool IsFile(const CFilePath& path) = 0;
};
