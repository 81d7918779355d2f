// Programs of other makers that read the files we write (ImageMagick, Pillow), run by the tests
// that check files others must open. The test fails when such a program cannot be run.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// What the program prints for the arguments, trimmed; empty with a failure when it does not
// run to a zero exit status within a minute.
inline QString RunOutsideReader(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                  << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Pillow's view of every frame of the file: "width height r,g,b,a" of each listed pixel, one line
// a frame, the pixels separated by spaces. Debian's own Python runs it, the one its Pillow is for.
inline QString PillowPixels(const QString& path, const QStringList& points) {
  const QString script = QStringLiteral(
      "import sys\n"
      "from PIL import Image, ImageSequence\n"
      "points = [tuple(int(v) for v in p.split(',')) for p in sys.argv[2:]]\n"
      "for f in ImageSequence.Iterator(Image.open(sys.argv[1])):\n"
      "    rgba = f.convert('RGBA')\n"
      "    print(f.size[0], f.size[1], ' '.join(','.join(str(c) for c in rgba.getpixel(p)) for p in points))\n");
  return RunOutsideReader(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script, path} + points);
}

}  // namespace testing_support
