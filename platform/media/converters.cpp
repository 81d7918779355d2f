// Converter programs: masks from ffmpeg's readers and encoders or from a converter's output, and
// conversions as processes with a time limit.
#include "platform/media/converters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace platform::media {
namespace {

// Convert notices the end of a conversion, or its time limit, up to about this much late.
constexpr int kPollMs = 50;

// ffmpeg's readers (demuxers) and the mask bit each gives.
struct Reader {
  const char* demuxer;
  DWORD bit;
};
// One demuxer can stand for several kinds: "asf" gives the WMA bit here and both the ASF and WMV
// bits in the video table, since those files share one container.
constexpr Reader kSoundReaders[] = {{"aiff", kSoundAiff}, {"wav", kSoundWav}, {"asf", kSoundWma}};
constexpr Reader kVideoReaders[] = {{"asf", kVideoAsf}, {"avi", kVideoAvi},   {"mov", kVideoMov},
                                    {"mp4", kVideoMp4}, {"mpeg", kVideoMpeg}, {"asf", kVideoWmv}};
// The encoder each kind's conversions need.
constexpr const char* kSoundEncoder = "libmp3lame";
constexpr const char* kVideoEncoder = "flv";

// Only the exact file name counts, whatever the folder: "/usr/bin/ffmpeg" matches, "ffmpeg-static"
// does not and is treated as a plain converter. Both the query and the argument list depend on
// this choice.
bool IsFfmpeg(const QString& program) { return QFileInfo(program).fileName() == u"ffmpeg"; }

std::vector<std::u16string> Argv(const std::vector<QString>& arguments) {
  std::vector<std::u16string> argv;
  for (const QString& a : arguments) argv.push_back(U16(a));
  return argv;
}

// The names in the second column of ffmpeg's "-demuxers" or "-encoders" table; a demuxer
// line may name several ("mov,mp4,m4a,3gp,3g2,mj2").
QStringList TableNames(const std::string& output) {
  QStringList names;
  bool inTable = false;
  for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
    // The dashed line ends the legend; the lines above it also have columns and would otherwise
    // add false names.
    if (line.trimmed().startsWith(u"--")) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // " D  mov,mp4,m4a  QuickTime / MOV" becomes "D", "mov,mp4,m4a" and so on, and the second
    // column yields three names.
    const QStringList columns = line.simplified().split(u' ');
    if (columns.size() >= 2) names << columns[1].split(u',');
  }
  return names;
}

// Both runs share one time limit: of 3000 ms, a first run of 1000 leaves 2000 for the second. A
// missing encoder gives 0 whatever the readers are, since nothing could then be converted.
DWORD QueryFfmpeg(const QString& program, MediaKind kind, DWORD timeLimitMs) {
  const unsigned long long deadline = Clock().TickCount64() + timeLimitMs;
  auto left = [&] {
    const unsigned long long now = Clock().TickCount64();
    // Once the deadline has passed this gives 0; the unsigned subtraction would wrap to a huge
    // limit.
    return static_cast<DWORD>(now >= deadline ? 0 : deadline - now);
  };
  const CProgramRun encoders = RunProgram(Argv({program, "-hide_banner", "-encoders"}), left());
  if (!encoders.started || encoders.timedOut || encoders.exitCode != 0) return 0;
  const char* needed = kind == MediaKind::kSound ? kSoundEncoder : kVideoEncoder;
  if (!TableNames(encoders.output).contains(QLatin1String(needed))) return 0;
  const CProgramRun demuxers = RunProgram(Argv({program, "-hide_banner", "-demuxers"}), left());
  if (!demuxers.started || demuxers.timedOut || demuxers.exitCode != 0) return 0;
  const QStringList readers = TableNames(demuxers.output);
  DWORD mask = 0;
  auto add = [&](const auto& table) {
    for (const Reader& r : table) {
      if (readers.contains(QLatin1String(r.demuxer))) mask |= r.bit;
    }
  };
  if (kind == MediaKind::kSound) {
    add(kSoundReaders);
  } else {
    add(kVideoReaders);
  }
  return mask;
}

// A path as ffmpeg's file protocol takes it.
QString FileAddress(const QString& path) {
  // With the "file:" prefix a name such as "a:b.avi" is not read as a protocol, nor one with a
  // leading dash as an option.
  return QStringLiteral("file:") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// Takes the first word that is wholly a number of at most 32 bits: "formats: 0x1F ok" gives 31,
// while "mask=5" is passed over. With no such word the answer is 0, the same as for no formats.
DWORD MaskFromOutput(const QString& output) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  for (auto it = word.globalMatch(output); it.hasNext();) {
    const QString w = it.next().captured();
    bool ok = false;
    const qulonglong value =
        w.startsWith(u"0x", Qt::CaseInsensitive) ? w.mid(2).toULongLong(&ok, 16) : w.toULongLong(&ok, 10);
    if (ok && value <= 0xFFFFFFFFull) return static_cast<DWORD>(value);
  }
  return 0;
}

