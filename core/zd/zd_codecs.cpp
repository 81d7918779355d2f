/*
 * Turns picture bytes into a native image and QImages back into file bytes, using Qt's readers and
 * writers together with giflib and libtiff. DecodeImage reads through QImageReader, then takes the
 * pixels of TIFF pages with alpha from libtiff and the delays of a GIF animation from a second
 * pass over the same bytes. EncodeImage writes one picture and EncodeFrames several; GIF goes
 * through EncodeGif in both, while TIFF goes through Qt for one picture and through EncodeTiff for
 * frames. Both libraries work in memory, through callbacks that carry a byte array and, except
 * when writing GIF, a position in it.
 */
#include "core/zd/zd_codecs.h"

#include <gif_lib.h>
#include <tiffio.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstring>

#include "core/zd/zd_internal.h"

using namespace Gdiplus;

namespace zd_internal {

namespace {

struct Kind {
  const char* readerFormat;
  GUID rawFormat;
};

// The name has to be in lower case, as DecodeImage passes it. A name outside the table gives
// ImageFormatMemoryBMP.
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
  // The answer follows the layout in memory, not the bytes per pixel: Format_RGB32 takes 32 bits
  // but is reported as 24, since its fourth byte carries no alpha.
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

// The write callback of giflib; UserData is the array given to EGifOpen. Returning the full length
// tells the library that everything was written.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// A frame in at most 256 colours; pixels that are mostly transparent take a transparent entry,
// whose index is returned (-1 for none).
QImage IndexedGifFrame(const QImage& image, std::vector<GifColorType>* colors, int* transparent) {
  // An image that is already Indexed8 would pass a direct conversion unchanged; the detour through
  // ARGB32 has the colour table built anew from the pixels.
  QImage indexed = image.convertToFormat(QImage::Format_ARGB32)
                       .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::DiffuseAlphaDither);
  // On this return neither output has been set, so the caller must test the image before using
  // them.
  if (indexed.isNull()) return indexed;
  const QList<QRgb> table = indexed.colorTable();
  *transparent = -1;
  // A GIF frame can name only one transparent index, so the search ends at the first entry with
  // alpha 127 or less.
  for (int i = 0; i < table.size(); ++i)
    if (qAlpha(table[i]) < 128) {
      *transparent = i;
      break;
    }
  // GIF colour tables have a power of two entries, and GifMakeMapObject refuses other counts. Five
  // colours give a size of 8, the last three entries staying black.
  int size = 2;
  while (size < table.size()) size *= 2;
  colors->assign(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < table.size(); ++i) {
    const QRgb c = table[i];
    (*colors)[static_cast<size_t>(i)] = GifColorType{
        static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)), static_cast<GifByteType>(qBlue(c))};
  }
  return indexed;
}

