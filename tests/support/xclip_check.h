// What the X clipboard tests share: a pass/fail line per check, and reading this program's own
// clipboard through xclip, the way another program on the desktop reads it.
//
// Rules: for programs that run under an X server of its own with a QApplication; ReadWithXclip keeps the event
// loop running while xclip waits, since this program owns the clipboard and must answer; every
// check prints one line, and Failures() counts those that did not hold.
#pragma once

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstdio>

namespace testing_support {

inline int& Failures() {
  static int failures = 0;
  return failures;
}

inline void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++Failures();
}

// What xclip reads of the clipboard in the MIME type.
inline QByteArray ReadWithXclip(QApplication& app, const QString& type) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                        type, QStringLiteral("-o")});
  if (!xclip.waitForStarted(5000)) {
    std::printf("xclip does not start (tools/install-deps installs it)\n");
    return QByteArray();
  }
  for (int i = 0; i < 1000 && !xclip.waitForFinished(10); ++i) app.processEvents();
  return xclip.readAllStandardOutput();
}

// A picture whose every pixel differs, so that a flipped or shifted copy shows.
inline QImage DistinctPixelsPicture() {
  QImage picture(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(40 * x, 100 * y, 200));
  return picture;
}

}  // namespace testing_support
