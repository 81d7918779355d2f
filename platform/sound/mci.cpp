// The media control interface: device ids, aliases, notification and the command strings, over
// the sound devices of sound_devices.cpp.
#include "platform/sound/mci.h"

#include <map>
#include <memory>
#include <optional>

#include "platform/shell/shell_execute.h"
#include "platform/ui/winuser.h"
#include "platform/win/text.h"

namespace platform {
namespace {

// Carries out the MCI commands open, play, stop, pause, status and close on sound devices held in
// one table by id. A command string is split into words, turned by SendString into a parameter
// block and sent through mciSendCommandW, so both forms meet the same checks; "close all" alone
// goes straight to Close. A device has to be opened before other commands can reach it, by its id
// or, in strings, by its alias. A play with notify leaves its window in the device, and the end of
// the sound, a stop, a pause, a close or a newer play with notify sends that window its one
// message.
struct CMciDevice {
  std::unique_ptr<ISoundDevice> device;
  QString alias;
  bool shareable = false;
  bool paused = false;
  HWND notifyWindow = nullptr;  // of the PLAY that waits to be told of its end
};

// Ids count up from 1 and a closed one is not handed out again, so a late report for a closed
// device does not hit a newer one. 0 is left to mean "none", as FindAlias uses it.
struct CMciState {
  std::map<MCIDEVICEID, std::unique_ptr<CMciDevice>> devices;
  MCIDEVICEID nextId = 1;
  SoundDeviceFactory factory;
};

// Made at the first call and never deleted, so the table can still be used while static objects
// are destroyed at exit.
CMciState& State() {
  static auto* state = new CMciState;
  return *state;
}

CMciDevice* Find(MCIDEVICEID id) {
  auto it = State().devices.find(id);
  return it == State().devices.end() ? nullptr : it->second.get();
}

MCIDEVICEID FindAlias(const QString& alias) {
  for (const auto& [id, d] : State().devices) {
    // Devices opened without an alias are passed over, so an empty name does not find them. Letter
    // case does not count, which also makes "Song" and "song" duplicates in Open.
    if (!d->alias.isEmpty() && d->alias.compare(alias, Qt::CaseInsensitive) == 0) return id;
  }
  return 0;
}

// Tells the window that waits on a play how it ended; a window is told once.
void Notify(MCIDEVICEID id, CMciDevice& d, WPARAM outcome) {
  // The window is cleared before the message is posted, which is what limits it to one message.
  // Posting returns at once, so the window's own handler does not run in the middle of a command.
  if (HWND window = std::exchange(d.notifyWindow, nullptr))
    PostMessageW(window, MM_MCINOTIFY, outcome, static_cast<LPARAM>(id));
}

MCIERROR Open(DWORD flags, MCI_OPEN_PARMSW* p) {
  if (!p) return MCIERR_MISSING_PARAMETER;
  if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName) return MCIERR_INVALID_DEVICE_NAME;
  const QString alias = flags & MCI_OPEN_ALIAS ? QStr(p->lpstrAlias) : QString();
  if ((flags & MCI_OPEN_ALIAS) && alias.isEmpty()) return MCIERR_MISSING_PARAMETER;
  if (!alias.isEmpty() && FindAlias(alias)) return MCIERR_DUPLICATE_ALIAS;
  CMciState& s = State();
  auto d = std::make_unique<CMciDevice>();
  d->device = s.factory ? s.factory() : MakeRealSoundDevice();
  // On failure the new device is destroyed here, before an id is used or the table or the caller's
  // block is touched.
  if (MCIERROR error = d->device->Open(QStr(p->lpstrElementName))) return error;
  d->alias = alias;
  d->shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
  const MCIDEVICEID id = s.nextId++;
  s.devices[id] = std::move(d);
  p->wDeviceID = id;
  return 0;
}

MCIERROR Play(MCIDEVICEID id, CMciDevice& d, DWORD flags, const MCI_PLAY_PARMS* p) {
  if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
  // The block is needed only by flags that read from it, so a plain play may pass null.
  if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) && !p) return MCIERR_MISSING_PARAMETER;
  if (flags & MCI_TO) return MCIERR_UNSUPPORTED_FUNCTION;
  // -1 stands for "no start given"; 0 could not, since it is a real position.
  const long long from = flags & MCI_FROM ? static_cast<long long>(p->dwFrom) : -1;
  HWND window = flags & MCI_NOTIFY ? reinterpret_cast<HWND>(p->dwCallback) : nullptr;
  // The window of the earlier play is told before the new play starts. A play without notify
  // leaves an earlier window waiting, and it then hears of the new play's end.
  if (flags & MCI_NOTIFY) Notify(id, d, MCI_NOTIFY_SUPERSEDED);
  MCIERROR error = d.device->Play(from, [id](bool ok) {
    // The device may have been closed meanwhile: look it up again.
    if (CMciDevice* now = Find(id)) Notify(id, *now, ok ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
  });
  if (error) return error;
  d.paused = false;
  // Stored only after the device has accepted the play: the caller of a refused play gets the
  // error and no message.
  if (window) d.notifyWindow = window;
  return 0;
}

