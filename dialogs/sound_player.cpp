// The sound player over the media control interface.
#include "dialogs/sound_player.h"

namespace {

// A number is used up even when the opening fails, so the aliases of open devices may have gaps.
int g_nextAlias = 1;

}  // namespace

CSoundPlayer::CSoundPlayer(const CFilePath& path) : m_path(path) {}

// Without a device, as after a failed Open, there is nothing to close and Stop returns at once.
CSoundPlayer::~CSoundPlayer() {
  Stop();
  if (m_device) {
    MCI_GENERIC_PARMS close;
    mciSendCommandW(m_device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
  }
}

// "a.mp3" gets the shareable flag and "a.wav" does not; neither does a path shorter than 4
// characters.
DWORD CSoundPlayer::OpenFlags(const QString& path) {
  DWORD flags = MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS;
  // The suffix tests keep case: "WAV" opens shareable as any other kind.
  if (path.size() >= 4 && !path.endsWith(u"wav"_qs) && !path.endsWith(u"aif"_qs) && !path.endsWith(u"aiff"_qs))
    flags |= MCI_OPEN_SHAREABLE;
  return flags;
}

bool CSoundPlayer::Open() {
  m_alias = QString::number(g_nextAlias++);
  const std::u16string element = m_path.ToString().toStdU16String();
  const std::u16string alias = m_alias.toStdU16String();
  MCI_OPEN_PARMSW open;
  open.lpstrElementName = reinterpret_cast<LPCWSTR>(element.c_str());
  open.lpstrAlias = reinterpret_cast<LPCWSTR>(alias.c_str());
  // The device is 0 because none exists yet; MCI returns the new one's id in the structure.
  if (mciSendCommandW(0, MCI_OPEN, OpenFlags(m_path.ToString()), reinterpret_cast<DWORD_PTR>(&open)) != 0) return false;
  m_device = open.wDeviceID;
  return m_device != 0;
}

bool CSoundPlayer::PollPlaying() {
  if (m_state != kPlaying) return false;
  MCI_STATUS_PARMS status;
  status.dwItem = MCI_STATUS_MODE;
  // A failed query answers false but leaves the state at playing; only an answer other than "play"
  // changes it to stopped.
  if (mciSendCommandW(m_device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)) != 0)
    return false;
  if (status.dwReturn == MCI_MODE_PLAY) return true;
  m_state = kStopped;
  return false;
}

bool CSoundPlayer::Play() {
  if (m_state == kPlaying) return true;
  if (!m_device) return false;
  MCI_PLAY_PARMS play;
  DWORD flags = MCI_NOTIFY;
  // From the stopped state the sound is rewound: MCI_FROM makes the device read dwFrom. From the
  // paused state the flag stays off, dwFrom is ignored and the sound goes on from its position.
  if (m_state == kStopped && Stop()) {
    flags |= MCI_FROM;
    play.dwFrom = 0;
  }
  if (mciSendCommandW(m_device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play)) != 0) return false;
  m_state = kPlaying;
  return true;
}

bool CSoundPlayer::Stop() {
  if (!m_device) return false;
  MCI_GENERIC_PARMS stop;
  if (mciSendCommandW(m_device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop)) != 0) return false;
  m_state = kStopped;
  return true;
}

// The device is really stopped; kPaused then replaces the kStopped that Stop has set, which is
// what keeps Play from rewinding.
bool CSoundPlayer::Pause() {
  if (!Stop()) return false;
  m_state = kPaused;
  return true;
}

bool CSoundPlayer::IsFile(const CFilePath& path) { return PathEqualsNoCase(m_path.ToString(), path.ToString()); }

ISoundPlayer* CreateSoundPlayer(const CFilePath& path) {
  auto* player = new CSoundPlayer(path);
  if (!player->Open()) {
    delete player;
    return nullptr;
  }
  return player;
}
