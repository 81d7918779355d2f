// The media control interface: the simulated device's state machine on a manual clock, the
// command strings, wave headers, and a wave file played to its end through Qt Multimedia.
#include "platform/sound/mci.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include "platform/sound/wave_header.h"
#include "platform/ui/pump.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "support/environment.h"
#include "support/ui_test.h"
#include "support/wave_file.h"

namespace {

using platform::WStr;

QByteArray Wave(int milliseconds, bool withListChunk = false) {
  return QByteArray::fromStdString(testing_support::MakeWave(milliseconds, withListChunk));
}

// Each call uses a new folder, so equal names from different tests do not meet.
QString WriteWave(const std::string& name, int milliseconds) {
  const std::string dir = testing_support::MakeTempFolder("sound");
  return QString::fromStdString(testing_support::WriteFile(dir + "/" + name, Wave(milliseconds).toStdString()));
}

// The id is copied out even when opening fails, so callers check the error before they use it.
// Further flags, such as MCI_OPEN_SHAREABLE, come in through extra.
MCIERROR OpenFile(const QString& path, const QString& alias, MCIDEVICEID* id, DWORD extra = 0) {
  MCI_OPEN_PARMSW p;
  p.lpstrElementName = WStr(path);
  p.lpstrAlias = WStr(alias);
  const MCIERROR error = mciSendCommandW(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | extra,
                                         reinterpret_cast<DWORD_PTR>(&p));
  *id = p.wDeviceID;
  return error;
}

// Gives 0 when the command fails, which is none of the MCI modes and so cannot be taken for a real
// state.
DWORD Mode(MCIDEVICEID id) {
  MCI_STATUS_PARMS p;
  p.dwItem = MCI_STATUS_MODE;
  if (mciSendCommandW(id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&p)) != 0) return 0;
  return static_cast<DWORD>(p.dwReturn);
}

// MCI_FROM is set only when a position is given: 0 restarts from the beginning, while no value
// continues from where the device stands. Without MCI_WAIT the call returns while the sound still
// plays, and the end is told to the window.
MCIERROR PlayNotify(MCIDEVICEID id, HWND window, std::optional<DWORD> from = std::nullopt) {
  MCI_PLAY_PARMS p;
  p.dwCallback = reinterpret_cast<DWORD_PTR>(window);
  p.dwFrom = from.value_or(0);
  return mciSendCommandW(id, MCI_PLAY, MCI_NOTIFY | (from ? MCI_FROM : 0), reinterpret_cast<DWORD_PTR>(&p));
}

// For the commands that need no parameters of their own: stop, pause and close.
MCIERROR Send(MCIDEVICEID id, UINT message) {
  MCI_GENERIC_PARMS p;
  return mciSendCommandW(id, message, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p));
}

using NoticeList = std::vector<std::pair<WPARAM, LPARAM>>;

// Gives each test a window that records its messages and a simulated device whose time moves only
// when the test advances the clock.
class SimulatedSound : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_window.CreateTopLevel()); }
  void TearDown() override {
    // Closes what a test left open, also after a failed ASSERT, while the window that may be
    // waiting for a notice still exists.
    MCIERROR ignored = mciSendStringW(u"close all", nullptr, 0, nullptr);
    (void)ignored;
    m_window.DestroyWindow();
  }
  // The notifications the window has received since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> Notices() {
    // Notices wait in the message queue until they are pumped, so this has to come before the log
    // is read.
    platform::ui::PumpWaitingMessages();
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    for (const auto& r : m_window.log) {
      if (r.message == MM_MCINOTIFY) notices.emplace_back(r.wParam, r.lParam);
    }
    // Clears the whole log, other messages included, so the next call reports only what is new.
    m_window.Clear();
    return notices;
  }

  // Declared before the scope that refers to it, so it is also destroyed after that scope.
  platform::CManualClock m_clock;
  platform::CClockScope m_clockScope{m_clock};
  platform::CSimulatedSoundScope m_simulated;
  testing_support::CRecordingWnd m_window;
};

