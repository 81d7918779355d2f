// The media converters: ffmpeg's masks and a WAV made into MP3, a converter's mask read from its
// output, and conversions that fail or overrun their limit.
#include "platform/media/converters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QStandardPaths>
#include <chrono>
#include <thread>

#include "support/environment.h"
#include "support/wave_file.h"

namespace {

using platform::media::MediaKind;

QString Ffmpeg() { return QStandardPaths::findExecutable("ffmpeg"); }

// A converter of our own convention: a shell script with the given body.
QString FakeConverter(const std::string& dir, const std::string& body) {
  const std::string path = testing_support::WriteFile(dir + "/converter", "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0700);
  return QString::fromStdString(path);
}

std::string Wave() { return testing_support::MakeWave(500); }

TEST(Converters, FfmpegReportsWhatItReadsAndMakesMp3OfAWave) {
  if (Ffmpeg().isEmpty()) GTEST_SKIP() << "ffmpeg is not installed (tools/install-deps installs it)";
  const DWORD sound = platform::media::QueryConverterFormats(Ffmpeg(), MediaKind::kSound, 10'000);
  EXPECT_EQ(sound, platform::media::kSoundAiff | platform::media::kSoundWav | platform::media::kSoundWma);
  const DWORD video = platform::media::QueryConverterFormats(Ffmpeg(), MediaKind::kVideo, 10'000);
  EXPECT_EQ(video & 0x0FC00000u, 0x0FC00000u) << std::hex << video;
  EXPECT_EQ(video & ~0x0FC00000u, 0u);

  // A name that ffmpeg would otherwise take for an option or a protocol.
  const std::string dir = testing_support::MakeTempFolder("ffmpeg");
  const QString input = QString::fromStdString(testing_support::WriteFile(dir + "/-y concat:a.wav", Wave()));
  const QString output = QString::fromStdString(dir + "/out.mp3");
  ASSERT_TRUE(platform::media::Convert(Ffmpeg(), MediaKind::kSound, input, output, 30'000));
  QFile mp3(output);
  ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
  const QByteArray head = mp3.read(3);
  const bool frame =
      head.size() == 3 && static_cast<uint8_t>(head[0]) == 0xFF && (static_cast<uint8_t>(head[1]) & 0xE0) == 0xE0;
  EXPECT_TRUE(head == "ID3" || frame) << head.toHex().toStdString();

  // A file that is no sound fails and leaves nothing.
  const QString text = QString::fromStdString(testing_support::WriteFile(dir + "/text.wav", "not a sound"));
  EXPECT_FALSE(platform::media::Convert(Ffmpeg(), MediaKind::kSound, text, dir.c_str() + QString("/bad.mp3"), 30'000));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/bad.mp3")));
}

TEST(Converters, ReadTheMaskFromAConvertersOutputNotItsStatus) {
  const std::string dir = testing_support::MakeTempFolder("fake");
  struct Case {
    std::string body;
    DWORD mask;
  };
  const Case cases[] = {
      {"echo 'formats: 0x0FC00000'\n", 0x0FC00000},  // more than an exit status can carry
      {"echo 458752\n", 0x70000},
      {"echo 0x30000; exit 3\n", 0},  // it failed
      {"echo none\n", 0},
      {"echo 99999999999\n", 0},
      {"exec sleep 30\n", 0},  // overruns the limit
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::media::QueryConverterFormats(FakeConverter(dir, c.body), MediaKind::kVideo, 500), c.mask)
        << c.body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.body;
  }
  EXPECT_EQ(platform::media::QueryConverterFormats(QString::fromStdString(dir + "/missing"), MediaKind::kSound), 0u);
}

TEST(Converters, RunAConverterWithItsPathsAndKillItAtItsLimit) {
  const std::string dir = testing_support::MakeTempFolder("run");
  const QString input = QString::fromStdString(testing_support::WriteFile(dir + "/in put.wav", Wave()));
  const QString output = QString::fromStdString(dir + "/out.mp3");
  const QString copier = FakeConverter(dir, "[ \"$#\" = 2 ] && cp \"$1\" \"$2\"\n");
  EXPECT_EQ(platform::media::ConversionArguments(copier, MediaKind::kSound, input, output),
            (std::vector<QString>{copier, input, output}));
  EXPECT_TRUE(platform::media::Convert(copier, MediaKind::kSound, input, output, 10'000));

  // Past its limit a conversion is killed and what it wrote removed.
  const QString slow = FakeConverter(dir, "echo partial > \"$2\"\nexec sleep 30\n");
  platform::media::CConversion conversion;
  ASSERT_TRUE(conversion.Start(slow, MediaKind::kVideo, input, QString::fromStdString(dir + "/slow.flv"), 300));
  const auto start = std::chrono::steady_clock::now();
  while (conversion.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(conversion.TimedOut());
  EXPECT_FALSE(conversion.Succeeded());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/slow.flv")));

  // Cancelled by the user: the same.
  ASSERT_TRUE(conversion.Start(slow, MediaKind::kVideo, input, QString::fromStdString(dir + "/cut.flv"), 30'000));
  while (!QFile::exists(QString::fromStdString(dir + "/cut.flv")))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  conversion.Cancel();
  EXPECT_FALSE(conversion.IsRunning());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/cut.flv")));
  // An empty output is no success.
  EXPECT_FALSE(platform::media::Convert(FakeConverter(dir, ": > \"$2\"\n"), MediaKind::kSound, input,
                                        QString::fromStdString(dir + "/empty.mp3"), 10'000));
}

}  // namespace
