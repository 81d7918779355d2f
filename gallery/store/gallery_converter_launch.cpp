// The converter run of the gallery.
#include "gallery/store/gallery_converter_launch.h"

#include "core/files/file_system.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_event_wait.h"
#include "platform/win/errors.h"
#include "platform/win/process.h"

// Runs the converter program on one file and judges the run by whether the destination file exists
// afterwards. The folder of the running program is tried before the default one, and the first
// executable found wins; an empty path means that neither has one.
CFilePath FindGalleryConverter() {
  const QString name = QString::fromUtf16(kGalleryConverterProgram);
  for (const CFolderPath& folder : {GetBoardSoftwareFolder(), GetDefaultBoardSoftwareFolder()}) {
    const CFilePath program = folder.Combine(name);
    if (!program.IsEmpty() && IsExecutableFile(program)) return program;
  }
  return {};
}

HRESULT RunGalleryConverter(const CFilePath& source, const CFilePath& destination) {
  const CFilePath program = FindGalleryConverter();
  if (program.IsEmpty() || source.IsEmpty() || destination.IsEmpty()) return E_FAIL;
  // A file left from before would pass the last check even if the converter wrote nothing, so
  // failing to delete it ends the run.
  if (FileExists(destination) && !DeleteFileForced(destination)) return E_FAIL;
  platform::CProcess process;
  if (!process.Start({program.ToString().toStdU16String(), source.ToString().toStdU16String(),
                      destination.ToString().toStdU16String()}))
    return E_FAIL;
  WaitDispatchingEvents([&process](unsigned milliseconds) { return process.Wait(milliseconds) != WAIT_TIMEOUT; });
  return FileExists(destination) ? S_OK : E_FAIL;
}