TEST_F(SimulatedSound, RunsThePlayerThroughPlayStopPauseAndItsEnd) {
  const QString path = WriteWave("tone.wav", 2000);
  MCIDEVICEID id = 0;
  ASSERT_EQ(OpenFile(path, "1", &id), 0u);
  ASSERT_NE(id, 0u);
  HWND w = m_window.GetSafeHwnd();
  const auto lp = static_cast<LPARAM>(id);
  EXPECT_EQ(Mode(id), MCI_MODE_STOP);

  ASSERT_EQ(PlayNotify(id, w, 0), 0u);
  EXPECT_EQ(Mode(id), MCI_MODE_PLAY);
  // The position is now 500 of 2000 ms.
  m_clock.Advance(500);
  EXPECT_EQ(Notices(), NoticeList{});
  // Stopping tells the waiting window that its play was cut short; the position stays.
  EXPECT_EQ(Send(id, MCI_STOP), 0u);
  EXPECT_EQ(Mode(id), MCI_MODE_STOP);
  EXPECT_EQ(Notices(), (NoticeList{{MCI_NOTIFY_ABORTED, lp}}));

  // Play without a position continues; a second play with notification supersedes the first.
  ASSERT_EQ(PlayNotify(id, w), 0u);
  // Continuing from 500, this brings the position to 1500.
  m_clock.Advance(1000);
  ASSERT_EQ(PlayNotify(id, w), 0u);
  EXPECT_EQ(Notices(), (NoticeList{{MCI_NOTIFY_SUPERSEDED, lp}}));
  // Only the second play is still waiting, so the pause gives one notice, not two.
  EXPECT_EQ(Send(id, MCI_PAUSE), 0u);
  EXPECT_EQ(Mode(id), MCI_MODE_PAUSE);
  EXPECT_EQ(Notices(), (NoticeList{{MCI_NOTIFY_ABORTED, lp}}));
  MCI_STATUS_PARMS position;
  position.dwItem = MCI_STATUS_POSITION;
  ASSERT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&position)), 0u);
  // 500 + 1000: neither the stop nor the superseding play moved the position back.
  EXPECT_EQ(position.dwReturn, 1500u);

  // The last 500 ms: the end comes through the timer, once.
  ASSERT_EQ(PlayNotify(id, w), 0u);
  // 2000 - 1500 leaves 500 ms, so after 499 the device must still be playing; the next millisecond
  // ends it.
  m_clock.Advance(499);
  EXPECT_EQ(Notices(), NoticeList{});
  EXPECT_EQ(Mode(id), MCI_MODE_PLAY);
  m_clock.Advance(1);
  EXPECT_EQ(Notices(), (NoticeList{{MCI_NOTIFY_SUCCESSFUL, lp}}));
  EXPECT_EQ(Mode(id), MCI_MODE_STOP);
  // Long after the end, no second notice may come.
  m_clock.Advance(5000);
  EXPECT_EQ(Notices(), NoticeList{});

  // From the start again, without a window to tell; then closing ends the device.
  ASSERT_EQ(PlayNotify(id, nullptr, 0), 0u);
  EXPECT_EQ(Mode(id), MCI_MODE_PLAY);
  EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  // A closed id is no longer valid, even for a command that would change nothing.
  EXPECT_EQ(Send(id, MCI_STOP), MCIERR_INVALID_DEVICE_ID);
  EXPECT_EQ(platform::OpenSoundDeviceCount(), 0);
  m_clock.Advance(5000);
  EXPECT_EQ(Notices(), NoticeList{});
}