// Repeats the animation for ever.
bool PutLoopExtension(GifFileType* gif) {
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The block is a 1 followed by a 16-bit loop count, low byte first; a count of 0 means without
  // end.
  static const GifByteType loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Each frame with its own colour table; frames of an animation replace one another (each is
// cleared to the background before the next), with their delays.
Status EncodeGif(const std::vector<EncodedFrame>& frames, QByteArray* bytes) {
  // The screen must hold each frame at its top left corner, so it takes the largest width and the
  // largest height separately: frames of 100 x 20 and 40 x 60 give 100 x 60.
  int width = 0, height = 0;
  for (const EncodedFrame& f : frames) {
    width = std::max(width, f.image.width());
    height = std::max(height, f.image.height());
  }
  // GIF stores widths and heights in 16 bits, so 65535 is the largest side.
  if (frames.empty() || width > 0xFFFF || height > 0xFFFF) return InvalidParameter;
  const bool animated = frames.size() > 1;
  int error = 0;
  // GifWrite appends, and the array is not cleared here as EncodeTiff does, so it has to be empty
  // on entry to end up as a plain GIF file.
  GifFileType* gif = EGifOpen(bytes, GifWrite, &error);
  if (!gif) return Win32Error;
  // This selects GIF89a, which the control and loop extensions belong to. It has to come before
  // the screen descriptor, because that call writes the file header.
  EGifSetGifVersion(gif, true);
  // The order of the writes is the order of the format: screen descriptor, loop extension, then
  // for each frame its control block, its descriptor with the colour table, and its rows. Once ok
  // is false the remaining writes are skipped.
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
  if (ok && animated) ok = PutLoopExtension(gif);
  for (const EncodedFrame& frame : frames) {
    // Leaving the loop rather than the function lets the close below free the encoder.
    if (!ok) break;
    std::vector<GifColorType> colors;
    int transparent = -1;
    const QImage indexed = IndexedGifFrame(frame.image, &colors, &transparent);
    if (indexed.isNull()) {
      // The early return skips the close at the end, so the encoder is freed here.
      EGifCloseFile(gif, &error);
      return OutOfMemory;
    }
    // A single opaque picture needs no control block; an animation needs one for the delay and the
    // disposal even when its frames are opaque.
    if (transparent >= 0 || animated) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = animated ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
      // The field has 16 bits: a delay of -5 becomes 0 and one of 70000 becomes 65535.
      gcb.DelayTime = static_cast<int>(std::clamp<LONG>(frame.delay, 0, 0xFFFF));
      gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
      GifByteType extension[4];
      const size_t length = EGifGCBToExtension(&gcb, extension);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    // The map is made even when ok is already false, so it is freed on whether it exists and not
    // on ok. EGifPutImageDesc keeps a copy of its own.
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    ok = ok && map && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, map) == GIF_OK;
    // Rows go out one by one because QImage pads them to four bytes: a row of 5 pixels takes 8
    // bytes, of which only 5 belong in the file.
    for (int y = 0; ok && y < indexed.height(); ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (map) GifFreeMapObject(map);
  }
  // Closing writes the trailer, so a failure here means an incomplete file. It is called whatever
  // ok says, since it also frees the encoder.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? Ok : Win32Error;
}

// libtiff's view of a growing byte array.
struct TiffOutput {
  QByteArray* bytes;
  qint64 position = 0;
};

tsize_t TiffRead(thandle_t handle, tdata_t data, tsize_t size) {
  auto* out = static_cast<TiffOutput*>(handle);
  // The position may lie past the end after a seek, which makes the difference negative; the clamp
  // turns that into 0. With 100 bytes, a read of 20 at 90 gives 10, and at 120 gives 0.
  const qint64 n = std::clamp<qint64>(out->bytes->size() - out->position, 0, size);
  if (n > 0) std::memcpy(data, out->bytes->constData() + out->position, static_cast<size_t>(n));
  out->position += n;
  return static_cast<tsize_t>(n);
}

tsize_t TiffWrite(thandle_t handle, tdata_t data, tsize_t size) {
  auto* out = static_cast<TiffOutput*>(handle);
  // The array grows only when the write passes its end; libtiff also goes back to fill in
  // directory offsets, and those writes replace bytes in place.
  if (out->position + size > out->bytes->size()) out->bytes->resize(static_cast<qsizetype>(out->position + size));
  std::memcpy(out->bytes->data() + out->position, data, static_cast<size_t>(size));
  out->position += size;
  return size;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* out = static_cast<TiffOutput*>(handle);
  const qint64 base = whence == SEEK_CUR ? out->position : whence == SEEK_END ? out->bytes->size() : 0;
  // toff_t is unsigned, so the offset is cast to a signed value for backward seeks. A target
  // beyond the end is accepted and moves only the position.
  const qint64 target = base + static_cast<qint64>(offset);
  if (target < 0) return static_cast<toff_t>(-1);
  out->position = target;
  return static_cast<toff_t>(target);
}

// Nothing to close: the array belongs to whoever opened the TIFF.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffOutput*>(handle)->bytes->size()); }
// Returning 0 says that the data cannot be mapped, so libtiff fetches it through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// One page: 8-bit RGB, with unassociated alpha when the frame has alpha, LZW-compressed.
bool WriteTiffPage(TIFF* tiff, const QImage& frame, int page, int pages) {
  const bool alpha = frame.hasAlphaChannel();
  // Both layouts keep their bytes in the order red, green, blue (, alpha), which is how contiguous
  // RGB samples lie in the file, and the alpha is not multiplied into the colours, as the tag
  // below declares.
  const QImage rows = frame.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  if (rows.isNull()) return false;
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, pages > 1 ? FILETYPE_PAGE : 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rows.width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.height()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
  // RGB accounts for three samples; the fourth has to be declared, or a reader cannot tell that it
  // is alpha.
  if (alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // libtiff works the strip size out from the width, the bits and the samples, so those tags must
  // be set before this.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // A frame without a resolution is written with that of kDotsPerMeter96.
  const float dpiX =
      static_cast<float>(DotsPerInch(frame.dotsPerMeterX() > 0 ? frame.dotsPerMeterX() : kDotsPerMeter96));
  const float dpiY =
      static_cast<float>(DotsPerInch(frame.dotsPerMeterY() > 0 ? frame.dotsPerMeterY() : kDotsPerMeter96));
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpiX);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpiY);
  // Pages count from 0. Both numbers have 16 bits, hence the limit on the frames in EncodeTiff.
  if (pages > 1) TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(pages));
  for (int y = 0; y < rows.height(); ++y)
    if (TIFFWriteScanline(tiff, const_cast<uchar*>(rows.constScanLine(y)), static_cast<uint32_t>(y), 0) < 0)
      return false;
  // This ends the page and starts an empty directory, which is why all the tags are set again for
  // each page.
  return TIFFWriteDirectory(tiff) != 0;
}

