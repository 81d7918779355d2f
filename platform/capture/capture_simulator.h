// The print-capture printer, simulated: a print job's pages become image files in the capture
// folder, listed in the job's group file (".GRP") and named in "bi_group.ini", and the driver's
// messages tell the program of the job as the printer's driver would.
//
// The capture folder is "capture" in the user's runtime folder (mode 0700); it is empty (no
// capture) when that folder is not the user's own. Messages go to the given window, or to every
// top-level window of the user's programs (HWND_BROADCAST). Two protocols: the driver's own
// registered message (1 the job started, 2 per page, 4 the job ended) and "BI_COLOR message"
// (0 started, 3 per page, 1 ended).
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "platform/win/types.h"

namespace platform::capture {

constexpr const char16_t* kCapturePrinterName = u"Pagora Print Capture";
constexpr const char16_t* kCaptureDriverName = u"KAVRA Print Capture Driver";
constexpr const char16_t* kCaptureDriverMessage = u"KAVRA Print Capture Driver Message";
constexpr const char16_t* kColorMessage = u"BI_COLOR message";
// The driver's own data type, which a program names to change the printer's defaults.
constexpr const char16_t* kCaptureDataType = u"KVCAPTR";
// The driver's version in its device mode, and the size of its block after the public 220
// bytes; the block holds its registered message's name at byte 1850 of the device mode.
constexpr WORD kCaptureDriverVersion = 0x600;
constexpr size_t kCaptureDriverBlockBytes = 7170 - 220;
constexpr size_t kCaptureMessageNameOffset = 1850;

// The capture folder, created when missing; empty when it cannot be the user's own.
QString CaptureFolder();

class CPrintCaptureSimulator {
 public:
  enum class Protocol { kDriverMessage, kColorMessage };

  // Writes into the given folder (the capture folder when empty).
  explicit CPrintCaptureSimulator(QString folder = {});

  // Captures a job: writes the page images, the group file and bi_group.ini, then posts the
  // job's messages. Answers the group file's path (empty when nothing could be written).
  QString Capture(const std::vector<QImage>& pages, HWND target, Protocol protocol = Protocol::kDriverMessage);

  const QString& Folder() const { return m_folder; }

  // Lists the capture printer among the printers (its driver kCaptureDriverName), as an
  // installed capture driver would; what is printed to it goes to a PDF file in the folder.
  void InstallPrinter() const;

 private:
  QString m_folder;
  int m_jobs = 0;
};

}  // namespace platform::capture
