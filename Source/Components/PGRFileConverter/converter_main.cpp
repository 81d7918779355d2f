// PGRFileConverter: converts one legacy file into one current package, or every legacy file of a
// folder tree into a parallel tree of packages.
//
//   PGRFileConverter SOURCE DESTINATION
//   PGRFileConverter -r SOURCEFOLDER DESTINATIONFOLDER
//
// Every message goes to standard output as UTF-8. The result of the run is an HRESULT; a process
// exit status keeps only 8 bits, so the status is its low byte (255 when that byte is 0 but the
// result is not), and a failure result is also printed in full as its last line.
//
// Everything a run makes besides its destination lives in one private folder in $TMPDIR (else
// /tmp), "PGRFileConverter-*", which goes at the end of the run; so runs started at the same time
// never share their work files, and nothing is left behind.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <vector>

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/converter_driver.h"
#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "platform/win/numbers.h"

int main(int argc, char** argv) {
  QByteArray base = qgetenv("TMPDIR");
  if (base.isEmpty()) base = "/tmp";
  QTemporaryDir runFolder(QFile::decodeName(base) + QStringLiteral("/PGRFileConverter-XXXXXX"));
  if (runFolder.isValid()) {
    qputenv("TMPDIR", QFile::encodeName(runFolder.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runFolder.path() + QStringLiteral("/runtime")));
  }
  // Text is measured and pages are drawn off screen: no display is needed.
  char platformFlag[] = "-platform";
  char offscreen[] = "offscreen";
  char* qtArguments[] = {argv[0], platformFlag, offscreen, nullptr};
  int qtCount = 3;
  QGuiApplication application(qtCount, qtArguments);

  std::vector<QString> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(QFile::decodeName(argv[i]));
  const HRESULT result = ParseCommandLine(arguments);
  if (result < 0) WriteConsole(QString::fromLatin1(platform::CFormat("Result: 0x%08X\n", unsigned(result)).c_str()));
  return ExitStatusOfResult(result);
}