Status EncodeTiff(const std::vector<EncodedFrame>& frames, QByteArray* bytes) {
  if (frames.empty() || frames.size() > 0xFFFF) return InvalidParameter;
  bytes->clear();
  TiffOutput out{bytes};
  TIFF* tiff =
      TIFFClientOpen("frames", "w", &out, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  if (!tiff) return Win32Error;
  bool ok = true;
  for (size_t i = 0; ok && i < frames.size(); ++i)
    ok = WriteTiffPage(tiff, frames[i].image, static_cast<int>(i), static_cast<int>(frames.size()));
  // Closing flushes what libtiff still holds, so the bytes are complete only after it, and it must
  // run while out still exists. After a failure the array may hold part of a file.
  TIFFClose(tiff);
  return ok ? Ok : Win32Error;
}

// The largest page read here (in pixels); bigger ones are left to the general reader.
constexpr qint64 kLargestExactTiffPage = qint64(1) << 26;

// One page as stored, when it has the layout we write: 8-bit RGB with unassociated alpha,
// contiguous, in strips, top row first. A null image for any other page.
QImage ReadUnassociatedAlphaPage(TIFF* tiff) {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = ORIENTATION_TOPLEFT, extraCount = 0;
  // Points into libtiff's own memory once it is read; it is not freed here.
  uint16_t* extra = nullptr;
  // Tags with a default in the format may be absent from the file. A page without the extra
  // samples tag does not say that it has alpha and is left to the general reader.
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
      !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) ||
      !TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
    return QImage();
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  const bool ours = bits == 8 && samples == 4 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG &&
                    orientation == ORIENTATION_TOPLEFT && extraCount == 1 && extra &&
                    extra[0] == EXTRASAMPLE_UNASSALPHA && !TIFFIsTiled(tiff);
  // The product is taken in 64 bits so that large sides cannot wrap round; 8192 x 8192 is exactly
  // the limit and still passes. The check of the scanline size makes sure that a row from libtiff
  // fits into a row of the image, which has width x 4 bytes.
  if (!ours || width == 0 || height == 0 || qint64(width) * height > kLargestExactTiffPage ||
      TIFFScanlineSize64(tiff) != qint64(width) * 4)
    return QImage();
  QImage page(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (page.isNull()) return QImage();
  // Rows are read in order from the top, as compressed strips require. One unreadable row gives up
  // the whole page, so a half-filled image is not returned.
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(tiff, page.scanLine(static_cast<int>(y)), y, 0) < 0) return QImage();
  return page;
}

// Qt's TIFF reader goes through libtiff's RGBA interface, which premultiplies unassociated
// alpha in 8 bits, so translucent pixels lose levels of their colour. The pages of our layout
// are read here as stored, one entry per page (null where the general reader must do).
std::vector<QImage> ReadExactTiffPages(const QByteArray& bytes) {
  QByteArray copy = bytes;  // shared, never written
  TiffOutput in{&copy};
  // The m in the mode turns memory mapping off, so the bytes come through TiffRead.
  TIFF* tiff =
      TIFFClientOpen("picture", "rm", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  std::vector<QImage> pages;
  if (!tiff) return pages;
  // Opening has already read the first directory, so the first page is taken before moving on.
  // Null pages are stored too, which keeps the index equal to the page number; the limit ends very
  // long chains of directories.
  do {
    pages.push_back(ReadUnassociatedAlphaPage(tiff));
  } while (pages.size() < 0xFFFF && TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return pages;
}

// The page as stored when it was read exactly, with the general reader's resolution.
QImage ExactPageOr(const std::vector<QImage>& exact, size_t index, const QImage& decoded) {
  // The sizes are compared so that a page is replaced only when both readers saw a picture of the
  // same dimensions.
  if (index >= exact.size() || exact[index].isNull() || exact[index].size() != decoded.size()) return decoded;
  QImage page = exact[index];
  // Only the pixels were read from libtiff, so the resolution has to be carried over.
  page.setDotsPerMeterX(decoded.dotsPerMeterX());
  page.setDotsPerMeterY(decoded.dotsPerMeterY());
  return page;
}

struct GifInput {
  const QByteArray* bytes;
  qsizetype position = 0;
};

int GifRead(GifFileType* gif, GifByteType* data, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  // The position stays within the array because n is at most what is left. With 10 bytes left and
  // 255 asked for, 10 are copied, and the short count tells giflib that the data has ended.
  const qsizetype n = std::min<qsizetype>(length, input->bytes->size() - input->position);
  std::memcpy(data, input->bytes->constData() + input->position, static_cast<size_t>(n));
  input->position += n;
  return static_cast<int>(n);
}

// The delays of the frames of a GIF file in hundredths of a second, as its control blocks give them.
std::vector<LONG> GifFrameDelays(const QByteArray& bytes, size_t frames) {
  // The zeros remain for a file that giflib cannot read and for frames without a control block.
  std::vector<LONG> delays(frames, 0);
  GifInput input{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, GifRead, &error);
  if (!gif) return delays;
  if (DGifSlurp(gif) == GIF_OK) {
    // Both limits are needed: giflib's count of images may differ from the number of frames Qt
    // decoded.
    for (int i = 0; i < gif->ImageCount && static_cast<size_t>(i) < frames; ++i) {
      GraphicsControlBlock gcb{};
      if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) delays[static_cast<size_t>(i)] = gcb.DelayTime;
    }
  }
  DGifCloseFile(gif, &error);
  return delays;
}

}  // namespace

