/*
 * Checks CSoundPlayer against simulated sound devices and a manual clock: how it opens a device,
 * how it names and closes it, and how play, pause and stop move the position. Players come from
 * CreateSoundPlayer, which returns null when the file cannot be opened, and belong to the test, so
 * they are kept in unique pointers. The casts to CSoundPlayer reach the device number, alias and
 * state, which the tests use to ask the device itself.
 */
#include "dialogs/sound_player.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/sound/mci.h"
#include "platform/win/clock.h"
#include "support/environment.h"
#include "support/ui_test.h"
#include "support/wave_file.h"

namespace {

// The duration decides when playback ends on the manual clock; the file is a real one, since the
// player opens it by its path.
QString WriteWave(const std::string& name, int milliseconds) {
  const std::string dir = testing_support::MakeTempFolder("sound-player");
  return QString::fromStdString(testing_support::WriteFile(dir + "/" + name, testing_support::MakeWave(milliseconds)));
}

// A device that opens any file and plays nothing, for kinds the simulated device refuses.
class CAnyFileDevice : public platform::ISoundDevice {
 public:
  MCIERROR Open(const QString&) override { return 0; }
  // Never calls the completion function, so this device counts as playing until Stop.
  MCIERROR Play(long long, std::function<void(bool)>) override {
    m_playing = true;
    return 0;
  }
  MCIERROR Stop() override {
    m_playing = false;
    return 0;
  }
  bool IsPlaying() override { return m_playing; }
  long long LengthMs() override { return 1000; }
  long long PositionMs() override { return 0; }

 private:
  bool m_playing = false;
};

class SoundPlayerTest : public testing_support::UiTest {
 protected:
  // Asks the device through MCI and not the player, so a position the player merely remembered
  // could not pass the test. The answer is in milliseconds.
  long long Position(const CSoundPlayer& player) {
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_POSITION;
    mciSendCommandW(player.DeviceId(), MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status));
    return static_cast<long long>(status.dwReturn);
  }
  platform::CManualClock m_clock;
  platform::CClockScope m_clockScope{m_clock};
  platform::CSimulatedSoundScope m_simulated;
};

// The match looks at the lower-case ending of the path: "BEEP.WAV" is opened shareable, while
// "wav" without a dot is not.
TEST_F(SoundPlayerTest, OpenFlagsShareAllButWaveAndAiff) {
  const DWORD base = MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS;
  struct Case {
    const char16_t* path;
    bool shareable;
  } cases[] = {{u"/s/beep.wav", false}, {u"/s/beep.aif", false}, {u"/s/beep.aiff", false},
               {u"/s/beep.mp3", true},  {u"/s/BEEP.WAV", true},  {u"wav", false}};
  for (const Case& c : cases)
    EXPECT_EQ(CSoundPlayer::OpenFlags(QString::fromUtf16(c.path)), base | (c.shareable ? MCI_OPEN_SHAREABLE : 0))
        << QString::fromUtf16(c.path).toStdString();

  // Through the device: the wave opens for itself, the mp3 shareable.
  std::unique_ptr<ISoundPlayer> wave(CreateSoundPlayer(CFilePath(WriteWave("beep.wav", 1000))));
  ASSERT_NE(wave, nullptr);
  EXPECT_FALSE(platform::SoundDeviceIsShareable(static_cast<CSoundPlayer*>(wave.get())->DeviceId()));
  // Swapped in only for the mp3, which has no file behind it. The wave above keeps the simulated
  // device it already opened.
  const platform::SoundDeviceFactory previous =
      platform::SetSoundDeviceFactory([] { return std::make_unique<CAnyFileDevice>(); });
  std::unique_ptr<ISoundPlayer> mp3(CreateSoundPlayer(CFilePath(u"/nowhere/song.mp3"_qs)));
  // Restored before the assertion, because a failing ASSERT leaves the test at once and would
  // leave the replacement in place for later tests.
  platform::SetSoundDeviceFactory(previous);
  ASSERT_NE(mp3, nullptr);
  EXPECT_TRUE(platform::SoundDeviceIsShareable(static_cast<CSoundPlayer*>(mp3.get())->DeviceId()));
}

TEST_F(SoundPlayerTest, AliasesCountUpAndAMissingFileGivesNoPlayer) {
  const QString path = WriteWave("a.wav", 1000);
  std::unique_ptr<CSoundPlayer> first(static_cast<CSoundPlayer*>(CreateSoundPlayer(CFilePath(path))));
  std::unique_ptr<CSoundPlayer> second(static_cast<CSoundPlayer*>(CreateSoundPlayer(CFilePath(path))));
  ASSERT_TRUE(first && second);
  // Only the difference is checked: the numbering may have begun in an earlier test, so the first
  // alias has no fixed value.
  EXPECT_EQ(second->Alias().toInt(), first->Alias().toInt() + 1);
  // File names are compared without regard to case, as Windows does.
  EXPECT_TRUE(first->IsFile(CFilePath(path.toUpper())));
  EXPECT_FALSE(first->IsFile(CFilePath(path + u"x"_qs)));
  const int open = platform::OpenSoundDeviceCount();
  EXPECT_EQ(CreateSoundPlayer(CFilePath(path + u".missing.wav"_qs)), nullptr);
  // A failed creation must not leave a device open behind the null it returns.
  EXPECT_EQ(platform::OpenSoundDeviceCount(), open);
  second.reset();  // closes its device
  EXPECT_EQ(platform::OpenSoundDeviceCount(), open - 1);
}

TEST_F(SoundPlayerTest, PauseResumesWhereStopRestarts) {
  std::unique_ptr<CSoundPlayer> player(
      static_cast<CSoundPlayer*>(CreateSoundPlayer(CFilePath(WriteWave("tone.wav", 2000)))));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetState(), CSoundPlayer::kStopped);
  EXPECT_FALSE(player->PollPlaying());
  ASSERT_TRUE(player->Play());
  EXPECT_TRUE(player->PollPlaying());
  m_clock.Advance(700);
  ASSERT_TRUE(player->Pause());
  EXPECT_TRUE(player->IsPaused());
  EXPECT_FALSE(player->PollPlaying());
  // Paused 700 milliseconds in. Playing on for 300 more gives 1000, so a pause keeps the position,
  // whereas Stop followed by Play gives 0.
  EXPECT_EQ(Position(*player), 700);
  player->Play();  // on from the pause point
  m_clock.Advance(300);
  EXPECT_EQ(Position(*player), 1000);
  ASSERT_TRUE(player->Stop());
  EXPECT_EQ(player->GetState(), CSoundPlayer::kStopped);
  player->Play();  // from the start
  EXPECT_EQ(Position(*player), 0);
  // Played to its end, the next poll finds it stopped.
  m_clock.Advance(2500);
  // 2500 milliseconds are more than the tone's 2000. The player learns of the end only when
  // polled, so the state is read after the wait.
  testing_support::WaitFor([&] { return !player->PollPlaying(); }, 2000);
  EXPECT_EQ(player->GetState(), CSoundPlayer::kStopped);
}

}  // namespace