TEST_F(SimulatedSound, OpensOnlyWhatItCanAndKeepsEachAliasOnce) {
  const QString wave = WriteWave("a.wav", 100);
  const QString text = QString::fromStdString(
      testing_support::WriteFile(testing_support::MakeTempFolder("notwave") + "/b.wav", "not a wave at all"));
  MCIDEVICEID first = 0, second = 0, other = 0;
  ASSERT_EQ(OpenFile(wave, "7", &first), 0u);
  EXPECT_FALSE(platform::SoundDeviceIsShareable(first));
  // The alias is taken while the first device is open, even for the same file.
  EXPECT_EQ(OpenFile(wave, "7", &other), MCIERR_DUPLICATE_ALIAS);
  // The same file again, shareable, is a device of its own.
  ASSERT_EQ(OpenFile(wave, "8", &second, MCI_OPEN_SHAREABLE), 0u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(platform::SoundDeviceIsShareable(second));
  EXPECT_EQ(OpenFile(wave + ".missing", "9", &other), MCIERR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenFile(text, "9", &other), MCIERR_INVALID_FILE);
  EXPECT_EQ(OpenFile({}, "9", &other), MCIERR_FILE_NOT_FOUND);
  // None of the failed attempts above left a device behind.
  EXPECT_EQ(platform::OpenSoundDeviceCount(), 2);
  EXPECT_EQ(Mode(12345), 0u) << "an unknown device";
  MCI_PLAY_PARMS p;
  // Playing with MCI_WAIT is refused instead of blocking the caller.
  EXPECT_EQ(mciSendCommandW(first, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)), MCIERR_UNSUPPORTED_FUNCTION);
  // One millisecond past the end of the 100 ms wave.
  p.dwFrom = 101;
  EXPECT_EQ(mciSendCommandW(first, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&p)), MCIERR_OUTOFRANGE);
}

TEST_F(SimulatedSound, CarriesOutCommandStrings) {
  const QString path = WriteWave("with blanks.wav", 1000);
  // One buffer shared by all the calls through send, so an answer is read before the next command
  // goes out.
  WCHAR answer[32];
  auto send = [&](const QString& command, HWND callback = nullptr) {
    return mciSendStringW(WStr(command), answer, 32, callback);
  };
  // The file name holds a blank, so the path is quoted to stay one word. The answer to open is the
  // new device's id, written as text.
  ASSERT_EQ(send("open \"" + path + "\" type waveaudio alias tone shareable wait"), 0u);
  const auto id = platform::QStr(answer).toUInt();
  EXPECT_TRUE(platform::SoundDeviceIsShareable(id));
  EXPECT_EQ(send("status tone mode"), 0u);
  EXPECT_EQ(platform::QStr(answer), "stopped");
  // An alias is found whatever its case.
  EXPECT_EQ(send("status TONE length"), 0u);
  EXPECT_EQ(platform::QStr(answer), "1000");
  EXPECT_EQ(send("play tone from 250 notify", m_window.GetSafeHwnd()), 0u);
  EXPECT_EQ(send("status tone mode"), 0u);
  EXPECT_EQ(platform::QStr(answer), "playing");
  // Started at 250 of 1000 ms, the sound ends after 750.
  m_clock.Advance(750);
  EXPECT_EQ(Notices(), (NoticeList{{MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(id)}}));
  // "1000" with its closing zero needs five characters, so three are too few.
  WCHAR tiny[3];
  EXPECT_EQ(mciSendStringW(u"status tone length", tiny, 3, nullptr), MCIERR_PARAM_OVERFLOW);

  struct Case {
    QString command;
    MCIERROR error;
  };
  // The alias tone must stay open through these rows: the last one relies on it to be a duplicate.
  // "from" without a value is a missing parameter, while "from -3" is a value out of range.
  const Case failures[] = {
      {"", MCIERR_UNRECOGNIZED_COMMAND},
      {"rewind tone", MCIERR_UNRECOGNIZED_COMMAND},
      {"play nothing", MCIERR_INVALID_DEVICE_NAME},
      {"play tone loudly", MCIERR_UNRECOGNIZED_KEYWORD},
      {"play tone from", MCIERR_MISSING_PARAMETER},
      {"play tone from -3", MCIERR_OUTOFRANGE},
      {"status tone", MCIERR_MISSING_PARAMETER},
      {"open \"" + path + "\" alias", MCIERR_MISSING_PARAMETER},
      {"open \"" + path + "\" alias tone", MCIERR_DUPLICATE_ALIAS},
  };
  for (const Case& c : failures) EXPECT_EQ(send(c.command), c.error) << c.command.toStdString();
  EXPECT_EQ(send("close tone"), 0u);
  // Closing also releases the alias, so the name is unknown again.
  EXPECT_EQ(send("status tone mode"), MCIERR_INVALID_DEVICE_NAME);
}

