// Sound through the media control interface: mciSendCommandW and mciSendStringW with OPEN (an
// element, an alias, the share flag), PLAY (from a position, with notification), STOP, PAUSE,
// STATUS (mode, length, position) and CLOSE.
//
// Each open gets its own device and id (from 1), whatever the share flag says; the flag is kept
// for the device's STATUS but never refuses an open. An alias names one open device at a time
// (MCIERR_DUPLICATE_ALIAS otherwise). A PLAY with MCI_NOTIFY and a callback window posts
// MM_MCINOTIFY (wParam the outcome, lParam the device id) to that window when the sound ends
// (MCI_NOTIFY_SUCCESSFUL), when STOP, PAUSE or CLOSE cuts it short (MCI_NOTIFY_ABORTED) or when
// another PLAY with notification replaces it (MCI_NOTIFY_SUPERSEDED). PLAY with MCI_WAIT is not
// offered: nothing here blocks the UI thread for the length of a sound.
//
// Devices: the real one plays through Qt Multimedia (WAV, MP3 and whatever its back end reads);
// on a machine without an audio output it still decodes the whole sound and keeps its time, so
// a sound ends when it would have ended on a speaker. The simulated one (tests) reads only the
// length from a wave file's header and keeps time on platform::Clock(): a test moves the clock
// and calls PumpWaitingMessages() to let a sound end. Everything runs on the UI thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/win/types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_STATUS = 0x0814;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;

constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
constexpr DWORD MCI_STATUS_MODE = 0x00000004;

constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_PAUSE = 529;

constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = 290;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback = 0;
};
struct MCI_OPEN_PARMSW {
  DWORD_PTR dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  LPCWSTR lpstrDeviceType = nullptr;
  LPCWSTR lpstrElementName = nullptr;
  LPCWSTR lpstrAlias = nullptr;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD dwFrom = 0;
  DWORD dwTo = 0;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD_PTR dwReturn = 0;
  DWORD dwItem = 0;
  DWORD dwTrack = 0;
};

// param points to the command's record (MCI_OPEN_PARMSW, MCI_PLAY_PARMS, MCI_STATUS_PARMS or
// MCI_GENERIC_PARMS); 0 or an MCIERR_ code.
MCIERROR mciSendCommandW(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);
// The same as text: "open <element> [type <t>] alias <a> [shareable]", "play <a> [from <ms>]
// [notify]", "stop <a>", "pause <a>", "status <a> mode|length|position", "close <a>" or
// "close all", each may end in "wait"; an element with blanks is written in double quotes. The
// answer of STATUS (the mode as "playing", "stopped" or "paused", or a number) and of OPEN (the
// device id) goes to the buffer.
MCIERROR mciSendStringW(LPCWSTR command, LPWSTR answer, UINT answerChars, HWND callback);

namespace platform {

// What one open sound device does; the media control interface keeps the rest (ids, aliases,
// notification).
class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  virtual MCIERROR Open(const QString& path) = 0;
  // Plays from the position (milliseconds; -1 continues where it stopped). ended runs on the UI
  // thread once the sound has played to its end (true) or failed (false), not after Stop.
  virtual MCIERROR Play(long long fromMs, std::function<void(bool)> ended) = 0;
  // Stops where it is.
  virtual MCIERROR Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual long long LengthMs() = 0;  // -1 while unknown
  virtual long long PositionMs() = 0;
};

using SoundDeviceFactory = std::function<std::unique_ptr<ISoundDevice>()>;

// The devices that OPEN makes: the real ones by default. Answers the previous factory.
SoundDeviceFactory SetSoundDeviceFactory(SoundDeviceFactory factory);
std::unique_ptr<ISoundDevice> MakeRealSoundDevice();
// A device that plays nothing: wave files only, the length from their header, time from
// platform::Clock().
std::unique_ptr<ISoundDevice> MakeSimulatedSoundDevice();

// The simulated devices for the scope of a test.
class CSimulatedSoundScope {
 public:
  CSimulatedSoundScope();
  ~CSimulatedSoundScope();
  CSimulatedSoundScope(const CSimulatedSoundScope&) = delete;
  CSimulatedSoundScope& operator=(const CSimulatedSoundScope&) = delete;

 private:
  SoundDeviceFactory m_previous;
};

// The open devices, and an open device's share flag (false for an unknown id).
int OpenSoundDeviceCount();
bool SoundDeviceIsShareable(MCIDEVICEID device);

}  // namespace platform
