#include "core/zd/zd_codecs.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "core/zd/zd_internal.h"

namespace zd_internal {

namespace {

struct Kind {
  const char* readerFormat;
  GUID rawFormat;
};

GUID RawFormatOf(const QByteArray& readerFormat) {
  static const Kind kinds[] = {
      {"png", Gdiplus::ImageFormatPNG}, {"jpeg", Gdiplus::ImageFormatJPEG}, {"jpg", Gdiplus::ImageFormatJPEG},
      {"gif", Gdiplus::ImageFormatGIF}, {"bmp", Gdiplus::ImageFormatBMP},   {"tiff", Gdiplus::ImageFormatTIFF},
      {"tif", Gdiplus::ImageFormatTIFF}, {"ico", Gdiplus::ImageFormatIcon},
  };
  for (const Kind& k : kinds)
    if (readerFormat == k.readerFormat) return k.rawFormat;
  return Gdiplus::ImageFormatMemoryBMP;
}

// The pixel format a decoded picture reports, by the layout the decoder gave it.
Gdiplus::PixelFormat ReportedFormat(const QImage& decoded) {
  switch (decoded.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return Gdiplus::PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: return Gdiplus::PixelFormat8bppIndexed;
    case QImage::Format_RGB16: return Gdiplus::PixelFormat16bppRGB565;
    case QImage::Format_RGB555: return Gdiplus::PixelFormat16bppRGB555;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return Gdiplus::PixelFormat24bppRGB;
    case QImage::Format_ARGB32_Premultiplied: return Gdiplus::PixelFormat32bppPARGB;
    default: return decoded.hasAlphaChannel() ? Gdiplus::PixelFormat32bppARGB : Gdiplus::PixelFormat24bppRGB;
  }
}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// One frame in at most 256 colours; pixels that are mostly transparent take a transparent entry.
Gdiplus::Status EncodeGif(const QImage& image, QByteArray* bytes) {
  QImage indexed = image.convertToFormat(QImage::Format_ARGB32)
                       .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::DiffuseAlphaDither);
  if (indexed.isNull()) return Gdiplus::OutOfMemory;
  QList<QRgb> table = indexed.colorTable();
  int transparent = -1;
  for (int i = 0; i < table.size(); ++i)
    if (qAlpha(table[i]) < 128) {
      transparent = i;
      break;
    }
  int size = 2;
  while (size < table.size()) size *= 2;
  std::vector<GifColorType> colors(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < table.size(); ++i) {
    const QRgb c = table[i];
    colors[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                                  static_cast<GifByteType>(qBlue(c))};
  }

  int error = 0;
  GifFileType* gif = EGifOpen(bytes, GifWrite, &error);
  if (!gif) return Gdiplus::Win32Error;
  ColorMapObject* map = GifMakeMapObject(size, colors.data());
  bool ok = map != nullptr;
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
  if (ok && transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = transparent;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&gcb, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < indexed.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (map) GifFreeMapObject(map);
  return ok ? Gdiplus::Ok : Gdiplus::Win32Error;
}

int JpegQuality(const Gdiplus::EncoderParameters* params) {
  if (!params) return -1;
  for (UINT i = 0; i < params->Count; ++i) {
    const Gdiplus::EncoderParameter& p = params->Parameter[i];
    if (p.Guid == Gdiplus::EncoderQuality && p.NumberOfValues == 1 && p.Type == Gdiplus::EncoderParameterValueTypeLong &&
        p.Value)
      return static_cast<int>(*static_cast<const ULONG*>(p.Value));
  }
  return -1;
}

}  // namespace

std::shared_ptr<ZDNativeImage> DecodeImage(QIODevice& device) {
  auto native = std::make_shared<ZDNativeImage>();
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  QImage first = reader.read();
  if (first.isNull()) {
    native->MakeNull(reader.error() == QImageReader::DeviceError ? Gdiplus::Win32Error : Gdiplus::UnknownImageFormat);
    return native;
  }
  const QByteArray kind = reader.format().toLower();
  native->rawFormat = RawFormatOf(kind);
  native->format = ReportedFormat(first);
  native->frameDimension = kind == "gif" ? Gdiplus::FrameDimensionTime : Gdiplus::FrameDimensionPage;
  SetPixels(*native, first);
  std::vector<QImage> frames{native->image};
  std::vector<LONG> delays{reader.nextImageDelay() / 10};
  while (reader.canRead()) {
    QImage next = reader.read();
    if (next.isNull()) break;
    ZDNativeImage frame;
    SetPixels(frame, next);
    frames.push_back(frame.image);
    delays.push_back(reader.nextImageDelay() / 10);
  }
  if (frames.size() > 1) {
    native->frames = std::move(frames);
    if (kind == "gif") native->frameDelays = std::move(delays);
  }
  return native;
}

const std::vector<Encoder>& Encoders() {
  static const std::vector<Encoder> encoders = {
      {Gdiplus::CLSID_BmpEncoder, "image/bmp"},   {Gdiplus::CLSID_JpegEncoder, "image/jpeg"},
      {Gdiplus::CLSID_GifEncoder, "image/gif"},   {Gdiplus::CLSID_TiffEncoder, "image/tiff"},
      {Gdiplus::CLSID_PngEncoder, "image/png"},
  };
  return encoders;
}

Gdiplus::Status EncodeImage(const QImage& image, const CLSID& encoder, const Gdiplus::EncoderParameters* params,
                            QByteArray* bytes) {
  if (image.isNull()) return Gdiplus::InvalidParameter;
  if (encoder == Gdiplus::CLSID_GifEncoder) return EncodeGif(image, bytes);
  const char* format = nullptr;
  QImage pixels = image;
  int quality = -1;
  if (encoder == Gdiplus::CLSID_PngEncoder) {
    format = "png";
  } else if (encoder == Gdiplus::CLSID_BmpEncoder) {
    format = "bmp";
  } else if (encoder == Gdiplus::CLSID_TiffEncoder) {
    format = "tiff";
  } else if (encoder == Gdiplus::CLSID_JpegEncoder) {
    format = "jpeg";
    quality = JpegQuality(params);
    if (quality > 100) return Gdiplus::InvalidParameter;
    // JPEG has no alpha: the colours are written as they are, without their transparency.
    if (pixels.hasAlphaChannel()) pixels = pixels.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
  } else {
    return Gdiplus::FileNotFound;
  }
  QBuffer buffer(bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  return writer.write(pixels) ? Gdiplus::Ok : Gdiplus::Win32Error;
}

}  // namespace zd_internal
