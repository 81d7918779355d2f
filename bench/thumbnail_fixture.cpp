// thumbnail_fixture FOLDER
//
// Writes the picture that the thumbnail benchmark measures: FOLDER/preview.png, a 1920 x 1080 page
// (a soft background, a few hundred antialiased strokes and filled shapes, so the PNG is neither
// trivial nor noise), and FOLDER/document.pagora, a document package that holds it as its preview.
// The same bytes on every run, so figures of different runs compare.
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Draws a picture from a fixed number sequence, encodes it once as PNG in memory, and writes those
// same bytes both as a plain file and as an entry of a zip package. The exit code is 2 for a wrong
// argument count and 1 when encoding or writing fails.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class CSequence {
 public:
  double Next() {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Bits 8 to 23 give the
    // result, from 0 to 1 with both ends possible.
    m_seed = m_seed * 1103515245u + 12345u;
    return static_cast<double>((m_seed >> 8) & 0xFFFF) / 65535.0;
  }

 private:
  unsigned m_seed = 20261216u;
};

QImage Page() {
  QImage page(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, kWidth, kHeight);
  background.setColorAt(0, QColor(250, 248, 240));
  background.setColorAt(1, QColor(220, 232, 245));
  painter.fillRect(page.rect(), background);
  CSequence random;
  for (int i = 0; i < 40; ++i) {
    const QColor fill = QColor::fromHsvF(random.Next(), 0.4, 0.95, 0.6);
    painter.setBrush(fill);
    painter.setPen(QPen(fill.darker(150), 3));
    painter.drawEllipse(QPointF(random.Next() * kWidth, random.Next() * kHeight), 30 + random.Next() * 120,
                        30 + random.Next() * 90);
  }
  // drawPath also fills an open path as if it were closed, so the last ellipse's brush would
  // colour the strokes' insides.
  painter.setBrush(Qt::NoBrush);
  for (int i = 0; i < 300; ++i) {
    QPainterPath stroke(QPointF(random.Next() * kWidth, random.Next() * kHeight));
    double angle = random.Next() * 6.2832;
    for (int j = 0; j < 60; ++j) {
      // A step turns by at most 0.4 radians either way, so a stroke bends smoothly; its 60
      // segments of 8 pixels make it 480 long.
      angle += (random.Next() - 0.5) * 0.8;
      stroke.lineTo(stroke.currentPosition() + QPointF(std::cos(angle) * 8, std::sin(angle) * 8));
    }
    painter.setPen(QPen(QColor::fromHsvF(random.Next(), 0.8, 0.6), 2 + random.Next() * 4, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(stroke);
  }
  return page;
}

bool WriteFile(const std::string& path, const QByteArray& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written =
      std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file) == static_cast<size_t>(bytes.size());
  // The file is closed even after a short write, and a failed close counts too, since buffered
  // bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

bool WritePackage(const std::string& path, const QByteArray& preview) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  static const char kPage[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\"/>";
  const std::pair<const char*, QByteArray> entries[] = {{"page0.svg", QByteArray(kPage)}, {"preview.png", preview}};
  for (const auto& [name, data] : entries) {
    // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees it.
    zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // A successful add hands the source to the archive; after a failed one it is still ours to
      // free. Freeing a null source does nothing.
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;  // the entries' data lives until here
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: thumbnail_fixture FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !Page().save(&buffer, "PNG")) return 1;
  // The package is attempted only once the plain preview has been written.
  if (!WriteFile(folder + "/preview.png", png) || !WritePackage(folder + "/document.pagora", png)) {
    std::fprintf(stderr, "thumbnail_fixture: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
