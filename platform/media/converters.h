// The sound and video converter programs: asking one what it converts (its mask) and running a
// conversion, with an argument vector and a time limit.
//
// A converter is either ffmpeg (a program whose file name is "ffmpeg") or a program of the
// converters' own convention: started without arguments it writes its mask on its standard
// output (a decimal or 0x-hexadecimal number; its exit status only says whether it ran), started
// with the input and the output it converts. An exit status holds 8 bits, the masks need 28.
//
// For ffmpeg the mask is what it can read and write: the sound bits (0x10000 AIFF, 0x20000 WAV,
// 0x40000 WMA) when it has an MP3 encoder, the video bits (0x400000 ASF, 0x800000 AVI,
// 0x1000000 QuickTime, 0x2000000 MP4, 0x4000000 MPEG, 0x8000000 WMV) when it has a Flash video
// encoder, each for the reader it has. Its conversions write MP3 (sound) or Flash video; paths
// reach it as "file:" addresses of absolute paths, so no name is read as an option or a protocol.
//
// A conversion that outlives its time limit is killed; it succeeded when it ended with status 0
// and its output exists and is not empty. A failed or cancelled conversion leaves no output.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/win/types.h"

namespace platform {
class CProcess;
}

namespace platform::media {

enum class MediaKind { kSound, kVideo };

constexpr DWORD kSoundAiff = 0x10000;
constexpr DWORD kSoundWav = 0x20000;
constexpr DWORD kSoundWma = 0x40000;
constexpr DWORD kVideoAsf = 0x400000;
constexpr DWORD kVideoAvi = 0x800000;
constexpr DWORD kVideoMov = 0x1000000;
constexpr DWORD kVideoMp4 = 0x2000000;
constexpr DWORD kVideoMpeg = 0x4000000;
constexpr DWORD kVideoWmv = 0x8000000;

// The time a query may take.
constexpr DWORD kQueryTimeLimitMs = 2500;

// The program's mask for the kind; 0 when it cannot be started, fails, prints no number or
// overruns the limit.
DWORD QueryConverterFormats(const QString& program, MediaKind kind, DWORD timeLimitMs = kQueryTimeLimitMs);

// The mask in a converter's output: the first word that is a number.
DWORD MaskFromOutput(const QString& output);

// The argument vector of a conversion.
std::vector<QString> ConversionArguments(const QString& program, MediaKind kind, const QString& input,
                                         const QString& output);

// One conversion, polled by the program's progress dialog.
class CConversion {
 public:
  CConversion();
  ~CConversion();  // a conversion still running is killed and its output deleted
  CConversion(const CConversion&) = delete;
  CConversion& operator=(const CConversion&) = delete;

  // False when the program cannot be started.
  bool Start(const QString& program, MediaKind kind, const QString& input, const QString& output, DWORD timeLimitMs);
  // True while it runs; a conversion past its limit is killed here.
  bool IsRunning();
  bool Succeeded() const { return m_succeeded; }
  bool TimedOut() const { return m_timedOut; }
  // Ends the conversion and deletes its output.
  void Cancel();

 private:
  void Finish(bool ok);

  std::unique_ptr<CProcess> m_process;
  QString m_output;
  unsigned long long m_deadline = 0;
  bool m_running = false;
  bool m_succeeded = false;
  bool m_timedOut = false;
};

// Runs a conversion to its end or its limit; true when it succeeded.
bool Convert(const QString& program, MediaKind kind, const QString& input, const QString& output, DWORD timeLimitMs);

}  // namespace platform::media