TEST(WaveHeader, GivesTheLengthOnlyOfAWellFormedHeader) {
  const QByteArray good = Wave(1500, true);
  ASSERT_TRUE(platform::ReadWaveHeader(good));
  EXPECT_EQ(platform::ReadWaveHeader(good)->lengthMs, 1500u);
  EXPECT_EQ(platform::ReadWaveHeader(good)->sampleRate, 8000u);
  // The length comes from the size the data chunk states, so a file cut off after that chunk's
  // header still gives 1500 ms.
  EXPECT_EQ(platform::ReadWaveHeader(good.left(60))->lengthMs, 1500u) << "the data's own bytes need not be there";

  QByteArray zeroRate = good;
  // Bytes 28 to 31 of a wave header hold the bytes per second; with zero there, no length can be
  // worked out.
  zeroRate.replace(28, 4, QByteArray(4, '\0'));
  QByteArray hugeChunk = good;
  hugeChunk.replace(40, 4, QByteArray(4, '\xff'));  // the LIST chunk says 4 GB
  QByteArray dataFirst = Wave(100);
  dataFirst.replace(12, 4, "junk");  // no format before the data
  // The literal needs its length of 12 spelled out, as it would otherwise end at its first zero
  // byte. The cuts fall inside the 12 bytes of the RIFF header (11) and inside the format chunk
  // (30).
  for (const QByteArray& bad : {QByteArray(), good.left(11), QByteArray("RIFF\0\0\0\0WAVX", 12), zeroRate, hugeChunk,
                                dataFirst, good.left(30)}) {
    EXPECT_FALSE(platform::ReadWaveHeader(bad)) << bad.left(16).toHex().toStdString();
  }
}

// The real back end: with a speaker where the machine has one, else decoded in real time. The
// MP3 is made from the wave by ffmpeg where it is installed.
TEST(QtSound, PlaysWaveAndMp3FilesToTheirEnd) {
  // Made here rather than by the fixture, so neither the simulated device nor the manual clock is
  // in force.
  testing_support::CRecordingWnd window;
  ASSERT_TRUE(window.CreateTopLevel());
  const QString wave = WriteWave("real.wav", 300);
  std::vector<QString> files{wave};
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  // Without ffmpeg the test still runs, with the wave file alone.
  if (!ffmpeg.isEmpty()) {
    const QString mp3 = QString(wave).replace(".wav", ".mp3");
    platform::CProcess encoder;
    ASSERT_TRUE(encoder.Start(
        {platform::U16(ffmpeg), u"-nostdin", u"-loglevel", u"error", u"-i", platform::U16(wave), platform::U16(mp3)}));
    ASSERT_EQ(encoder.Wait(30'000), WAIT_OBJECT_0);
    files.push_back(mp3);
  }
  for (const QString& file : files) {
    window.Clear();
    MCIDEVICEID id = 0;
    ASSERT_EQ(OpenFile(file, "real", &id, file.endsWith(".mp3") ? MCI_OPEN_SHAREABLE : 0), 0u);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(PlayNotify(id, window.GetSafeHwnd(), 0), 0u);
    EXPECT_EQ(Mode(id), MCI_MODE_PLAY);
    // Both queues are served: Qt's events keep the playback going, and the pump hands the notice
    // to the window. A sound that never ends fails after 20 seconds.
    while (window.Count(MM_MCINOTIFY) == 0 && timer.elapsed() < 20'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      platform::ui::PumpWaitingMessages();
    }
    // Stops the test when no notice came, so the last log entry is read only if there is one.
    ASSERT_EQ(window.Count(MM_MCINOTIFY), 1u) << file.toStdString();
    EXPECT_EQ(window.log.back().wParam, MCI_NOTIFY_SUCCESSFUL) << file.toStdString();
    EXPECT_GE(timer.elapsed(), 250) << "the sound took its time";
    EXPECT_EQ(Mode(id), MCI_MODE_STOP);
    MCI_STATUS_PARMS length;
    length.dwItem = MCI_STATUS_LENGTH;
    ASSERT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&length)), 0u);
    // The margin of 60 ms, so 240 to 360, leaves room for MP3, which is stored in whole frames and
    // can come out longer than its source.
    EXPECT_NEAR(static_cast<double>(length.dwReturn), 300.0, 60.0) << file.toStdString();
    // The next file opens under the same alias, which would be a duplicate if this device stayed
    // open.
    EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  }
  window.DestroyWindow();
}

}  // namespace
