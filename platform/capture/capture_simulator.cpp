// The capture printer's simulation: files first, then the messages, as the driver orders them.
#include "platform/capture/capture_simulator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "platform/capture/capture_files.h"
#include "platform/print/printing.h"
#include "platform/ui/ipc.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

namespace platform::capture {
namespace {

// Plays the part of a capture printer by writing a job's files and then announcing the job with
// window messages. Capture saves the page images, lists them in a group file, names that file in
// the shared INI file and only then posts start, page and end, so a receiver can read the files as
// soon as it hears of the job. InstallPrinter separately registers a test printer with a matching
// driver block. The message codes depend on the protocol: 1 starts a job in one and ends it in the
// other.
constexpr WPARAM kDriverStarted = 1, kDriverPage = 2, kDriverEnded = 4;
constexpr WPARAM kColorStarted = 0, kColorPage = 3, kColorEnded = 1;

bool Write(const QString& file, const QString& section, const QString& key, const QString& value) {
  return WritePrivateProfileStringW(WStr(section), WStr(key), WStr(value), WStr(file)) != FALSE;
}

}  // namespace

QString CaptureFolder() {
  const QString runtime = platform::ui::RuntimeFolder();
  if (runtime.isEmpty()) return {};
  const QString folder = runtime + QStringLiteral("/capture");
  // The result is not checked here; the isDir test at the end catches a failure. The mode is set
  // on every call, so a folder that already existed gets it too.
  QDir().mkpath(folder);
  ::chmod(FsPath(U16(folder)).c_str(), 0700);
  return QFileInfo(folder).isDir() ? folder : QString();
}

// The folder stays empty when CaptureFolder finds none, and Capture then writes and posts nothing.
CPrintCaptureSimulator::CPrintCaptureSimulator(QString folder)
    : m_folder(folder.isEmpty() ? CaptureFolder() : std::move(folder)) {}

void CPrintCaptureSimulator::InstallPrinter() const {
  TestPrinter printer;
  printer.name = QString::fromUtf16(kCapturePrinterName);
  printer.pdfPath = m_folder + QStringLiteral("/printed.pdf");
  printer.driver = QString::fromUtf16(kCaptureDriverName);
  printer.comment = QStringLiteral("Prints into the program");
  printer.driverVersion = kCaptureDriverVersion;
  printer.dataTypes << QString::fromUtf16(kCaptureDataType);
  // The driver's block, empty but for the name of its registered message.
  printer.driverBlock.assign(kCaptureDriverBlockBytes, 0);
  const QString message = QString::fromUtf16(kCaptureDriverMessage);
  // The offset counts from the start of the device mode, but the block begins after its public
  // part: 1850 - 220 = 1630. Only the characters are copied; the zeros already in the block end
  // the string.
  std::memcpy(printer.driverBlock.data() + kCaptureMessageNameOffset - sizeof(DEVMODEW), message.utf16(),
              static_cast<size_t>(message.size()) * sizeof(char16_t));
  AddTestPrinter(printer);
}

QString CPrintCaptureSimulator::Capture(const std::vector<QImage>& pages, HWND target, Protocol protocol) {
  if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) return {};
  // The counter separates jobs captured within the same millisecond, and the process id separates
  // those of different programs.
  const QString job = QStringLiteral("job%1-%2-%3").arg(Clock().UnixTimeMilliseconds()).arg(::getpid()).arg(++m_jobs);
  const QString group = m_folder + u'/' + job + QStringLiteral(".GRP");
  for (size_t i = 0; i < pages.size(); ++i) {
    const QString image = m_folder + u'/' + job + QStringLiteral("_%1.bmp").arg(i + 1);
    if (!pages[i].save(image, "BMP")) return {};
    if (!Write(group, QStringLiteral("Page %1").arg(i + 1), QStringLiteral("FileName"), image)) return {};
  }
  // Without pages the loop writes no group file, so this entry creates one; ConfinedFile would
  // refuse the name of a file that does not exist.
  if (pages.empty() && !Write(group, QStringLiteral("Job"), QStringLiteral("Pages"), QStringLiteral("0"))) return {};

  const QString ini = m_folder + u'/' + QString::fromUtf16(kGroupIniName);
  const QString printer = QString::fromUtf16(kCapturePrinterName);
  const QString nameAndPort = printer + QStringLiteral(",CAPTURE:");
  // The entries for both protocols are written whichever one is posted. Each job overwrites them,
  // so the INI file names the latest job only.
  if (!Write(ini, printer, QStringLiteral("Group File"), group) ||
      !Write(ini, QStringLiteral("Current setting"), QStringLiteral("Name and Port"), nameAndPort) ||
      !Write(ini, nameAndPort, QStringLiteral("Groupfile name"), group)) {
    return {};
  }

  const bool driver = protocol == Protocol::kDriverMessage;
  const UINT message = RegisterWindowMessageW(driver ? kCaptureDriverMessage : kColorMessage);
  HWND to = target ? target : HWND_BROADCAST;
  PostMessageW(to, message, driver ? kDriverStarted : kColorStarted, 0);
  // A job of three pages posts 1, 2, 2, 2, 4 with the driver's message and 0, 3, 3, 3, 1 with the
  // colour one.
  for (size_t i = 0; i < pages.size(); ++i) PostMessageW(to, message, driver ? kDriverPage : kColorPage, 0);
  PostMessageW(to, message, driver ? kDriverEnded : kColorEnded, 0);
  return group;
}

}  // namespace platform::capture
