// What the X clipboard tests share: a pass/fail line per check, and reading this program's own
// clipboard the way other programs on the desktop read it: through xclip, and through a GTK
// program of the tests' own (support/clipboard_reader.py), which reads as GTK editors paste.
//
// Rules: for programs that run under an X server of their own with a QApplication; the readers
// keep the event loop running while the other program waits, since this program owns the
// clipboard and must answer; every check prints one line, and Failures() counts those that did
// not hold.
#pragma once

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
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

// What the GTK reader (the script at that path) reads of the clipboard: its JSON report, empty
// when it does not run or reports nothing.
inline QJsonObject ReadWithGtkProgram(QApplication& app, const QString& reader) {
  QProcess gtk;
  // The system's Python: its GTK bindings come from Debian (python3-gi).
  gtk.start(QStringLiteral("/usr/bin/python3"), {reader});
  if (!gtk.waitForStarted(5000)) {
    std::printf("python3 does not start\n");
    return QJsonObject();
  }
  for (int i = 0; i < 6000 && !gtk.waitForFinished(10); ++i) app.processEvents();
  const QByteArray report = gtk.readAllStandardOutput();
  std::printf("the GTK reader: %s%s", report.constData(), gtk.readAllStandardError().constData());
  return QJsonDocument::fromJson(report).object();
}

// A picture whose every pixel differs, so that a flipped or shifted copy shows.
inline QImage DistinctPixelsPicture() {
  QImage picture(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(40 * x, 100 * y, 200));
  return picture;
}

}  // namespace testing_support
