// The viewer's command line.
#include "Source/Main Executable/command_line.h"

#include <QFileInfo>
#include <QStringList>

#include "platform/capture/capture_files.h"
#include "platform/ui/command_line.h"

namespace {

// Compares the end of the whole path, so each extension must be passed with its dot; "vqc" alone
// would also match "a.xvqc".
bool HasExtension(const QString& path, std::initializer_list<const char*> extensions) {
  for (const char* extension : extensions) {
    if (path.endsWith(QString::fromLatin1(extension), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The text is a switch when its first argument is a flag; "/home/a.pagora" is a file.
bool BeginsWithSwitch(const QString& text) {
  if (!text.startsWith(u'/')) return false;
  const QStringList arguments = platform::ui::SplitCommandLine(text);
  return !arguments.isEmpty() && platform::ui::IsFlag(arguments.front());
}

// The long form of a path, when it exists and is shorter than 260 characters.
QString LongForm(const QString& path) {
  // canonicalFilePath is empty for a file that does not exist, and then the path is kept as it was
  // given.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return !canonical.isEmpty() && canonical.size() < 260 ? canonical : path;
}

}  // namespace

// The text tested is a whole command line with several quoted arguments, so the parts are searched
// for anywhere in it. Case counts: ".Grp" does not match.
bool IsPrintCaptureGroupFile(const QString& text) {
  return text.contains(QStringLiteral("KAVRA Pagora Print Capture")) && !text.startsWith(u'/') &&
         (text.contains(QStringLiteral(".GRP")) || text.contains(QStringLiteral(".grp")));
}

CStartFileKind ClassifyStartFile(const QString& path) {
  // The shortest extension below has four characters, so a shorter text cannot match.
  if (path.size() < 4) return CStartFileKind::Document;
  if (HasExtension(path, {".gallery", ".vqc", ".xpf"})) return CStartFileKind::GalleryCollection;
  if (HasExtension(path, {".galleryitem", ".vqi", ".vqt"})) return CStartFileKind::GalleryItem;
  return CStartFileKind::Document;
}

CCommandLineRequest ParseViewerCommandLine(const QString& commandLine, const QString& capturePrinterName,
                                           const QString& captureFolder) {
  CCommandLineRequest request;
  QString text = commandLine.trimmed();
  // Only the bare switch is dropped; "/admin" followed by more text goes on to the switch test.
  if (text == QStringLiteral("/admin")) text.clear();

  if (BeginsWithSwitch(text)) {
    // The blank belongs to the match: "/pt" or "/p" without an argument has lost it to the
    // trimming and ends in the invalid branch.
    if (text.startsWith(QStringLiteral("/pt "))) {
      request.printMode = kPrintTo;
      CCommandLineInfo info;
      platform::ui::ParseCommandLine(info, platform::ui::SplitCommandLine(text));
      // A print-to request names its file and its printer.
      if (info.m_nShellCommand != CCommandLineInfo::FilePrintTo || info.m_strFileName.isEmpty() ||
          info.m_strPrinterName.isEmpty()) {
        // The print mode is already set at this point, so a caller must look at the result first.
        request.result = E_UNEXPECTED;
        return request;
      }
      text = info.m_strFileName;
      request.printer = info.m_strPrinterName;
      request.driver = info.m_strDriverName;
      request.port = info.m_strPortName;
    } else if (text.startsWith(QStringLiteral("/p "))) {
      request.printMode = kPrintDefault;
      // Drops the three characters of "/p "; quotes around the file name are removed further down.
      text = text.mid(3).trimmed();
    } else {
      request.invalid = true;
      request.invalidText = text;
      text.clear();
    }
  }

  // The print mode must still be none, so a "/p" or "/pt" request is not taken for a capture job.
  if (!capturePrinterName.isEmpty() && text.contains(capturePrinterName) && request.printMode == kPrintNone &&
      IsPrintCaptureGroupFile(text)) {
    // The blanks between the quoted arguments are no pieces.
    QStringList pieces;
    for (const QString& piece : text.split(u'"')) {
      if (!piece.trimmed().isEmpty()) pieces << piece;
    }
    // A text of the form "A" "B" "C" leaves the pieces A, B and C, and index 2 is the group file.
    if (pieces.size() >= 3 && !captureFolder.isEmpty()) {
      if (const auto confined = platform::capture::ConfinedFile(captureFolder, pieces.at(2))) {
        request.groupFile = *confined;
        request.printMode = kPrintCaptureGroup;
      }
    }
    // Cleared even when the group file was refused, so a capture command line is not opened as a
    // document instead.
    text.clear();
  }

  if (text.isEmpty()) return request;
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one.
  if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) text = text.mid(1, text.size() - 2);
  request.path = LongForm(text);
  // The kind is judged by the resolved path, so a symbolic link is classed by the file it leads
  // to.
  request.kind = ClassifyStartFile(request.path);
  return request;
}
