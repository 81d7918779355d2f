// Finding and running the legacy document converter.
#include "document/legacy_import.h"

#include <QCoreApplication>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "platform/win/process.h"

namespace {

const QString kInstallKey = kMakerRegistryRoot + QStringLiteral("\\PGIViewer\\Install Information");

}  // namespace

// A configured path is final: when it names no existing file the answer is empty, and the program
// beside this one is not tried.
CFilePath FindLegacyConverter() {
  const QString configured = GetSettingString(0, kInstallKey, QStringLiteral("VQKConverterPath"), QString());
  if (!configured.isEmpty()) return FileExists(CFilePath(configured)) ? CFilePath(configured) : CFilePath();
  const CFilePath beside(QCoreApplication::applicationDirPath() + QStringLiteral("/PGRFileConverter"));
  return FileExists(beside) ? beside : CFilePath();
}

ConverterResult RunLegacyConverter(const CFilePath& converter, const CFilePath& source, const CFilePath& destination,
                                   int* exitCode) {
  if (converter.IsEmpty() || !FileExists(converter)) return ConverterResult::NotFound;
  // Success is judged by the destination being there, so a file left from an earlier run must go
  // first or it would pass for a new result.
  DeleteFileForced(destination);
  platform::CProcess process;
  if (!process.Start({converter.ToString().toStdU16String(), source.ToString().toStdU16String(),
                      destination.ToString().toStdU16String()})) {
    return ConverterResult::CannotStart;
  }
  process.Wait(INFINITE);
  // Starts as a failure, so an exit code that cannot be read does not count as converted. exitCode
  // is written only from here on; NotFound and CannotStart leave the caller's value untouched.
  DWORD code = 1;
  process.GetExitCode(&code);
  if (exitCode) *exitCode = static_cast<int>(code);
  // The converter also ends with 0 when it found nothing to convert: the file must be there.
  return code == 0 && FileExists(destination) ? ConverterResult::Converted : ConverterResult::Failed;
}
