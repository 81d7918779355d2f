// The sound devices behind the media control interface: Qt Multimedia (with an audio output, or
// decoding in real time where the machine has none) and the simulated device of the tests.
#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <map>

#include "platform/sound/mci.h"
#include "platform/sound/wave_header.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"

namespace platform {
namespace {

// The header bytes the simulated device reads: enough for the chunks before the data.
constexpr qint64 kHeaderBytes = 64 * 1024;

// Qt Multimedia's GStreamer back end needs plugins a machine may lack and fails without them;
// its FFmpeg back end reads WAV and MP3 by itself. A choice made in the environment stands.
void ChooseMediaBackend() {
  static const bool chosen = [] {
    // An unset and an empty variable both count as no choice. The initializer runs once per
    // process, so later opens skip it.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return true;
  }();
  (void)chosen;
}

MCIERROR CheckReadable(const QString& path) {
  const QFileInfo info(path);
  // The directory test is needed because QFileInfo reports a directory as existing; it is answered
  // like a missing file.
  if (path.isEmpty() || !info.exists() || info.isDir()) return MCIERR_FILE_NOT_FOUND;
  return info.isReadable() ? 0 : MCIERR_INVALID_FILE;
}

// Plays to the machine's audio output.
class CSpeakerPlayback {
 public:
  // ended is the owner's m_ended, taken by reference: each Play puts a new callback there and the
  // handlers connected here, once, find the current one. The owner must keep it alive longer than
  // this object.
  CSpeakerPlayback(const QString& path, std::function<void(bool)>& ended) {
    m_player.setAudioOutput(&m_output);
    m_player.setSource(QUrl::fromLocalFile(path));
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, [&ended, this](QMediaPlayer::MediaStatus s) {
      // The callback is moved out before it runs, so it is called at most once per Play even if
      // InvalidMedia and errorOccurred both arrive, and it may start another Play without
      // overwriting the function being executed.
      if (s == QMediaPlayer::EndOfMedia && ended) std::exchange(ended, nullptr)(true);
      if (s == QMediaPlayer::InvalidMedia && ended) std::exchange(ended, nullptr)(false);
    });
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, [&ended](QMediaPlayer::Error, const QString&) {
      if (ended) std::exchange(ended, nullptr)(false);
    });
  }
  void Play(long long fromMs) {
    if (fromMs >= 0) m_player.setPosition(fromMs);
    m_player.play();
  }
  // Pause, because QMediaPlayer::stop() would go back to the start and a later Play(-1) could not
  // continue from here.
  void Stop() { m_player.pause(); }
  // The player's duration is 0 until it has loaded the media, which is passed on as unknown.
  long long Length() { return m_player.duration() > 0 ? m_player.duration() : -1; }
  long long Position() { return m_player.position(); }

 private:
  QMediaPlayer m_player;
  QAudioOutput m_output;
};

// Where no audio output exists: the sound is decoded as it would be for a speaker and its time
// runs on a timer, so the end comes when it would have come.
class CSilentPlayback {
 public:
  CSilentPlayback(const QString& path, std::function<void(bool)>& ended) : m_ended(ended) {
    m_decoder.setSource(QUrl::fromLocalFile(path));
    // Summed in microseconds and divided only in Length(), so rounding does not add up over the
    // buffers.
    QObject::connect(&m_decoder, &QAudioDecoder::bufferReady, [this] { m_decodedUs += m_decoder.read().duration(); });
    QObject::connect(&m_decoder, &QAudioDecoder::finished, [this] {
      m_decoded = true;
      Schedule();
    });
    QObject::connect(&m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [this](QAudioDecoder::Error) {
      m_failed = true;
      if (m_ended) std::exchange(m_ended, nullptr)(false);
    });
    m_end.setSingleShot(true);
    QObject::connect(&m_end, &QTimer::timeout, [this] {
      // Pins the position to the exact end, as the timer may fire a little late.
      m_basePosition = Length();
      m_playing = false;
      if (m_ended) std::exchange(m_ended, nullptr)(true);
    });
  }
  void Play(long long fromMs) {
    // Position() must be read before m_since restarts; otherwise the time already played would be
    // lost when fromMs is -1.
    m_basePosition = fromMs >= 0 ? fromMs : Position();
    m_since.start();
    m_playing = true;
    // The decoder runs through the sound once; later plays reuse the length it found.
    if (!m_decoded && !m_failed && !m_decoder.isDecoding()) m_decoder.start();
    Schedule();
  }
  void Stop() {
    m_basePosition = Position();
    m_playing = false;
    m_end.stop();
  }
  long long Length() { return m_decoded ? m_decodedUs / 1000 : -1; }
  long long Position() {
    const long long at = m_basePosition + (m_playing ? m_since.elapsed() : 0);
    // Until decoding is finished there is no length to clamp to, so the position simply follows
    // the elapsed time.
    return m_decoded ? std::min(at, Length()) : at;
  }

