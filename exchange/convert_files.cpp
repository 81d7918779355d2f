// CConvertFiles: one conversion run by the media layer and judged by its output.
#include "exchange/convert_files.h"

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "platform/media/converters.h"
#include "platform/ui/dialog.h"

namespace {

// The dialog waits as long as the person does: the conversion itself has no limit.
constexpr unsigned long kNoLimit = 0xFFFFFFFF;

}  // namespace

CConvertFiles::CConvertFiles(const QString& program, const QString& input, const QString& output, bool video)
    : m_program(program), m_input(input), m_output(output), m_bVideo(video) {}

CConvertFiles::~CConvertFiles() = default;

QString CConvertFiles::Title() const {
  return m_bVideo ? QStringLiteral("Converting Added Video") : QStringLiteral("Converting Added Sound");
}

QString CConvertFiles::Text() const { return QStringLiteral("Converting %1").arg(CFilePath(m_input).GetName()); }

void CConvertFiles::Start() {
  auto conversion = std::make_unique<platform::media::CConversion>();
  const auto kind = m_bVideo ? platform::media::MediaKind::kVideo : platform::media::MediaKind::kSound;
  if (conversion->Start(m_program, kind, m_input, m_output, kNoLimit)) m_conversion = std::move(conversion);
}

int CConvertFiles::OnTimer() {
  // The process's own state decides, never its exit code.
  if (m_conversion && m_conversion->IsRunning()) return 0;
  m_conversion.reset();
  const CFilePath output(m_output);
  m_bFailed = !FileExists(output) || output.GetSize() <= 0;
  return m_bFailed ? IDNO : IDOK;
}

int CConvertFiles::Cancel() {
  if (m_conversion) m_conversion->Cancel();
  m_conversion.reset();
  DeleteFileForced(CFilePath(m_output));
  return IDCANCEL;
}
