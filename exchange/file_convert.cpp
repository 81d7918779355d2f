// CFileConvert: routing by extension, the converters' runs and their once-per-operation messages.
#include "exchange/file_convert.h"

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "exchange/convert_files.h"
#include "platform/ui/dialog.h"
#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

namespace {

const QString kCaption = QStringLiteral("KAVRA Pagora Interactive Viewer");

// The display names, translated where the box is shown.
constexpr const char* kDisplayNames[] = {"Boardmere File Converter", "Legacy Pagora File Converter",
                                         "Sound File Converter", "Video File Converter", "PowerPoint File Converter"};

bool HasExtension(const CFilePath& path, const char* extension) {
  return path.GetExtension().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// A converter whose path is empty counts as missing, without asking the file system.
bool IsExecutable(const QString& program) { return !program.isEmpty() && IsExecutableFile(CFilePath(program)); }

}  // namespace

// Installed when the version-independent class names its current version, as an installed
// presentation program's registration does.
bool IsPowerPointInstalled() {
  platform::CRegKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(u"PowerPoint.Application\\CurVer"), 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD bytes = 0;
  // Only the size of the default value is asked for. An empty string still occupies its terminator
  // of 2 bytes, so more than that means a version is really named.
  return RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
         bytes > sizeof(char16_t);
}

// The reference points into m_paths and lives as long as this object. The PowerPoint converter is
// reached through the default case.
const QString& CFileConvert::ProgramOf(Converter converter) const {
  switch (converter) {
    case kBoardmere: return m_paths.boardmere;
    case kLegacy: return m_paths.legacy;
    case kSound: return m_paths.sound;
    case kVideo: return m_paths.video;
    default: return m_paths.powerPoint;
  }
}

// The converter's value indexes both the flags and kDisplayNames, so the names must stay in the
// order of the enumeration.
void CFileConvert::ReportConverterMissing(Converter converter) {
  if (m_missingReported[converter]) return;
  // Set even when there is no user interface, because RunWithProgress also reads it to give up
  // early on later files.
  m_missingReported[converter] = true;
  if (m_ui)
    m_ui->ShowError(kCaption,
                    QStringLiteral("Pagora was unable to convert some files.  The %1 is missing from the Pagora "
                                   "install folder.")
                        .arg(QLatin1String(kDisplayNames[converter])),
                    true);
}

// Has flags of its own, so a converter reported as failed can still be reported as missing later.
void CFileConvert::ReportConverterFailed(Converter converter) {
  if (m_failureReported[converter]) return;
  m_failureReported[converter] = true;
  if (m_ui)
    m_ui->ShowError(kCaption,
                    QStringLiteral("Pagora was unable to convert some files.  The %1 failed.")
                        .arg(QLatin1String(kDisplayNames[converter])),
                    true);
}

// Keeps no flag; the importer's ProcessFiles limits it to one message for each run.
void CFileConvert::ShowUnsupportedMediaMessage() {
  if (m_ui)
    m_ui->ShowWarning(
        QStringLiteral("Some of the media files you tried to import are not supported within the "
                       "whiteboard page.  These files have been added to the attachments tab."));
}

// The order of the tests matters. A .flp input and a .pgr input both ask for a .pagora output, so
// the input is tested first: the .flp goes to the Boardmere converter and the .pgr falls through
// to the legacy one.
HRESULT CFileConvert::ConvertFile(const CFilePath& input, const CFilePath& output) {
  bool converted = false;
  // After a cancel the remaining files fail at once, with no converter started and no message.
  if (m_bCancelled) {
    converted = false;
  } else if (HasExtension(input, ".flp")) {
    converted = RunWaited(kBoardmere, input, output);
  } else if (HasExtension(input, ".ppt")) {
    converted = RunPowerPointConverter(input, output);
  } else if (HasExtension(output, ".gallery") || HasExtension(output, ".galleryitem") ||
             HasExtension(output, ".pagora")) {
    converted = RunWaited(kLegacy, input, output);
  } else if (HasExtension(output, ".mp3")) {
    converted = RunWithProgress(kSound, input, output);
  } else if (HasExtension(output, ".flv")) {
    converted = RunWithProgress(kVideo, input, output);
  }
  // One code covers a cancel, a missing or failed converter and a pair of extensions with no
  // route; the caller learns the reason only through the messages.
  return converted ? S_OK : E_FAIL;
}

bool CFileConvert::RunWaited(Converter converter, const CFilePath& input, const CFilePath& output) {
  const QString& program = ProgramOf(converter);
  if (!IsExecutable(program)) {
    ReportConverterMissing(converter);
    return false;
  }
  // The paths are arguments of their own: no quoting, no shell, nothing in a name is read as
  // part of the command.
  platform::CProcess process;
  if (!process.Start({program.toStdU16String(), input.ToString().toStdU16String(), output.ToString().toStdU16String()}))
    return false;
  // Blocks the calling thread until the converter ends, with no time limit.
  process.Wait(INFINITE);
  // Success is judged by the output file, not by the exit code. This relies on the output not
  // existing beforehand, which is why the importer asks for a unique path.
  if (FileExists(output)) return true;
  ReportConverterFailed(converter);
  return false;
}

bool CFileConvert::RunWithProgress(Converter converter, const CFilePath& input, const CFilePath& output) {
  // A converter already found missing is not looked for again.
  if (m_missingReported[converter]) return false;
  const QString& program = ProgramOf(converter);
  if (!IsExecutable(program)) {
    ReportConverterMissing(converter);
    return false;
  }
  CConvertFiles progress(program, input, output, converter == kVideo);
  // Without a user interface nothing runs the conversion: IDNO is neither IDOK nor IDCANCEL, so it
  // ends as a failure below.
  const int result = m_ui ? m_ui->RunProgress(progress) : IDNO;
  if (result == IDOK) return true;
  if (result == IDCANCEL) {
    // Remembered for the whole object, so one cancel stops the sound, video and other conversions
    // that follow, not just this file. A cancel is not reported as a failure.
    m_bCancelled = true;
    return false;
  }
  ReportConverterFailed(converter);
  return false;
}

bool CFileConvert::RunPowerPointConverter(const CFilePath& input, const CFilePath& output) {
  (void)input;
  (void)output;
  if (!IsExecutable(m_paths.powerPoint)) {
    ReportConverterMissing(kPowerPoint);
    return false;
  }
  // The presentation program is what converts; without it nothing can.
  if (!IsPowerPointInstalled()) {
    if (m_ui)
      m_ui->ShowError(QStringLiteral("Import"),
                      QStringLiteral("You must install PowerPoint software before you can import this format."), false);
    return false;
  }
  return false;
}
