// Decoding pictures into native images and encoding native images with the image encoders.
#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"

namespace zd_internal {

// Decodes every frame of the picture; a null native image with the status when it cannot be read.
std::shared_ptr<ZDNativeImage> DecodeImage(const QByteArray& bytes);

struct Encoder {
  CLSID clsid;
  const char* mimeType;
};
// The encoders in their fixed order.
const std::vector<Encoder>& Encoders();

// Encodes the image's active frame with the encoder; the status of the attempt.
Gdiplus::Status EncodeImage(const QImage& image, const CLSID& encoder, const Gdiplus::EncoderParameters* params,
                            QByteArray* bytes);

}  // namespace zd_internal