// Every failure, be it no program, no start, a timeout or a nonzero exit code, gives 0, so callers
// cannot tell it from a converter without formats.
DWORD QueryConverterFormats(const QString& program, MediaKind kind, DWORD timeLimitMs) {
  if (program.isEmpty()) return 0;
  if (IsFfmpeg(program)) return QueryFfmpeg(program, kind, timeLimitMs);
  const CProgramRun run = RunProgram(Argv({program}), timeLimitMs, 4096);
  if (!run.started || run.timedOut || run.exitCode != 0) return 0;
  return MaskFromOutput(QString::fromUtf8(run.output));
}

std::vector<QString> ConversionArguments(const QString& program, MediaKind kind, const QString& input,
                                         const QString& output) {
  // Any other converter is called with just two arguments, the absolute input path and then the
  // output path.
  if (!IsFfmpeg(program)) return {program, QFileInfo(input).absoluteFilePath(), QFileInfo(output).absoluteFilePath()};
  // "-nostdin" keeps ffmpeg from waiting on input, and "-y" overwrites an existing output without
  // asking. Options placed after the input apply to the output, so the order counts.
  std::vector<QString> argv{program, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", FileAddress(input)};
  if (kind == MediaKind::kSound) {
    argv.insert(argv.end(), {"-vn", "-codec:a", kSoundEncoder, "-q:a", "4", "-f", "mp3"});
  } else {
    // FLV holds MP3 sound only at a few sample rates, 44100 among them, so the sound is resampled
    // to that.
    argv.insert(argv.end(), {"-codec:v", kVideoEncoder, "-codec:a", kSoundEncoder, "-ar", "44100", "-f", "flv"});
  }
  argv.push_back(FileAddress(output));
  return argv;
}

CConversion::CConversion() = default;

CConversion::~CConversion() {
  // The test protects a finished result: Cancel ends in Finish(false), which deletes the output
  // file.
  if (m_running) Cancel();
}

bool CConversion::Start(const QString& program, MediaKind kind, const QString& input, const QString& output,
                        DWORD timeLimitMs) {
  if (m_running || program.isEmpty() || input.isEmpty() || output.isEmpty()) return false;
  m_process = std::make_unique<CProcess>();
  m_output = QFileInfo(output).absoluteFilePath();
  m_succeeded = m_timedOut = false;
  if (!m_process->Start(Argv(ConversionArguments(program, kind, input, output)))) {
    m_process.reset();
    return false;
  }
  // The limit runs from the successful start, but it is enforced only when IsRunning is called, so
  // the owner must keep polling.
  m_deadline = Clock().TickCount64() + timeLimitMs;
  m_running = true;
  return true;
}

bool CConversion::IsRunning() {
  if (!m_running) return false;
  // The exit is looked at before the deadline, so a process that ended in time still counts when
  // it is polled late.
  if (m_process->Wait(0) == WAIT_OBJECT_0) {
    // Starts as a failure, so a status that cannot be read is not taken for success.
    DWORD status = 1;
    m_process->GetExitCode(&status);
    const QFileInfo out(m_output);
    // An exit code of 0 is not enough: the output must also exist and hold at least one byte.
    Finish(status == 0 && out.isFile() && out.size() > 0);
    return false;
  }
  if (Clock().TickCount64() >= m_deadline) {
    m_timedOut = true;
    m_process->Terminate(1);
    Finish(false);
    return false;
  }
  return true;
}

void CConversion::Cancel() {
  if (m_running) m_process->Terminate(0);
  Finish(false);
}

void CConversion::Finish(bool ok) {
  m_running = false;
  m_succeeded = ok;
  // A failed or cancelled run leaves no partial file behind; a file that stood at that path before
  // the run goes too.
  if (!ok && !m_output.isEmpty()) QFile::remove(m_output);
}

bool Convert(const QString& program, MediaKind kind, const QString& input, const QString& output, DWORD timeLimitMs) {
  CConversion conversion;
  if (!conversion.Start(program, kind, input, output, timeLimitMs)) return false;
  while (conversion.IsRunning()) Clock().Sleep(kPollMs);
  // The loop ends only after IsRunning has called Finish, so the result is settled here.
  return conversion.Succeeded();
}

}  // namespace platform::media
