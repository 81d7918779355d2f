// CSoundPlayer: one sound file played through the media control interface, for the view's sound
// objects and the sound dialog's preview.
//
// Rules:
// - Each opened device gets the next alias of one counter for the process ("1", "2" ...).
// - Wave and AIFF files open for this player alone; any other file opens shareable, so a file
//   that the view plays already can be previewed too.
// - States: stopped after creation, playing after Play, paused after Pause, stopped after Stop or
//   once PollPlaying sees the device has finished. Play after Pause continues where the sound
//   stopped; Play after Stop starts at 0. Deleting the player stops and closes the device.
// - UI thread only.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "dialogs/interfaces/sound_player.h"
#include "platform/sound/mci.h"

class CSoundPlayer : public ISoundPlayer {
 public:
  enum State { kPlaying = 0, kStopped = 1, kPaused = 2 };

  explicit CSoundPlayer(const CFilePath& path);
  ~CSoundPlayer() override;
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  // Opens the device; false when it cannot be opened.
  bool Open();

  bool PollPlaying() override;
  bool IsPaused() override { return m_state == kPaused; }
  bool Play() override;
  bool Pause() override;
  bool Stop() override;
  bool IsFile(const CFilePath& path) override;

  State GetState() const { return m_state; }
  MCIDEVICEID DeviceId() const { return m_device; }
  const QString& Alias() const { return m_alias; }
  // The open flags for a path.
  static DWORD OpenFlags(const QString& path);

 private:
  CFilePath m_path;
  MCIDEVICEID m_device = 0;
  State m_state = kStopped;
  QString m_alias;
};

// A player whose device is open (the caller owns it), or null when it cannot be opened.
ISoundPlayer* CreateSoundPlayer(const CFilePath& path);