// The wide return type keeps -1 apart from each ULONG value: 4294967295 comes back as itself.
long long EncoderLongValue(const EncoderParameters* params, const GUID& guid) {
  if (!params) return -1;
  for (UINT i = 0; i < params->Count; ++i) {
    const EncoderParameter& p = params->Parameter[i];
    if (p.Guid == guid && p.NumberOfValues == 1 && p.Type == EncoderParameterValueTypeLong && p.Value)
      return *static_cast<const ULONG*>(p.Value);
  }
  return -1;
}

bool IsMultiFrameEncoder(const CLSID& encoder) { return encoder == CLSID_TiffEncoder || encoder == CLSID_GifEncoder; }

EncoderValue FrameDimensionOf(const CLSID& encoder) {
  return encoder == CLSID_GifEncoder ? EncoderValueFrameDimensionTime : EncoderValueFrameDimensionPage;
}

Status EncodeFrames(const std::vector<EncodedFrame>& frames, const CLSID& encoder, QByteArray* bytes) {
  if (encoder == CLSID_GifEncoder) return EncodeGif(frames, bytes);
  if (encoder == CLSID_TiffEncoder) return EncodeTiff(frames, bytes);
  return InvalidParameter;
}

std::shared_ptr<ZDNativeImage> DecodeImage(const QByteArray& bytes) {
  auto native = std::make_shared<ZDNativeImage>();
  QBuffer device;
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device);
  // The pixels stay as stored; an orientation noted in the file is not applied.
  reader.setAutoTransform(false);
  // Asked before reading, because QImageReader tells the format of the picture it is about to
  // read.
  const QByteArray kind = reader.format().toLower();
  const int count = reader.imageCount();
  QImage first = reader.read();
  if (first.isNull()) {
    native->MakeNull(UnknownImageFormat);
    return native;
  }
  // Pages without alpha lose nothing in Qt's reader, so the second pass is spared. The first page
  // decides this for the whole file.
  const std::vector<QImage> exact =
      kind == "tiff" && first.hasAlphaChannel() ? ReadExactTiffPages(bytes) : std::vector<QImage>();
  first = ExactPageOr(exact, 0, first);
  native->rawFormat = RawFormatOf(kind);
  native->format = ReportedFormat(first);
  native->frameDimension = kind == "gif" ? FrameDimensionTime : FrameDimensionPage;
  SetPixels(*native, first);
  // Further frames only where the file says it has them: some readers read their one picture again.
  std::vector<QImage> frames{native->image};
  for (int i = 1; i < count; ++i) {
    // Some readers move on by themselves when they read and report no jump; for those, canRead
    // tells whether another picture follows.
    if (!reader.jumpToNextImage() && !reader.canRead()) break;
    QImage next = reader.read();
    if (next.isNull()) break;
    ZDNativeImage frame;
    // The number of frames gathered so far is the index of the page being read.
    SetPixels(frame, ExactPageOr(exact, frames.size(), next));
    frames.push_back(frame.image);
  }
  // A single picture leaves the frame list and the delays empty, so an empty list means one frame.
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
  // One frame makes a still GIF: no loop extension, and the delay of 0 is not used.
  if (encoder == CLSID_GifEncoder) return EncodeGif({EncodedFrame{image, 0}}, bytes);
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
    // Without a quality parameter the -1 passes through and the writer keeps its default; 0 to 100
    // are handed on and 101 is refused.
    const long long asked = EncoderLongValue(params, EncoderQuality);
    if (asked > 100) return InvalidParameter;
    quality = static_cast<int>(asked);
    // JPEG has no alpha: the colours are written as they are, without their transparency.
    if (pixels.hasAlphaChannel()) pixels = pixels.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
  } else {
    // An encoder outside the list in Encoders gives FileNotFound.
    return FileNotFound;
  }
  QBuffer buffer(bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  return writer.write(pixels) ? Ok : Win32Error;
}

}  // namespace zd_internal
