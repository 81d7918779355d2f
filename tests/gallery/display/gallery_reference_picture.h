// Comparing a drawn display with its stored picture in tests/data/gallery.
//
// Rules: a pixel counts as different when any channel differs by more than the tolerance, and
// the picture matches while at most the allowed share of its pixels differ (texts may be drawn
// a little differently by another font version; a moved or missing part changes far more).
// PAGORA_UPDATE_PICTURES=1 writes the drawn picture over the stored one. A failed comparison
// leaves the drawn picture beside the test's temporary files and names it in the message.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "core/zd/zd_image.h"

struct CGalleryPictureTolerance {
  int channel = 0;     // the largest difference of a channel that still counts as equal
  double share = 0.0;  // the share of pixels that may differ beyond it
};

inline QImage GalleryPictureOf(ZDBitmap& surface) {
  const int width = static_cast<int>(surface.GetWidth()), height = static_cast<int>(surface.GetHeight());
  QImage drawn(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Gdiplus::ARGB colour = 0;
      surface.GetPixel(x, y, &colour);
      drawn.setPixel(x, y, colour);
    }
  return drawn;
}

// The number of pixels of a that differ from b beyond the channel tolerance; -1 for other sizes.
inline long long CountDifferentPixels(const QImage& a, const QImage& b, int channel) {
  if (a.size() != b.size()) return -1;
  long long different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      different += most > channel;
    }
  return different;
}

inline void ExpectMatchesStoredPicture(const QImage& drawn, const QString& name,
                                       CGalleryPictureTolerance tolerance = {}) {
  const QString stored = QStringLiteral(PAGORA_GALLERY_TEST_DATA "/") + name;
  if (qEnvironmentVariableIsSet("PAGORA_UPDATE_PICTURES")) drawn.save(stored);
  const QImage expected = QImage(stored).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull()) << stored.toStdString();
  const long long different = CountDifferentPixels(drawn, expected, tolerance.channel);
  const long long allowed = static_cast<long long>(tolerance.share * drawn.width() * drawn.height());
  if (different >= 0 && different <= allowed) return;
  const QString kept = QDir::temp().filePath(QStringLiteral("drawn-") + name);
  drawn.save(kept);
  ADD_FAILURE() << name.toStdString() << ": " << different << " pixels differ (" << allowed
                << " allowed); drawn picture in " << kept.toStdString();
}
