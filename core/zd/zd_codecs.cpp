#include "core/zd/zd_codecs.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "core/zd/zd_internal.h"

using namespace Gdiplus;

namespace zd_internal {

namespace {

struct Kind {
  const char* readerFormat;
  GUID rawFormat;
};

GUID RawFormatOf(const QByteArray& readerFormat) {
  static const Kind kinds[] = {
      {"png", ImageFormatPNG}, {"jpeg", ImageFormatJPEG}, {"jpg", ImageFormatJPEG},
      {"gif", ImageFormatGIF}, {"bmp", ImageFormatBMP},   {"tiff", ImageFormatTIFF},
      {"tif", ImageFormatTIFF}, {"ico", ImageFormatIcon},
  };
  for (const Kind& k : kinds)
    if (readerFormat == k.readerFormat) return k.rawFormat;
  return ImageFormatMemoryBMP;
}

// The pixel format a decoded picture reports, by the layout the decoder gave it.
PixelFormat ReportedFormat(const QImage& decoded) {
  switch (decoded.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: return PixelFormat8bppIndexed;
    case QImage::Format_RGB16: return PixelFormat16bppRGB565;
    case QImage::Format_RGB555: return PixelFormat16bppRGB555;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return PixelFormat24bppRGB;
    case QImage::Format_ARGB32_Premultiplied: return PixelFormat32bppPARGB;
    default: return decoded.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  }
}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// One frame in at most 256 colours; pixels that are mostly transparent take a transparent entry.
Status EncodeGif(const QImage& image, QByteArray* bytes) {
  QImage indexed = image.convertToFormat(QImage::Format_ARGB32)
                       .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::DiffuseAlphaDither);
  if (indexed.isNull()) return OutOfMemory;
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
  if (!gif) return Win32Error;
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
  return ok ? Ok : Win32Error;
}

struct GifInput {
  const QByteArray* bytes;
  qsizetype position = 0;
};

int GifRead(GifFileType* gif, GifByteType* data, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  const qsizetype n = std::min<qsizetype>(length, input->bytes->size() - input->position);
  std::memcpy(data, input->bytes->constData() + input->position, static_cast<size_t>(n));
  input->position += n;
  return static_cast<int>(n);
}

// The delays of the frames of a GIF file in hundredths of a second, as its control blocks give them.
std::vector<LONG> GifFrameDelays(const QByteArray& bytes, size_t frames) {
  std::vector<LONG> delays(frames, 0);
  GifInput input{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, GifRead, &error);
  if (!gif) return delays;
  if (DGifSlurp(gif) == GIF_OK) {
    for (int i = 0; i < gif->ImageCount && static_cast<size_t>(i) < frames; ++i) {
      GraphicsControlBlock gcb{};
      if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) delays[static_cast<size_t>(i)] = gcb.DelayTime;
    }
  }
  DGifCloseFile(gif, &error);
  return delays;
}

int JpegQuality(const EncoderParameters* params) {
  if (!params) return -1;
  for (UINT i = 0; i < params->Count; ++i) {
    const EncoderParameter& p = params->Parameter[i];
    if (p.Guid == EncoderQuality && p.NumberOfValues == 1 && p.Type == EncoderParameterValueTypeLong &&
        p.Value)
      return static_cast<int>(*static_cast<const ULONG*>(p.Value));
  }
  return -1;
}

}  // namespace

std::shared_ptr<ZDNativeImage> DecodeImage(const QByteArray& bytes) {
  auto native = std::make_shared<ZDNativeImage>();
  QBuffer device;
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  const QByteArray kind = reader.format().toLower();
  const int count = reader.imageCount();
  QImage first = reader.read();
  if (first.isNull()) {
    native->MakeNull(UnknownImageFormat);
    return native;
  }
  native->rawFormat = RawFormatOf(kind);
  native->format = ReportedFormat(first);
  native->frameDimension = kind == "gif" ? FrameDimensionTime : FrameDimensionPage;
  SetPixels(*native, first);
  // Further frames only where the file says it has them: some readers read their one picture again.
  std::vector<QImage> frames{native->image};
  for (int i = 1; i < count; ++i) {
    if (!reader.jumpToNextImage() && !reader.canRead()) break;
    QImage next = reader.read();
    if (next.isNull()) break;
    ZDNativeImage frame;
    SetPixels(frame, next);
    frames.push_back(frame.image);
  }
  if (frames.size() > 1) {
    if (kind == "gif") native->frameDelays = GifFrameDelays(bytes, frames.size());
    native->frames = std::move(frames);
  }
  return native;
}

const std::vector<Encoder>& Encoders() {
  static const std::vector<Encoder> encoders = {
      {CLSID_BmpEncoder, "image/bmp"},   {CLSID_JpegEncoder, "image/jpeg"},
      {CLSID_GifEncoder, "image/gif"},   {CLSID_TiffEncoder, "image/tiff"},
      {CLSID_PngEncoder, "image/png"},
  };
  return encoders;
}

Status EncodeImage(const QImage& image, const CLSID& encoder, const EncoderParameters* params,
                            QByteArray* bytes) {
  if (image.isNull()) return InvalidParameter;
  if (encoder == CLSID_GifEncoder) return EncodeGif(image, bytes);
  const char* format = nullptr;
  QImage pixels = image;
  int quality = -1;
  if (encoder == CLSID_PngEncoder) {
    format = "png";
  } else if (encoder == CLSID_BmpEncoder) {
    format = "bmp";
  } else if (encoder == CLSID_TiffEncoder) {
    format = "tiff";
  } else if (encoder == CLSID_JpegEncoder) {
    format = "jpeg";
    quality = JpegQuality(params);
    if (quality > 100) return InvalidParameter;
    // JPEG has no alpha: the colours are written as they are, without their transparency.
    if (pixels.hasAlphaChannel()) pixels = pixels.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
  } else {
    return FileNotFound;
  }
  QBuffer buffer(bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  return writer.write(pixels) ? Ok : Win32Error;
}

}  // namespace zd_internal
