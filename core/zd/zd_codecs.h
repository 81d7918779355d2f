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

// One frame of a multi-frame file and its delay in hundredths of a second (GIF only).
struct EncodedFrame {
  QImage image;
  LONG delay = 0;
};
// Whether the encoder writes files of several frames: TIFF (pages) and GIF (an animation).
bool IsMultiFrameEncoder(const CLSID& encoder);
// The frame dimension a frame added to a multi-frame file of the encoder names.
Gdiplus::EncoderValue FrameDimensionOf(const CLSID& encoder);
// Encodes the frames as one file with a multi-frame encoder; the status of the attempt.
Gdiplus::Status EncodeFrames(const std::vector<EncodedFrame>& frames, const CLSID& encoder, QByteArray* bytes);

// The value of the encoder parameter of that GUID with one long value; -1 when there is none.
long long EncoderLongValue(const Gdiplus::EncoderParameters* params, const GUID& guid);

}  // namespace zd_internal
