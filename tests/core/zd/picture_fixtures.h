// Picture files made by the tests: still pictures in each format, animated GIFs with chosen
// delays, and damaged files (an oversized header, a truncated file).
#pragma once

#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <vector>

#include "core/zd/zd_codecs.h"

namespace picture_test {

inline QImage Filled(int width, int height, QRgb color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A still picture in the format of Qt's writer ("png", "jpeg", "bmp", "tiff", "gif").
inline QString WritePicture(const QString& path, const char* format, int width = 40, int height = 20,
                            QRgb color = 0xFF3366CC) {
  QByteArray bytes;
  if (qstrcmp(format, "gif") == 0) {
    zd_internal::EncodeFrames({{Filled(width, height, color), 0}}, Gdiplus::CLSID_GifEncoder, &bytes);
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Filled(width, height, color).save(&buffer, format);
  }
  WriteBytes(path, bytes);
  return path;
}

// An animated GIF with one frame per delay (hundredths of a second), each frame its own colour.
inline QString WriteAnimatedGif(const QString& path, const std::vector<LONG>& delays) {
  static const QRgb colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  std::vector<zd_internal::EncodedFrame> frames;
  for (size_t i = 0; i < delays.size(); ++i) frames.push_back({Filled(8, 8, colors[i % 4]), delays[i]});
  QByteArray bytes;
  zd_internal::EncodeFrames(frames, Gdiplus::CLSID_GifEncoder, &bytes);
  WriteBytes(path, bytes);
  return path;
}

inline void AppendChunk(QByteArray* png, const char* type, const QByteArray& data) {
  auto be32 = [png](quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) png->append(static_cast<char>((v >> shift) & 0xFF));
  };
  be32(static_cast<quint32>(data.size()));
  const QByteArray body = QByteArray(type) + data;
  png->append(body);
  be32(
      static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
}

// A valid PNG header claiming a picture of the size, with a few bytes of image data.
inline QString WriteOversizedPng(const QString& path, quint32 width = 30000, quint32 height = 30000) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  for (quint32 v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>((v >> shift) & 0xFF));
  header.append("\x08\x06\x00\x00\x00", 5);
  AppendChunk(&png, "IHDR", header);
  AppendChunk(&png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  AppendChunk(&png, "IEND", QByteArray());
  WriteBytes(path, png);
  return path;
}

// The first part of a good picture file.
inline QString WriteTruncated(const QString& path, const char* format) {
  WritePicture(path, format, 64, 64);
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  file.close();
  WriteBytes(path, bytes.left(bytes.size() / 3));
  return path;
}

// The format Qt's reader finds in a file, and the file's picture size.
inline QByteArray FileFormat(const QString& path) { return QImageReader(path).format(); }
inline QSize FileSize(const QString& path) { return QImageReader(path).size(); }

}  // namespace picture_test