MCIERROR Stop(MCIDEVICEID id, CMciDevice& d, bool pause) {
  // Has to be asked before the device is stopped. It makes a pause of an idle device report
  // "stopped" rather than "paused".
  const bool wasPlaying = d.device->IsPlaying();
  if (MCIERROR error = d.device->Stop()) return error;
  d.paused = pause && wasPlaying;
  // A pause ends the wait as well: the window gets "aborted" and hears nothing of the sound
  // afterwards unless a new play asks for it.
  Notify(id, d, MCI_NOTIFY_ABORTED);
  return 0;
}

MCIERROR Status(CMciDevice& d, DWORD flags, MCI_STATUS_PARMS* p) {
  if (!p || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (p->dwItem) {
    case MCI_STATUS_MODE:
      p->dwReturn = d.device->IsPlaying() ? MCI_MODE_PLAY : d.paused ? MCI_MODE_PAUSE : MCI_MODE_STOP;
      return 0;
    case MCI_STATUS_LENGTH: {
      const long long length = d.device->LengthMs();
      // A negative length is given as 0, since the unsigned result would turn it into a huge
      // number.
      p->dwReturn = length < 0 ? 0 : static_cast<DWORD_PTR>(length);
      return 0;
    }
    case MCI_STATUS_POSITION: p->dwReturn = static_cast<DWORD_PTR>(d.device->PositionMs()); return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

// The id must be in the table, as the entry is used without a test. mciSendCommandW has looked it
// up before, and "close all" takes it from the table itself.
MCIERROR Close(MCIDEVICEID id) {
  auto it = State().devices.find(id);
  // Has to come before the removal, because the waiting window is kept in the entry.
  Notify(id, *it->second, MCI_NOTIFY_ABORTED);
  // Out of the table first: a device that reports its end while going away finds nothing.
  std::unique_ptr<CMciDevice> device = std::move(it->second);
  State().devices.erase(it);
  return 0;
}

// The ending zero needs room too: "stopped" has 7 characters and fits from 8 on. With 7 the caller
// gets an empty string and an overflow error. Passing no buffer is not an error; the text is just
// dropped.
MCIERROR Answer(const QString& text, LPWSTR answer, UINT chars) {
  if (!answer || chars == 0) return 0;
  if (static_cast<UINT>(text.size()) >= chars) {
    answer[0] = 0;
    return MCIERR_PARAM_OVERFLOW;
  }
  std::copy(text.utf16(), text.utf16() + text.size(), answer);
  answer[text.size()] = 0;
  return 0;
}

// The keywords after a command's device; "wait" and "notify" are common to all.
struct CCommandWords {
  DWORD flags = 0;
  QString alias, item;
  std::optional<DWORD> from;
  bool shareable = false;
};

// Reads from the word at the given index on. A keyword given twice keeps its last value, and a
// keyword the verb has no use for is accepted without an error.
MCIERROR ReadKeywords(const std::vector<QString>& words, size_t at, CCommandWords& out) {
  for (; at < words.size(); ++at) {
    const QString w = words[at].toLower();
    // Moves the index onto the value, so the loop goes on with the word after it: in "alias a from
    // 500", "a" is never read as a keyword.
    auto value = [&](QString& into) {
      if (at + 1 >= words.size()) return false;
      into = words[++at];
      return true;
    };
    QString number;
    if (w == u"wait") {
      out.flags |= MCI_WAIT;
    } else if (w == u"notify") {
      out.flags |= MCI_NOTIFY;
    } else if (w == u"shareable") {
      out.shareable = true;
    } else if (w == u"alias") {
      if (!value(out.alias)) return MCIERR_MISSING_PARAMETER;
    } else if (w == u"type") {
      QString ignored;  // the device type follows from the element
      if (!value(ignored)) return MCIERR_MISSING_PARAMETER;
    } else if (w == u"from") {
      bool ok = false;
      if (!value(number)) return MCIERR_MISSING_PARAMETER;
      // Text that is not a whole number from 0 up to the unsigned limit fails, so "-5" and "abc"
      // both give the range error.
      out.from = number.toUInt(&ok);
      if (!ok) return MCIERR_OUTOFRANGE;
    } else if (w == u"mode" || w == u"length" || w == u"position") {
      out.item = w;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return 0;
}

MCIERROR SendString(const std::vector<QString>& words, LPWSTR answer, UINT chars, HWND callback) {
  if (words.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
  const QString verb = words[0].toLower();
  // Comes before the verb is examined, so a single unknown word gives "missing parameter" and not
  // "unrecognized command".
  if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
  CCommandWords k;
  if (MCIERROR error = ReadKeywords(words, 2, k)) return error;
  const DWORD notify = k.flags & MCI_NOTIFY;
  if (verb == u"open") {
    MCI_OPEN_PARMSW p;
    // Named strings, because the block keeps only pointers into them and they must live until the
    // open command has returned.
    const std::u16string element = U16(words[1]), alias = U16(k.alias);
    p.lpstrElementName = element.c_str();
    p.lpstrAlias = alias.c_str();
    // The alias flag is set only when an alias was given: Open refuses the flag with an empty
    // alias.
    const DWORD flags = MCI_OPEN_ELEMENT | (k.alias.isEmpty() ? 0 : MCI_OPEN_ALIAS) |
                        (k.shareable ? MCI_OPEN_SHAREABLE : 0) | (k.flags & MCI_WAIT);
    if (MCIERROR error = mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&p))) return error;
    return Answer(QString::number(p.wDeviceID), answer, chars);
  }
  if (verb == u"close" && words[1].compare(u"all", Qt::CaseInsensitive) == 0) {
    while (!State().devices.empty()) Close(State().devices.begin()->first);
    return 0;
  }
  const MCIDEVICEID id = FindAlias(words[1]);
  if (!id) return MCIERR_INVALID_DEVICE_NAME;
  const auto callbackValue = reinterpret_cast<DWORD_PTR>(callback);
  if (verb == u"play") {
    // The 0 used when no start was given is not read, as MCI_FROM is then not set; "play a from 0"
    // sets the flag and does start at 0.
    MCI_PLAY_PARMS p{callbackValue, k.from.value_or(0), 0};
    return mciSendCommandW(id, MCI_PLAY, k.flags | (k.from ? MCI_FROM : 0), reinterpret_cast<DWORD_PTR>(&p));
  }
  if (verb == u"stop" || verb == u"pause" || verb == u"close") {
    MCI_GENERIC_PARMS p{callbackValue};
    const UINT message = verb == u"stop" ? MCI_STOP : verb == u"pause" ? MCI_PAUSE : MCI_CLOSE;
    return mciSendCommandW(id, message, k.flags, reinterpret_cast<DWORD_PTR>(&p));
  }
  if (verb == u"status") {
    if (k.item.isEmpty()) return MCIERR_MISSING_PARAMETER;
    MCI_STATUS_PARMS p;
    p.dwItem = k.item == u"mode" ? MCI_STATUS_MODE : k.item == u"length" ? MCI_STATUS_LENGTH : MCI_STATUS_POSITION;
    if (MCIERROR error = mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM | notify, reinterpret_cast<DWORD_PTR>(&p))) {
      return error;
    }
    // Length and position are answered as numbers; only the mode is put into words.
    if (p.dwItem != MCI_STATUS_MODE) return Answer(QString::number(p.dwReturn), answer, chars);
    return Answer(p.dwReturn == MCI_MODE_PLAY    ? QStringLiteral("playing")
                  : p.dwReturn == MCI_MODE_PAUSE ? QStringLiteral("paused")
                                                 : QStringLiteral("stopped"),
                  answer, chars);
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace

// Affects devices opened from now on; the open ones stay as they are. An empty factory brings back
// the real devices, and the returned one lets a caller restore what was set.
SoundDeviceFactory SetSoundDeviceFactory(SoundDeviceFactory factory) {
  std::swap(State().factory, factory);
  return factory;
}

int OpenSoundDeviceCount() { return static_cast<int>(State().devices.size()); }

bool SoundDeviceIsShareable(MCIDEVICEID device) {
  CMciDevice* d = Find(device);
  return d && d->shareable;
}

}  // namespace platform

MCIERROR mciSendCommandW(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
  using namespace platform;
  const auto f = static_cast<DWORD>(flags);
  // Handled before the lookup, because a device being opened has no id yet.
  if (message == MCI_OPEN) return Open(f, reinterpret_cast<MCI_OPEN_PARMSW*>(param));
  CMciDevice* d = Find(device);
  if (!d) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_PLAY: return Play(device, *d, f, reinterpret_cast<const MCI_PLAY_PARMS*>(param));
    case MCI_STOP: return Stop(device, *d, false);
    case MCI_PAUSE: return Stop(device, *d, true);
    case MCI_STATUS: return Status(*d, f, reinterpret_cast<MCI_STATUS_PARMS*>(param));
    case MCI_CLOSE: return Close(device);
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

MCIERROR mciSendStringW(LPCWSTR command, LPWSTR answer, UINT answerChars, HWND callback) {
  // Emptied first, so a command that fails or has nothing to say leaves an empty string and not
  // the buffer's old text.
  if (answer && answerChars) answer[0] = 0;
  // The shared splitter lets a file name with blanks be quoted: open "a b.wav" alias s gives the
  // words open, a b.wav, alias and s.
  return platform::SendString(platform::SplitShellParameters(platform::QStr(command)), answer, answerChars, callback);
}