 private:
  // Sets the end timer once both facts are there: playing, and the full length known. Play and the
  // decoder's finished signal both call it, in whichever order they come. A 3000 ms sound played
  // from 1000 whose decoding takes 200 ms gets a timer of 3000 - 1200 = 1800 ms.
  void Schedule() {
    if (!m_playing || !m_decoded) return;
    m_end.start(static_cast<int>(std::max(0LL, Length() - Position())));
  }

  std::function<void(bool)>& m_ended;
  QAudioDecoder m_decoder;
  QTimer m_end;
  QElapsedTimer m_since;
  // The position when m_since was last started, or where the sound stands while not playing.
  long long m_basePosition = 0;
  long long m_decodedUs = 0;
  bool m_decoded = false;
  bool m_failed = false;
  bool m_playing = false;
};

class CQtSoundDevice final : public ISoundDevice {
 public:
  MCIERROR Open(const QString& path) override {
    if (MCIERROR error = CheckReadable(path)) return error;
    // Must come before the first use of Qt Multimedia, the audioOutputs() call below, because the
    // back end is picked when the library is first used.
    ChooseMediaBackend();
    if (QMediaDevices::audioOutputs().isEmpty()) {
      m_silent = std::make_unique<CSilentPlayback>(path, m_ended);
    } else {
      m_speaker = std::make_unique<CSpeakerPlayback>(path, m_ended);
    }
    return 0;
  }
  MCIERROR Play(long long fromMs, std::function<void(bool)> ended) override {
    // m_playing is cleared before the caller's callback runs, so IsPlaying() already answers false
    // inside it.
    m_ended = [this, ended = std::move(ended)](bool ok) {
      m_playing = false;
      if (ended) ended(ok);
    };
    m_playing = true;
    if (m_speaker) m_speaker->Play(fromMs);
    if (m_silent) m_silent->Play(fromMs);
    return 0;
  }
  MCIERROR Stop() override {
    // Dropped first, so nothing that happens while stopping can report an end.
    m_ended = nullptr;
    m_playing = false;
    if (m_speaker) m_speaker->Stop();
    if (m_silent) m_silent->Stop();
    return 0;
  }
  bool IsPlaying() override { return m_playing; }
  long long LengthMs() override { return m_speaker ? m_speaker->Length() : m_silent ? m_silent->Length() : -1; }
  long long PositionMs() override { return m_speaker ? m_speaker->Position() : m_silent ? m_silent->Position() : 0; }

 private:
  std::function<void(bool)> m_ended;
  bool m_playing = false;
  // Declared after m_ended, which they refer to, so they go first.
  std::unique_ptr<CSpeakerPlayback> m_speaker;
  std::unique_ptr<CSilentPlayback> m_silent;
};

class CSimulatedSoundDevice;
std::map<UINT_PTR, CSimulatedSoundDevice*>& SimulatedTimers() {
  // Never freed, so a device destroyed late in the process's exit can still take its timer out.
  static auto* timers = new std::map<UINT_PTR, CSimulatedSoundDevice*>;
  return *timers;
}

