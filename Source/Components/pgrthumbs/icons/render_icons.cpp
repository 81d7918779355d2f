// render_icons SVG FOLDER CONTEXT SIZE...
//
// Renders an icon drawing into FOLDER/SIZExSIZE/CONTEXT/<name>.png for each size, the layout of an
// icon theme's fixed-size folders (CONTEXT "mimetypes" for the document icon, "apps" for the
// viewer's). Used by the build; the drawing is the only source.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("Usage: render_icons SVG FOLDER CONTEXT SIZE...\n", stderr);
    return 2;
  }
  QSvgRenderer drawing(QString::fromLocal8Bit(argv[1]));
  if (!drawing.isValid()) return 1;
  const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName();
  const QString context = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    if (size <= 0) return 2;
    const QString folder = QStringLiteral("%1/%2x%2/%3").arg(QString::fromLocal8Bit(argv[2])).arg(size).arg(context);
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    drawing.render(&painter);
    painter.end();
    if (!QDir().mkpath(folder) || !icon.save(folder + u'/' + name + QStringLiteral(".png"), "PNG")) return 1;
  }
  return 0;
}