class CSimulatedSoundDevice final : public ISoundDevice {
 public:
  ~CSimulatedSoundDevice() override { CancelTimer(); }
  MCIERROR Open(const QString& path) override {
    if (MCIERROR error = CheckReadable(path)) return error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return MCIERR_INVALID_FILE;
    // A file whose data chunk header lies beyond these first bytes is refused as invalid.
    const std::optional<WaveFacts> facts = ReadWaveHeader(file.read(kHeaderBytes));
    if (!facts) return MCIERR_INVALID_FILE;
    m_length = static_cast<long long>(facts->lengthMs);
    return 0;
  }
  MCIERROR Play(long long fromMs, std::function<void(bool)> ended) override {
    // Starting exactly at the length is allowed; the sound then ends at the next check.
    if (fromMs > m_length) return MCIERR_OUTOFRANGE;
    // For -1 while already playing, PositionMs() still needs the old m_started, so it is read
    // before the next line replaces it.
    m_position = fromMs >= 0 ? fromMs : PositionMs();
    m_started = Clock().TickCount64();
    m_playing = true;
    m_ended = std::move(ended);
    ArmTimer();
    return 0;
  }
  MCIERROR Stop() override {
    m_position = PositionMs();
    m_playing = false;
    m_ended = nullptr;
    CancelTimer();
    return 0;
  }
  bool IsPlaying() override {
    // A query can therefore end the sound and run its callback, without waiting for the timer.
    CheckEnd();
    return m_playing;
  }
  long long LengthMs() override { return m_length; }
  long long PositionMs() override {
    if (!m_playing) return m_position;
    // With m_position 1000, m_started 5000 and the clock at 5400, the position is 1400.
    const long long at = m_position + static_cast<long long>(Clock().TickCount64() - m_started);
    return std::min(at, m_length);
  }

  static void OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = SimulatedTimers().find(id);
    if (it == SimulatedTimers().end()) return;
    it->second->CheckEnd();
    // Not ended yet (a timer runs at least 10 ms): wait again for the rest.
    if (SimulatedTimers().count(id)) it->second->ArmTimer();
  }

 private:
  void CheckEnd() {
    if (!m_playing || PositionMs() < m_length) return;
    m_position = m_length;
    m_playing = false;
    CancelTimer();
    // Last, with all state settled, since the callback may play again or destroy this device.
    if (m_ended) std::exchange(m_ended, nullptr)(true);
  }
  void ArmTimer() {
    CancelTimer();
    const long long left = std::max(0LL, m_length - PositionMs());
    // Without a window SetTimer chooses a new id, which is the key that leads OnTimer back to this
    // device.
    m_timer = SetTimer(nullptr, 0, static_cast<UINT>(std::min(left, 0x7FFFFFFFLL)), &OnTimer);
    if (m_timer) SimulatedTimers()[m_timer] = this;
  }
  void CancelTimer() {
    if (!m_timer) return;
    KillTimer(nullptr, m_timer);
    SimulatedTimers().erase(m_timer);
    m_timer = 0;
  }

  long long m_length = 0;
  long long m_position = 0;
  ULONGLONG m_started = 0;
  bool m_playing = false;
  UINT_PTR m_timer = 0;
  std::function<void(bool)> m_ended;
};

}  // namespace

std::unique_ptr<ISoundDevice> MakeRealSoundDevice() { return std::make_unique<CQtSoundDevice>(); }
std::unique_ptr<ISoundDevice> MakeSimulatedSoundDevice() { return std::make_unique<CSimulatedSoundDevice>(); }

// The previous factory is kept and put back by the destructor, so scopes nest if they end in
// reverse order.
CSimulatedSoundScope::CSimulatedSoundScope() : m_previous(SetSoundDeviceFactory(&MakeSimulatedSoundDevice)) {}
CSimulatedSoundScope::~CSimulatedSoundScope() { SetSoundDeviceFactory(std::move(m_previous)); }

}  // namespace platform
