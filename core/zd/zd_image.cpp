/*
 * Implements pictures on top of QImage behind a GDI+ style interface: decoding, pixel access,
 * palettes, frames and saving. A picture keeps its pixels in one of four storage layouts, while a
 * separate format field remembers what callers are told. Many public methods reach the native
 * picture through Usable, which turns away a null picture and settles pixels that drawing left
 * premultiplied. LockBits lends pixels out and UnlockBits takes them back, so the two must pair
 * up. A multi-frame save starts in SaveToStreamWithParams and goes on through SaveAdd or
 * SaveAddImage. A read-only stream over module resources feeds the PNG loader.
 */
#include "core/zd/zd_image.h"

#include <QFile>
#include <cstring>
#include <utility>

#include "core/files/file_system.h"
#include "core/win/dib.h"
#include "core/zd/zd_codecs.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_internal.h"
#include "platform/com/com_ptr.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"

using namespace Gdiplus;

namespace zd_internal {

// MakeNativeBitmap accepts a format by this list and LockBits by LayoutOf. The two cover the same
// nine formats and must stay in step, or a bitmap could be created in a format that cannot be
// locked.
bool IsKnownPixelFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat24bppRGB:
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB: return true;
    default: return false;
  }
}

bool HasAlpha(PixelFormat format) { return format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB; }

bool IsIndexed(PixelFormat format) {
  return format == PixelFormat1bppIndexed || format == PixelFormat4bppIndexed || format == PixelFormat8bppIndexed;
}

// The layout a caller sees when it locks pixels, as opposed to StorageOf, which is how they are
// kept. 24-bit pixels map to BGR888 because GDI+ puts blue first in memory. QImage has no 4-bit
// layout, so that format shares Indexed8 at one byte a pixel and LockBits packs it separately.
QImage::Format LayoutOf(PixelFormat format) {
  switch (format) {
    case PixelFormat1bppIndexed: return QImage::Format_Mono;
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed: return QImage::Format_Indexed8;
    case PixelFormat16bppRGB555: return QImage::Format_RGB555;
    case PixelFormat16bppRGB565: return QImage::Format_RGB16;
    case PixelFormat24bppRGB: return QImage::Format_BGR888;
    case PixelFormat32bppRGB: return QImage::Format_RGB32;
    case PixelFormat32bppARGB: return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    default: return QImage::Format_Invalid;
  }
}

// Gives a new indexed bitmap its colours and serves as the fallback when a picture's own palette
// does not fit the format asked for. Formats that hold colours directly get an empty list.
QList<QRgb> DefaultPalette(PixelFormat format) {
  auto halftone = [] {
    QList<QRgb> colors;
    HPALETTE palette = CreateHalftonePalette(nullptr);
    PALETTEENTRY entries[256];
    const UINT count = GetPaletteEntries(palette, 0, 256, entries);
    // The entries are already copied out, so the GDI object can go. A failed call leaves count at
    // 0 and the list empty.
    DeleteObject(palette);
    for (UINT i = 0; i < count; ++i) colors.append(qRgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    return colors;
  };
  switch (format) {
    case PixelFormat1bppIndexed: return {0xFF000000u, 0xFFFFFFFFu};
    case PixelFormat4bppIndexed: {
      // The halftone palette's static colours at both ends are the 16 standard colours.
      const QList<QRgb> all = halftone();
      // Index 7 comes from halftone entry 7 and index 8 from entry 248. A palette of another size
      // gives an empty list, since the upper half could not be found at 248.
      return all.size() == 256 ? all.mid(0, 8) + all.mid(248, 8) : QList<QRgb>{};
    }
    case PixelFormat8bppIndexed: return halftone();
    default: return {};
  }
}

// Pixels are stored as Indexed8 or in one of three 32-bit layouts, whatever the nominal format. A
// 16-bit or 24-bit bitmap is therefore kept as RGB32, which lets SetPixel and ReadPixel treat a
// non-indexed row as an array of QRgb.
QImage::Format StorageOf(PixelFormat format) {
  if (IsIndexed(format)) return QImage::Format_Indexed8;
  if (format == PixelFormat32bppPARGB) return QImage::Format_ARGB32_Premultiplied;
  return HasAlpha(format) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// Reports failure through the returned object and not by a null pointer: a bad size or format
// gives a null picture with InvalidParameter, and a failed pixel allocation gives OutOfMemory.
std::shared_ptr<ZDNativeImage> MakeNativeBitmap(int width, int height, PixelFormat format) {
  auto native = std::make_shared<ZDNativeImage>();
  if (width <= 0 || height <= 0 || !IsKnownPixelFormat(format)) {
    native->MakeNull(InvalidParameter);
    return native;
  }
  QImage image(width, height, StorageOf(format));
  if (image.isNull()) {
    native->MakeNull(OutOfMemory);
    return native;
  }
  if (IsIndexed(format)) {
    native->palette = DefaultPalette(format);
    image.setColorTable(native->palette);
    // For an Indexed8 image this fills with index 0, so the first palette entry decides the
    // starting colour. With the default 1-bit palette that is black.
    image.fill(0u);
  } else {
    image.fill(HasAlpha(format) ? Qt::transparent : Qt::black);
  }
  // Without this the picture would report whatever resolution Qt gives a new QImage.
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
  native->image = std::move(image);
  native->format = format;
  return native;
}

// Premultiplies straight ARGB storage for the time of the drawing. EndDrawing does not convert
// back; SettlePixels does that later, so several drawings in a row cost one conversion each way.
// Calls must be paired with EndDrawing, because a count above zero blocks settling.
void BeginDrawing(ZDNativeImage& image) {
  ++image.painters;
  if (image.image.format() != QImage::Format_ARGB32) return;
  // Keeps the straight pixels so that SettlePixels can restore untouched ones exactly. A second
  // BeginDrawing before settling finds the image premultiplied already and returns above, so the
  // first snapshot stays in place.
  image.beforeDrawing = image.image;
  image.image = image.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Leaves the pixels premultiplied; the next SettlePixels call that finds no painter left converts
// them.
void EndDrawing(ZDNativeImage& image) { --image.painters; }

// Returns premultiplied storage to straight ARGB after drawing. Premultiplying loses detail:
// 0x00FF0000 becomes 0, and no arithmetic brings the red back. A pixel whose earlier value still
// premultiplies to what is there now therefore gets that earlier value again.
void SettlePixels(ZDNativeImage& image) {
  if (image.painters > 0 || image.beforeDrawing.isNull()) return;
  // Emptying the snapshot first makes the next call return at once, on the fallback path below as
  // well.
  const QImage before = std::exchange(image.beforeDrawing, QImage());
  QImage after(image.image.size(), QImage::Format_ARGB32);
  // The snapshot can be compared only if it has the same size, and the result needs memory of its
  // own. Otherwise a plain conversion gives up the exact restore but still yields straight pixels.
  if (after.isNull() || before.size() != image.image.size()) {
    image.image = image.image.convertToFormat(QImage::Format_ARGB32);
    return;
  }
  after.setDotsPerMeterX(image.image.dotsPerMeterX());
  after.setDotsPerMeterY(image.image.dotsPerMeterY());
  for (int y = 0; y < after.height(); ++y) {
    const QRgb* drawn = reinterpret_cast<const QRgb*>(image.image.constScanLine(y));
    const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(after.scanLine(y));
    for (int x = 0; x < after.width(); ++x) {
      const QRgb p = drawn[x], w = was[x];
      // Opaque pixels are the same in both layouts: most of a picture needs no arithmetic.
      out[x] = (p == w || qPremultiply(w) == p) ? w : qUnpremultiply(p);
    }
  }
  image.image = std::move(after);
}

// Puts a decoded picture into storage. The format field must be set before the call, since it
// chooses between indexed and 32-bit storage. An alpha channel in the decoded picture gives ARGB
// storage even if the format field names a format without alpha.
void SetPixels(ZDNativeImage& native, const QImage& decoded) {
  if (IsIndexed(native.format))
    native.image = decoded.convertToFormat(QImage::Format_Indexed8);
  else
    native.image = decoded.convertToFormat(
        decoded.hasAlphaChannel()
            ? StorageOf(native.format == PixelFormat32bppPARGB ? native.format : PixelFormat32bppARGB)
            : QImage::Format_RGB32);
  // Qt's default resolution (72 dpi) means the picture named none.
  if (decoded.dotsPerMeterX() <= 0 || decoded.dotsPerMeterX() == 2835) native.image.setDotsPerMeterX(kDotsPerMeter96);
  // The two axes are checked separately, so a picture that names only one resolution keeps that
  // one.
  if (decoded.dotsPerMeterY() <= 0 || decoded.dotsPerMeterY() == 2835) native.image.setDotsPerMeterY(kDotsPerMeter96);
  // Taken after the conversion, because turning a colour picture into Indexed8 creates a new
  // colour table.
  if (native.image.format() == QImage::Format_Indexed8) native.palette = native.image.colorTable();
}

}  // namespace zd_internal

using namespace zd_internal;

// A multi-frame file being written to a stream: the frames so far, written again in full from
// the stream's position at the start each time a frame is added, so that the stream always holds
// a complete file.
struct ZDMultiFrameSave {
  // The encoder and start are fixed by the first save. The CComPtr holds the stream open between
  // calls, until the save is reset or replaced.
  CLSID encoder;
  CComPtr<IStream> stream;
  ULARGE_INTEGER start{};
  std::vector<EncodedFrame> frames;

  // Encodes before touching the stream, so an encoding error leaves the last complete file in
  // place. The cost grows with the number of frames, since adding the tenth encodes ten again.
  Status Write() {
    QByteArray bytes;
    Status status = EncodeFrames(frames, encoder, &bytes);
    if (status != Ok) return status;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    ULONG written = 0;
    // A short write counts as a failure even when the stream returns success, because the file
    // would be cut off.
    if (FAILED(stream->Seek(at, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written)) ||
        written != static_cast<ULONG>(bytes.size()))
      return Win32Error;
    ULARGE_INTEGER end;
    end.QuadPart = start.QuadPart + static_cast<ULONGLONG>(bytes.size());
    stream->SetSize(end);  // a shorter file than the last leaves no stale bytes where it can
    return Ok;
  }
};

namespace {

// The colours of an indexed picture, else the palette it was given or read with.
QList<QRgb> PaletteOf(const ZDNativeImage& n) {
  return n.image.format() == QImage::Format_Indexed8 ? n.image.colorTable() : n.palette;
}

// Rows of 4-bit indexes, two pixels a byte (the first in the high half), padded to 4 bytes.
int FourBitStride(int width) { return ((width * 4 + 31) / 32) * 4; }

QByteArray PackFourBits(const QImage& indexes) {
  const int stride = FourBitStride(indexes.width());
  // The rows must start as zeros, because each pixel is merged in with an OR and the padding is
  // not written later.
  QByteArray packed(static_cast<qsizetype>(stride) * indexes.height(), '\0');
  for (int y = 0; y < indexes.height(); ++y) {
    const uchar* in = indexes.constScanLine(y);
    auto* out = reinterpret_cast<uchar*>(packed.data()) + static_cast<qsizetype>(y) * stride;
    // Indexes 3 and 10 side by side become the byte 0x3A. The mask keeps an index above 15 from
    // spilling into its neighbour.
    for (int x = 0; x < indexes.width(); ++x) out[x / 2] |= static_cast<uchar>((in[x] & 0x0F) << ((x & 1) ? 0 : 4));
  }
  return packed;
}

// The packed indexes back into the Indexed8 image of the same size.
void UnpackFourBits(const QByteArray& packed, QImage* indexes) {
  // The stride has to be the one PackFourBits uses, or rows after the first would be read from the
  // wrong place.
  const int stride = FourBitStride(indexes->width());
  for (int y = 0; y < indexes->height(); ++y) {
    const auto* in = reinterpret_cast<const uchar*>(packed.constData()) + static_cast<qsizetype>(y) * stride;
    uchar* out = indexes->scanLine(y);
    for (int x = 0; x < indexes->width(); ++x) out[x] = (in[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
  }
}

// The area of the picture in the layout of the format. Indexed layouts keep the indexes of an
// indexed picture and take the nearest colour of its palette (black and white for a picture
// without one) for any other.
QImage ConvertedArea(const ZDNativeImage& n, const QRect& area, PixelFormat format) {
  const QImage part = n.image.copy(area);
  const QImage::Format layout = LayoutOf(format);
  if (!IsIndexed(format)) return part.convertToFormat(layout);
  const int most = format == PixelFormat1bppIndexed ? 2 : format == PixelFormat4bppIndexed ? 16 : 256;
  // The indexes can stay only if the colour table fits the format. A 256-colour picture asked for
  // as 4-bit fails this test and is matched to a 16-colour palette below.
  if (part.format() == QImage::Format_Indexed8 && part.colorCount() <= most) {
    if (format != PixelFormat1bppIndexed) return part;
    QImage mono(part.size(), QImage::Format_Mono);
    mono.fill(0u);
    mono.setColorTable(part.colorTable());
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) mono.setPixel(x, y, part.constScanLine(y)[x] & 1u);
    return mono;
  }
  // A picture's own palette is used only if it fits, so an 8-bit picture with 256 entries falls
  // back to the default palette when 1-bit or 4-bit pixels are wanted.
  const QList<QRgb> palette = !n.palette.isEmpty() && n.palette.size() <= most ? n.palette : DefaultPalette(format);
  // The flags ask for the nearest colour. Dithering would scatter pixels of other colours over
  // flat areas.
  return part.convertToFormat(layout, palette, Qt::ThresholdDither | Qt::AvoidDither);
}

// Writes the pixels into the area of the picture: indexes stay indexes on an indexed picture,
// colours take the nearest entry of its palette; any other picture takes the colours.
void StoreArea(ZDNativeImage& n, const QRect& area, const QImage& written) {
  QImage pixels;
  if (n.image.format() == QImage::Format_Indexed8) {
    if (written.format() == QImage::Format_Indexed8 || written.format() == QImage::Format_Mono) {
      pixels = QImage(written.size(), QImage::Format_Indexed8);
      for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
          pixels.scanLine(y)[x] = static_cast<uchar>(
              written.format() == QImage::Format_Mono ? written.pixelIndex(x, y) : written.constScanLine(y)[x]);
    } else {
      pixels =
          written.convertToFormat(QImage::Format_Indexed8, n.image.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
    }
  } else {
    pixels = written.convertToFormat(n.image.format());
  }
  // Storage has 1 or 4 bytes a pixel, so depth / 8 is exact. An area 10 pixels wide copies 10
  // bytes a row on an indexed picture and 40 on a 32-bit one.
  const size_t bytes = static_cast<size_t>(area.width()) * static_cast<size_t>(n.image.depth() / 8);
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(n.image.scanLine(area.y() + y) + area.x() * (n.image.depth() / 8), pixels.constScanLine(y), bytes);
  // The active frame exists twice, as the current image and in the frame list. Without this copy,
  // selecting the frame again would bring back the old pixels.
  if (!n.frames.empty()) n.frames[n.activeFrame] = n.image;
}

// The active frame of the picture with its delay.
EncodedFrame ActiveFrame(const ZDNativeImage& n) {
  // A picture without recorded delays, such as a single-frame one, is written with a delay of 0.
  const LONG delay = n.activeFrame < n.frameDelays.size() ? n.frameDelays[n.activeFrame] : 0;
  return EncodedFrame{n.image, delay};
}

// Adds a frame to the picture's multi-frame file when the parameters name the encoder's frame
// dimension; WrongState when no such file is being written.
Status AddFrame(ZDNativeImage& n, const ZDNativeImage& frame, const EncoderParameters* params) {
  if (!params) return InvalidParameter;
  if (!n.multiFrameSave) return WrongState;
  ZDMultiFrameSave& save = *n.multiFrameSave;
  if (EncoderLongValue(params, EncoderSaveFlag) != FrameDimensionOf(save.encoder)) return InvalidParameter;
  save.frames.push_back(ActiveFrame(frame));
  const Status status = save.Write();
  // Takes back the frame that could not be written, so that a later call does not try to encode it
  // again.
  if (status != Ok) save.frames.pop_back();
  return status;
}

std::shared_ptr<ZDNativeImage> NullImage(Status status) {
  auto native = std::make_shared<ZDNativeImage>();
  native->MakeNull(status);
  return native;
}

std::shared_ptr<ZDNativeImage> DecodeFile(const QString& path) {
  QFile file(path);
  // An existing file that cannot be opened is reported as AccessDenied, whatever kept it from
  // opening.
  if (!file.open(QIODevice::ReadOnly)) return NullImage(file.exists() ? AccessDenied : FileNotFound);
  return DecodeImage(file.readAll());
}

// Commit is reached only after the write has succeeded, because of the short circuit; a failure at
// any of the three steps gives Win32Error.
Status WriteBytes(const QString& path, const QByteArray& bytes) {
  CFileReplacement file;
  if (!file.Begin(CFilePath(path))) return Win32Error;
  return file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) && file.Commit() ? Ok : Win32Error;
}

Status WriteToStream(IStream* stream, const QByteArray& bytes) {
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written)) ||
      written != static_cast<ULONG>(bytes.size()))
    return Win32Error;
  return Ok;
}

// Reads from the stream's current position, not from its start, so a caller that has already read
// part of it gets the rest.
QByteArray ReadWholeStream(IStream* stream) {
  QByteArray bytes;
  char chunk[65536];
  for (;;) {
    ULONG read = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(hr)) break;
    bytes.append(chunk, read);
    // The check comes after the append because a stream may return S_FALSE together with its last
    // bytes. The test for zero covers streams that signal their end with S_OK and no data.
    if (hr == S_FALSE || read == 0) break;
  }
  return bytes;
}

// A BMP file of the packed device-independent bitmap of a bitmap resource; empty when the header
// does not fit the resource.
QByteArray BmpFileOfPackedDib(const QByteArray& dib) {
  CPackedDibLayout layout;
  BITMAPFILEHEADER header;
  // A bitmap resource starts at the info header and lacks the file header that a BMP decoder
  // expects, so one is built from the measured layout and put in front. Bytes after the bitmap's
  // total size are cut off.
  if (!ReadPackedDibLayout(reinterpret_cast<const BYTE*>(dib.constData()), static_cast<size_t>(dib.size()), &layout) ||
      !MakeBmpFileHeader(layout, &header))
    return {};
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof header) +
         dib.left(static_cast<qsizetype>(layout.TotalSize()));
}

// A pixel of the storage as ARGB.
ARGB ReadPixel(const QImage& image, int x, int y) {
  if (image.format() == QImage::Format_Indexed8) return image.pixel(x, y);
  QRgb raw = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
  switch (image.format()) {
    // The top byte of an RGB32 pixel carries no meaning, so it is forced to opaque and not passed
    // on as alpha.
    case QImage::Format_RGB32: return raw | 0xFF000000u;
    case QImage::Format_ARGB32_Premultiplied: return qUnpremultiply(raw);
    default: return raw;
  }
}

// An ARGB colour in the layout of the storage.
QRgb StoredPixel(const QImage& image, ARGB color) {
  switch (image.format()) {
    case QImage::Format_RGB32: return color | 0xFF000000u;
    case QImage::Format_ARGB32_Premultiplied: return qPremultiply(color);
    default: return color;
  }
}

}  // namespace

// --- ZDImage ---

ZDImage::ZDImage() = default;

ZDImage::ZDImage(const QString& path, bool keepPath) : m_native(DecodeFile(path)) {
  if (keepPath) m_path = path;
}

ZDImage::~ZDImage() = default;

std::shared_ptr<ZDNativeImage> ZDImage::GetNativeImage() { return m_native; }

Status ZDImage::GetLastStatus() {
  ZDNativeImage* n = Native();
  return n ? n->GetLastStatus() : Ok;
}

// The common entry check: null means there is no picture to work on, and for a null picture the
// status is set to InvalidParameter as well. It also settles the pixels, so the caller sees
// straight ARGB again unless a painter is still at work on the picture.
ZDNativeImage* ZDImage::Usable() {
  ZDNativeImage* n = Native();
  if (n && n->IsNull()) {
    n->Keep(InvalidParameter);
    return nullptr;
  }
  if (n) SettlePixels(*n);
  return n;
}

// Saves from the stream's current position. With the multi-frame flag and an encoder that supports
// it, the first frame is written and the state for more is kept on this picture; otherwise one
// image is written and nothing is remembered.
HRESULT ZDImage::SaveToStreamWithParams(IStream* stream, const CLSID& encoder, const EncoderParameters* params) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!stream) return n->Result(InvalidParameter);
  n->multiFrameSave.reset();  // a new save ends the file before
  if (EncoderLongValue(params, EncoderSaveFlag) == EncoderValueMultiFrame && IsMultiFrameEncoder(encoder)) {
    // The first frame of a file that SaveAdd and SaveAddImage go on with.
    auto save = std::make_shared<ZDMultiFrameSave>();
    save->encoder = encoder;
    save->stream = stream;
    LARGE_INTEGER zero{};
    // Moving by zero from the current position only asks where the stream stands. That position
    // becomes the start to which each rewrite returns, so data before it is kept.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &save->start))) return n->Result(Win32Error);
    save->frames.push_back(ActiveFrame(*n));
    const Status status = save->Write();
    // The state is attached only after a successful write. If the first frame fails, a following
    // SaveAdd reports WrongState.
    if (status == Ok) n->multiFrameSave = std::move(save);
    return n->Result(status);
  }
  QByteArray bytes;
  Status status = EncodeImage(n->image, encoder, params, &bytes);
  if (status == Ok) status = WriteToStream(stream, bytes);
  return n->Result(status);
}

HRESULT ZDImage::SaveToStream(IStream* stream, const CLSID& encoder) {
  return SaveToStreamWithParams(stream, encoder, nullptr);
}

// Encodes into memory first, so an encoder error is reported before the target path is touched.
HRESULT ZDImage::SaveToFile(const QString& path, const CLSID& encoder) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (path.isEmpty()) return n->Result(InvalidParameter);
  QByteArray bytes;
  Status status = EncodeImage(n->image, encoder, nullptr, &bytes);
  if (status == Ok) status = WriteBytes(path, bytes);
  return n->Result(status);
}

// With the frame dimension of the file, adds the active frame of this picture; with Flush, ends
// the file (it is complete after every frame already).
HRESULT ZDImage::SaveAdd(const EncoderParameters* params) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  // Flush writes nothing. Dropping the state releases the stream, and further frames then get
  // WrongState until a new multi-frame save is started.
  if (params && n->multiFrameSave && EncoderLongValue(params, EncoderSaveFlag) == EncoderValueFlush) {
    n->multiFrameSave.reset();
    return S_OK;
  }
  return n->Result(AddFrame(*n, *n, params));
}

// The frame comes from the other picture, but the file state and the resulting status belong to
// this one. SaveToStreamWithParams must have been called on this picture, not on the one passed
// in.
HRESULT ZDImage::SaveAddImage(ZDImage* image, const EncoderParameters* params) {
  if (!image) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  auto other = image->GetNativeImage();
  if (!other || other->IsNull()) return n->Result(InvalidParameter);
  // The other picture did not pass through Usable, so drawing on it may still be unsettled.
  SettlePixels(*other);
  return n->Result(AddFrame(*n, *other, params));
}

UINT ZDImage::GetWidth() {
  ZDNativeImage* n = Usable();
  return n ? static_cast<UINT>(n->image.width()) : 0;
}

UINT ZDImage::GetHeight() {
  ZDNativeImage* n = Usable();
  return n ? static_cast<UINT>(n->image.height()) : 0;
}

REAL ZDImage::GetHorizontalResolution() {
  ZDNativeImage* n = Usable();
  return n ? static_cast<REAL>(DotsPerInch(n->image.dotsPerMeterX())) : 0;
}

HRESULT ZDImage::GetBounds(RectF* bounds, Unit* unit) {
  if (!bounds || !unit) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  *bounds = RectF(0, 0, static_cast<REAL>(n->image.width()), static_cast<REAL>(n->image.height()));
  *unit = UnitPixel;
  return S_OK;
}

PixelFormat ZDImage::GetPixelFormat() {
  ZDNativeImage* n = Usable();
  return n ? n->format : PixelFormatDontCare;
}

UINT ZDImage::GetFrameDimensionsCount() { return Usable() ? 1 : 0; }

HRESULT ZDImage::GetFrameDimensionsList(GUID* dimensions, UINT count) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  // A picture has exactly one frame dimension, in line with GetFrameDimensionsCount, so another
  // count is an error.
  if (!dimensions || count != 1) return n->Result(InvalidParameter);
  dimensions[0] = n->frameDimension;
  return S_OK;
}

UINT ZDImage::GetFrameCount(const GUID& dimension) {
  ZDNativeImage* n = Usable();
  if (!n) return 0;
  if (dimension != n->frameDimension) {
    n->Keep(InvalidParameter);
    return 0;
  }
  // An empty frame list stands for a picture with a single frame held in the image itself.
  return n->frames.empty() ? 1 : static_cast<UINT>(n->frames.size());
}

HRESULT ZDImage::SelectActiveFrame(const GUID& dimension, UINT index) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  const UINT count = n->frames.empty() ? 1 : static_cast<UINT>(n->frames.size());
  if (dimension != n->frameDimension || index >= count) return n->Result(InvalidParameter);
  // Changing the image now would pull the pixels away from a painter or from a caller holding a
  // locked pointer into them.
  if (n->painters > 0 || n->lock) return n->Result(ObjectBusy);
  if (!n->frames.empty()) n->image = n->frames[index];
  n->activeFrame = index;
  return S_OK;
}

UINT ZDImage::GetPropertyItemSize(PROPID id) {
  ZDNativeImage* n = Usable();
  if (!n) return 0;
  if (id != PropertyTagFrameDelay || n->frameDelays.empty()) {
    n->Keep(PropertyNotFound);
    return 0;
  }
  // The caller allocates this many bytes and passes them to GetPropertyItem. Three frames need the
  // size of the structure plus 12 bytes, one 4-byte delay a frame.
  return static_cast<UINT>(sizeof(PropertyItem) + n->frameDelays.size() * sizeof(LONG));
}

HRESULT ZDImage::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!buffer) return n->Result(InvalidParameter);
  if (id != PropertyTagFrameDelay || n->frameDelays.empty()) return n->Result(PropertyNotFound);
  const UINT length = static_cast<UINT>(n->frameDelays.size() * sizeof(LONG));
  if (size < sizeof(PropertyItem) + length) return n->Result(InvalidParameter);
  buffer->id = id;
  buffer->length = length;
  buffer->type = PropertyTagTypeLong;
  // The value pointer leads into the caller's own buffer, right behind the structure. The block is
  // freed as one piece, and a copy of it would still point into the first buffer.
  buffer->value = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
  std::memcpy(buffer->value, n->frameDelays.data(), length);
  return S_OK;
}

HRESULT ZDImage::RotateFlip(RotateFlipType type) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (type < RotateNoneFlipNone || type > Rotate270FlipX) return n->Result(InvalidParameter);
  if (n->painters > 0 || n->lock) return n->Result(ObjectBusy);
  QImage image = n->image;
  // The low two bits count clockwise quarter turns and the third bit asks for a left-right mirror
  // afterwards. Type 6 gives 6 & 3 = 2, a half turn, and then the mirror; together they flip the
  // picture top to bottom.
  const int quarter = type & 3;
  if (quarter) image = image.transformed(QTransform().rotate(90.0 * quarter));
  if (type & 4) image = image.mirrored(true, false);
  // An indexed picture has to stay indexed, since its format field does not change. If the turn
  // altered the layout, the pixels are matched to the old colour table.
  if (n->image.format() == QImage::Format_Indexed8 && image.format() != QImage::Format_Indexed8)
    image =
        image.convertToFormat(QImage::Format_Indexed8, n->image.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
  image.setDotsPerMeterX(n->image.dotsPerMeterX());
  image.setDotsPerMeterY(n->image.dotsPerMeterY());
  n->image = image;
  if (!n->frames.empty()) n->frames[n->activeFrame] = image;
  return S_OK;
}

HRESULT ZDImage::GetRawFormat(GUID* format) {
  if (!format) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  *format = n->rawFormat;
  return S_OK;
}

INT ZDImage::GetPaletteSize() {
  ZDNativeImage* n = Usable();
  if (!n) return 0;
  // Two UINT fields come before the colours. A palette of 256 entries takes 8 + 1024 = 1032 bytes,
  // and a picture without a palette still needs the 8.
  return static_cast<INT>(2 * sizeof(UINT) + sizeof(ARGB) * static_cast<size_t>(PaletteOf(*n).size()));
}

HRESULT ZDImage::GetPalette(ColorPalette* palette, INT size) {
  if (!palette) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (size < GetPaletteSize()) return n->Result(InvalidParameter);
  const QList<QRgb> colors = PaletteOf(*n);
  palette->Flags = 0;
  palette->Count = static_cast<UINT>(colors.size());
  ARGB* entries = palette->Entries;
  // Stays true only while each colour has equal red, green and blue; an empty palette starts as
  // false and gets no grey flag.
  bool grey = !colors.isEmpty();
  for (qsizetype i = 0; i < colors.size(); ++i) {
    entries[i] = colors[i];
    if (qAlpha(colors[i]) != 255) palette->Flags |= PaletteFlagsHasAlpha;
    grey = grey && qRed(colors[i]) == qGreen(colors[i]) && qGreen(colors[i]) == qBlue(colors[i]);
  }
  if (grey) palette->Flags |= PaletteFlagsGrayScale;
  return S_OK;
}

// Copies the whole picture with its frames, delays and palette. An open lock, a running
// multi-frame save and the painter count stay with the source, so the copy starts idle. The source
// goes through Native and not Usable, which leaves its status alone when it is null.
ZDImage* ZDImage::Clone() {
  auto* copy = new ZDImage();
  ZDNativeImage* n = Native();
  if (!n || n->IsNull()) {
    copy->m_native = NullImage(InvalidParameter);
    return copy;
  }
  SettlePixels(*n);
  auto native = std::make_shared<ZDNativeImage>();
  // A deep copy of the pixels. The frame list may share its images with the source, because QImage
  // separates them on the first write.
  native->image = n->image.copy();
  native->format = n->format;
  native->rawFormat = n->rawFormat;
  native->frameDimension = n->frameDimension;
  native->frames = n->frames;
  native->frameDelays = n->frameDelays;
  native->activeFrame = n->activeFrame;
  native->palette = n->palette;
  copy->m_native = std::move(native);
  return copy;
}

// --- ZDBitmap ---

ZDBitmap::ZDBitmap(INT width, INT height) : m_bitmap(MakeNativeBitmap(width, height, PixelFormat32bppARGB)) {}

ZDBitmap::ZDBitmap(const QString& path) : m_bitmap(DecodeFile(path)) {}

// Takes a copy of the handle's pixels as RGB32. The format field still names the 16-bit or 24-bit
// layout the bitmap had, so callers are told the original format while the storage is 32-bit.
ZDBitmap::ZDBitmap(HBITMAP bitmap) {
  const QImage* image = platform::BitmapImage(bitmap);
  if (!image) {
    m_bitmap = NullImage(InvalidParameter);
    return;
  }
  m_bitmap = std::make_shared<ZDNativeImage>();
  switch (image->format()) {
    case QImage::Format_BGR888: m_bitmap->format = PixelFormat24bppRGB; break;
    case QImage::Format_RGB555: m_bitmap->format = PixelFormat16bppRGB555; break;
    case QImage::Format_RGB16: m_bitmap->format = PixelFormat16bppRGB565; break;
    default: m_bitmap->format = PixelFormat32bppRGB; break;
  }
  m_bitmap->image = image->convertToFormat(QImage::Format_RGB32);
  m_bitmap->image.setDotsPerMeterX(kDotsPerMeter96);
  m_bitmap->image.setDotsPerMeterY(kDotsPerMeter96);
}

ZDBitmap::ZDBitmap(HICON icon) {
  const QImage* image = platform::IconImage(icon);
  if (!image) {
    m_bitmap = NullImage(InvalidParameter);
    return;
  }
  m_bitmap = std::make_shared<ZDNativeImage>();
  m_bitmap->format = PixelFormat32bppARGB;
  m_bitmap->rawFormat = ImageFormatIcon;
  m_bitmap->image = image->convertToFormat(StorageOf(PixelFormat32bppARGB));
  m_bitmap->image.setDotsPerMeterX(kDotsPerMeter96);
  m_bitmap->image.setDotsPerMeterY(kDotsPerMeter96);
}

// The context only has to be a usable one; no setting is taken from it. The bitmap is created
// premultiplied, so BeginDrawing has nothing to convert.
ZDBitmap::ZDBitmap(INT width, INT height, ZDGraphicsContext* context) {
  auto graphics = context ? context->GetNativeGraphics() : nullptr;
  if (!graphics || graphics->IsNull())
    m_bitmap = NullImage(InvalidParameter);
  else
    m_bitmap = MakeNativeBitmap(width, height, PixelFormat32bppPARGB);
}

ZDBitmap::ZDBitmap(INT width, INT height, PixelFormat format) : m_bitmap(MakeNativeBitmap(width, height, format)) {}

ZDBitmap::ZDBitmap(HINSTANCE module, LPCWSTR name) {
  HRSRC resource = FindResourceW(module, name, RT_BITMAP);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    m_bitmap = NullImage(Win32Error);
    return;
  }
  // The size comes from the resource and can exceed the bitmap itself; BmpFileOfPackedDib trims
  // the rest.
  QByteArray dib(static_cast<const char*>(data), static_cast<qsizetype>(SizeofResource(module, resource)));
  m_bitmap = DecodeImage(BmpFileOfPackedDib(dib));
  // The decoder was handed a file built in memory, so the raw format is set to the one for memory
  // bitmaps. A null picture keeps what the decoder left.
  if (!m_bitmap->IsNull()) m_bitmap->rawFormat = ImageFormatMemoryBMP;
}

// Reads the stream to its end during construction and keeps no pointer to it, so the caller may
// release it straight afterwards.
ZDBitmap::ZDBitmap(IStream* stream)
    : m_bitmap(stream ? DecodeImage(ReadWholeStream(stream)) : NullImage(InvalidParameter)) {}

ZDBitmap::ZDBitmap(std::shared_ptr<ZDNativeImage> native) : m_bitmap(std::move(native)) {}

ZDBitmap::~ZDBitmap() = default;

std::shared_ptr<ZDNativeImage> ZDBitmap::GetNativeImage() { return m_bitmap; }

// A copy of the active frame's pixels in the same pixel format.
ZDImage* ZDBitmap::Clone() {
  // Unlike ZDImage::Clone, this leaves out the other frames, the delays and the raw format: the
  // copy is a plain single-frame bitmap.
  ZDNativeImage* n = Usable();
  if (!n) return new ZDBitmap(NullImage(InvalidParameter));
  auto native = std::make_shared<ZDNativeImage>();
  native->image = n->image.copy();
  native->format = n->format;
  native->palette = n->palette;
  return new ZDBitmap(std::move(native));
}

HRESULT ZDBitmap::GetPixel(INT x, INT y, ARGB* color) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!color || x < 0 || y < 0 || x >= n->image.width() || y >= n->image.height()) return n->Result(InvalidParameter);
  *color = ReadPixel(n->image, x, y);
  return S_OK;
}

HRESULT ZDBitmap::SetPixel(INT x, INT y, ARGB color) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  // Indexed pictures are refused, as their rows hold one byte a pixel and the cast to QRgb below
  // would write over the neighbours.
  if (x < 0 || y < 0 || x >= n->image.width() || y >= n->image.height() || IsIndexed(n->format))
    return n->Result(InvalidParameter);
  if (n->lock) return n->Result(WrongState);
  // The non-const scanLine separates the image from copies that share its pixels, so clones do not
  // change with it.
  QRgb* line = reinterpret_cast<QRgb*>(n->image.scanLine(y));
  line[x] = StoredPixel(n->image, color);
  return S_OK;
}

HRESULT ZDBitmap::GetHBITMAP(ARGB background, HBITMAP* bitmap) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!bitmap) return n->Result(InvalidParameter);
  QImage composed(n->image.size(), QImage::Format_RGB32);
  if (composed.isNull()) return n->Result(OutOfMemory);
  // The background is forced to be opaque, so 0x00FFFFFF acts as solid white. Transparent parts of
  // the picture show this colour in the resulting bitmap.
  composed.fill(ToQColor(background | 0xFF000000u));
  {
    // The block ends the painter before the composed image is read.
    QPainter p(&composed);
    p.drawImage(0, 0, n->image);
  }
  *bitmap = platform::CreateBitmapFromImage(composed);
  return *bitmap ? S_OK : n->Result(OutOfMemory);
}

HRESULT ZDBitmap::GetHICON(HICON* icon) {
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!icon) return n->Result(InvalidParameter);
  *icon = platform::CreateIconFromImage(n->image);
  return *icon ? S_OK : n->Result(OutOfMemory);
}

// Lends out an area of the pixels either directly or through a buffer in the requested format. The
// lock is recorded as the last step, so a call that fails leaves the picture unlocked. One lock
// can be open at a time.
HRESULT ZDBitmap::LockBits(const RectF* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (!rect || !data) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  // Fractions are cut off, so an X of 10.9 means column 10.
  const QRect area(static_cast<int>(rect->X), static_cast<int>(rect->Y), static_cast<int>(rect->Width),
                   static_cast<int>(rect->Height));
  const QImage::Format layout = LayoutOf(format);
  // The area must lie wholly inside the picture; it is not clipped. At least one of the read and
  // write flags is required.
  if (area.isEmpty() || !n->image.rect().contains(area) || layout == QImage::Format_Invalid ||
      (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0)
    return n->Result(InvalidParameter);
  if (n->lock) return n->Result(WrongState);

  ZDNativeImage::Lock lock;
  lock.area = area;
  lock.mode = flags;
  const bool four = format == PixelFormat4bppIndexed;
  // The 4-bit format has to be excluded by hand: its layout value is Indexed8, equal to indexed
  // storage, and the caller would get one byte a pixel where it expects two pixels a byte.
  const bool direct = !(flags & ImageLockModeUserInputBuf) && !four && layout == n->image.format();
  void* scan0 = nullptr;
  int stride = 0;
  if (direct) {
    // The pointer leads into the picture itself, so writes take effect at once and UnlockBits has
    // nothing to copy. The stride is that of the full picture, not of the area.
    scan0 = n->image.scanLine(area.y()) + area.x() * (n->image.depth() / 8);
    stride = static_cast<int>(n->image.bytesPerLine());
  } else {
    // Filled with the current pixels even for a write-only lock, so pixels that the caller leaves
    // alone in this buffer keep their colours when it is stored back.
    lock.buffer = ConvertedArea(*n, area, format);
    if (lock.buffer.isNull()) return n->Result(OutOfMemory);
    const uchar* rows = lock.buffer.constBits();
    qsizetype rowBytes = lock.buffer.bytesPerLine();
    if (four) {
      lock.packed = PackFourBits(lock.buffer);
      rows = reinterpret_cast<const uchar*>(lock.packed.constData());
      rowBytes = FourBitStride(area.width());
    }
    if (flags & ImageLockModeUserInputBuf) {
      if (!data->Scan0) return n->Result(InvalidParameter);
      scan0 = data->Scan0;
      stride = data->Stride;
      if (flags & ImageLockModeRead) {
        // A negative stride means that rows run upwards in memory, so its absolute value gives the
        // room in a row. Copying the smaller of the two sizes keeps to the caller's rows.
        const qsizetype row = std::min<qsizetype>(rowBytes, std::abs(stride));
        for (int y = 0; y < area.height(); ++y)
          std::memcpy(static_cast<BYTE*>(scan0) + static_cast<qsizetype>(y) * stride, rows + y * rowBytes,
                      static_cast<size_t>(row));
      }
    } else {
      scan0 = four ? static_cast<void*>(lock.packed.data()) : static_cast<void*>(lock.buffer.bits());
      stride = static_cast<int>(rowBytes);
    }
  }
  data->Width = static_cast<UINT>(area.width());
  data->Height = static_cast<UINT>(area.height());
  data->Stride = stride;
  data->PixelFormat = format;
  data->Scan0 = scan0;
  data->Reserved = 1;
  // Moving hands over the same pixel storage, so the Scan0 given to the caller stays valid until
  // UnlockBits takes the lock back.
  n->lock = std::move(lock);
  return S_OK;
}

// Ends the lock and stores what was written. Area, mode and layout come from the lock record, but
// a caller's own buffer is found again through data, so Scan0 and Stride must still describe it.
HRESULT ZDBitmap::UnlockBits(BitmapData* data) {
  if (!data) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  if (!n->lock) return n->Result(WrongState);
  ZDNativeImage::Lock lock = std::move(*n->lock);
  // Cleared before the checks that follow, so the picture is free again even when there is nothing
  // to store.
  n->lock.reset();
  // A null buffer means a direct lock, where the writes are already in the picture. A read-only
  // lock drops its changes here.
  if (lock.buffer.isNull() || !(lock.mode & ImageLockModeWrite)) return S_OK;
  QImage written = lock.buffer;
  const bool four = !lock.packed.isNull();
  if (lock.mode & ImageLockModeUserInputBuf) {
    if (four) {
      lock.packed = QByteArray(lock.area.height() * FourBitStride(lock.area.width()), '\0');
      for (int y = 0; y < lock.area.height(); ++y)
        std::memcpy(lock.packed.data() + y * FourBitStride(lock.area.width()),
                    static_cast<const uchar*>(data->Scan0) + static_cast<qsizetype>(y) * data->Stride,
                    static_cast<size_t>(FourBitStride(lock.area.width())));
    } else {
      // Wraps the caller's memory without copying it, so that buffer must live until this call
      // returns.
      written = QImage(static_cast<const uchar*>(data->Scan0), lock.area.width(), lock.area.height(), data->Stride,
                       lock.buffer.format());
      written.setColorTable(lock.buffer.colorTable());
    }
  }
  // Indexes changed by the caller are in the packed rows, not in the one-byte buffer, and have to
  // be spread out before StoreArea can use them.
  if (four) UnpackFourBits(lock.packed, &written);
  StoreArea(*n, lock.area, written);
  return S_OK;
}

// An indexed picture takes the colours for its indexes, which recolours it; other pictures keep
// the palette beside their pixels.
HRESULT ZDBitmap::SetPalette(const ColorPalette* palette) {
  if (!palette) return E_INVALIDARG;
  ZDNativeImage* n = Usable();
  if (!n) return E_FAIL;
  const bool indexed = n->image.format() == QImage::Format_Indexed8;
  const UINT most = !indexed                              ? 256u
                    : n->format == PixelFormat1bppIndexed ? 2u
                    : n->format == PixelFormat4bppIndexed ? 16u
                                                          : 256u;
  // An indexed picture needs at least one colour and no more than its format can address: 2, 16 or
  // 256. Too many entries are refused, not cut.
  if (palette->Count > most || (indexed && palette->Count == 0)) return n->Result(InvalidParameter);
  if (n->lock) return n->Result(WrongState);
  QList<QRgb> colors;
  for (UINT i = 0; i < palette->Count; ++i) colors.append(palette->Entries[i]);
  // Keeps the colours as given. On an indexed picture the colour table may be padded below, and
  // PaletteOf reports that longer table.
  n->palette = colors;
  if (indexed) {
    // Indexes past a shorter palette stay defined: they show black.
    while (colors.size() < n->image.colorCount()) colors.append(0xFF000000u);
    n->image.setColorTable(colors);
    if (!n->frames.empty()) n->frames[n->activeFrame] = n->image;
  }
  return S_OK;
}

// --- ZDMetaFile ---

namespace {
// Factors at 96 pixels an inch: 72 points, 300 document units, 25.4 millimetres or 2540 hundredths
// of a millimetre make one inch. Pixels fall to the default factor of 1.
double PixelsPerFrameUnit(MetafileFrameUnit unit) {
  switch (unit) {
    case MetafileFrameUnitPoint: return 96.0 / 72.0;
    case MetafileFrameUnitInch: return 96.0;
    case MetafileFrameUnitDocument: return 96.0 / 300.0;
    case MetafileFrameUnitMillimeter: return 96.0 / 25.4;
    case MetafileFrameUnitGdi: return 96.0 / 2540.0;
    default: return 1.0;
  }
}
bool IsEmfType(EmfType type) { return type >= EmfTypeEmfOnly && type <= EmfTypeEmfPlusDual; }
}  // namespace

ZDMetaFile::ZDMetaFile(HDC, EmfType type, const QString&) : m_native(std::make_shared<ZDNativeMetafile>()) {
  if (!IsEmfType(type)) m_native->MakeNull(InvalidParameter);
}

ZDMetaFile::ZDMetaFile(HDC, const RectF& frame, MetafileFrameUnit unit, EmfType type, const QString&)
    : m_native(std::make_shared<ZDNativeMetafile>()) {
  if (!IsEmfType(type) || unit < MetafileFrameUnitPixel || unit > MetafileFrameUnitGdi) {
    m_native->MakeNull(InvalidParameter);
    return;
  }
  const double f = PixelsPerFrameUnit(unit);
  // Rounds outwards so that the frame is not cut. A frame at the origin of 100 by 50 millimetres
  // is 377.95 by 188.98 pixels and becomes 378 by 189.
  m_native->picture.setBoundingRect(QRectF(frame.X * f, frame.Y * f, frame.Width * f, frame.Height * f).toAlignedRect());
}

ZDMetaFile::~ZDMetaFile() = default;

// --- CResourceStream ---

HRESULT CResourceStream::Read(void* buffer, ULONG count, ULONG* read) {
  const size_t left = static_cast<size_t>(m_end - m_current);
  const size_t n = std::min<size_t>(count, left);
  if (n) std::memcpy(buffer, m_current, n);
  m_current += n;
  if (read) *read = static_cast<ULONG>(n);
  return n == 0 ? S_FALSE : S_OK;
}

// Resource data is read-only, so writing is refused here and resizing in SetSize.
HRESULT CResourceStream::Write(const void*, ULONG, ULONG*) { return STG_E_ACCESSDENIED; }

HRESULT CResourceStream::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) {
  const BYTE* base;
  switch (origin) {
    case STREAM_SEEK_SET: base = m_begin; break;
    case STREAM_SEEK_CUR: base = m_current; break;
    case STREAM_SEEK_END: base = m_end; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  // Only the low 32 bits of the offset count, as a signed distance.
  const std::ptrdiff_t distance = static_cast<LONG>(offset.u.LowPart);
  const std::ptrdiff_t target = (base - m_begin) + distance;
  // The end itself is a valid position, and reading there gives nothing. With 100 bytes, an offset
  // of -4 from the end leads to 96. A target out of range leaves the position as it was.
  if (target < 0 || target > m_end - m_begin) return STG_E_INVALIDFUNCTION;
  m_current = m_begin + target;
  if (newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(target);
  return S_OK;
}

HRESULT CResourceStream::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }
HRESULT CResourceStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT CResourceStream::Commit(DWORD) { return S_OK; }

// There are no changes to undo, so this just goes back to the start.
HRESULT CResourceStream::Revert() {
  m_current = m_begin;
  return S_OK;
}

HRESULT CResourceStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return S_OK; }
HRESULT CResourceStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return S_OK; }

HRESULT CResourceStream::Stat(STATSTG* stat, DWORD flag) {
  if (!stat) return STG_E_INVALIDPOINTER;
  *stat = STATSTG{};
  if (!(flag & STATFLAG_NONAME)) {
    static const char16_t kName[] = u"Resource";
    // The caller owns the name and frees it with CoTaskMemFree; sizeof includes the terminator. If
    // the allocation fails, the name stays null and the other fields are still filled in.
    stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kName));
    if (stat->pwcsName) std::memcpy(stat->pwcsName, kName, sizeof kName);
  }
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = static_cast<ULONGLONG>(m_end - m_begin);
  // The stream keeps no file times, so the moment of the call is reported for all three.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  stat->mtime = stat->ctime = stat->atime = now;
  return S_OK;
}

HRESULT CResourceStream::Clone(IStream**) { return E_NOTIMPL; }

HRESULT CResourceStream::AttachResource(HINSTANCE module, HRSRC resource) {
  m_module = module;
  m_resource = resource;
  m_loaded = LoadResource(module, resource);
  // LockResource gives a pointer into the loaded module, so nothing is copied and the module must
  // stay loaded while the stream is in use.
  m_begin = m_current = static_cast<const BYTE*>(LockResource(m_loaded));
  // If there is no data, all three pointers are null and the stream is empty, though the call
  // still returns S_OK.
  m_end = m_begin ? m_begin + SizeofResource(module, resource) : m_begin;
  return S_OK;
}

HRESULT CResourceStream::OpenResource(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  return AttachResource(module, FindResourceW(module, name, type));
}

HRESULT CreateResourceStream(HINSTANCE module, LPCWSTR name, LPCWSTR type, IStream** stream) {
  if (!stream) return E_POINTER;
  auto* object = new (std::nothrow) CResourceStream();
  if (!object) return E_OUTOFMEMORY;
  // This takes a second reference for the caller, which keeps the object alive past the Release
  // below and makes the OpenResource call on the raw pointer valid.
  object->QueryInterface(IStream::kIID, reinterpret_cast<void**>(stream));
  object->Release();  // the caller's reference is the one that remains
  object->OpenResource(module, name, type);
  return S_OK;
}

// --- factories ---

ZDImage* CreateImageFromFile(const QString& path) { return new (std::nothrow) ZDImage(path, false); }
// The caller owns the returned object. A null result means that the object could not be allocated;
// a file that is missing or cannot be decoded still gives an object, and GetLastStatus tells the
// reason.
ZDBitmap* CreateBitmapFromFile(const QString& path) { return new (std::nothrow) ZDBitmap(path); }
ZDBitmap* CreateBitmapFromHBITMAP(HBITMAP bitmap) { return new (std::nothrow) ZDBitmap(bitmap); }
ZDBitmap* CreateBitmapFromHICON(HICON icon) { return new (std::nothrow) ZDBitmap(icon); }
ZDBitmap* CreateBitmapFromResource(HINSTANCE module, LPCWSTR name) { return new (std::nothrow) ZDBitmap(module, name); }
ZDBitmap* CreateBitmapFromStream(IStream* stream) { return new (std::nothrow) ZDBitmap(stream); }

ZDBitmap* LoadPngResource(UINT id) {
  IStream* stream = nullptr;
  HRESULT hr = CreateResourceStream(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(id)), u"PNG", &stream);
  if (FAILED(hr)) {
    if (stream) stream->Release();
    return nullptr;
  }
  auto* bitmap = new (std::nothrow) ZDBitmap(stream);
  // The constructor has already read the stream to its end, so the only reference can be given up.
  // The bitmap is returned even if decoding failed, and callers should check its status.
  stream->Release();
  return bitmap;
}

// Returns the encoder's index, where 0 is a valid result, so test for a negative value to detect
// failure. The name must match exactly, including case. Without a match, clsid is left unchanged.
int GetEncoderClsid(const QString& mimeType, CLSID* clsid) {
  const auto& encoders = Encoders();
  for (size_t i = 0; i < encoders.size(); ++i) {
    if (mimeType == QLatin1String(encoders[i].mimeType)) {
      if (clsid) *clsid = encoders[i].clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Stretches the picture to the given size without keeping its proportions, so the caller works out
// matching sizes. The caller owns the result; null stands for a bad size or failed drawing.
ZDBitmap* CreateScaledBitmap(INT width, INT height, ZDImage* image) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* bitmap = new ZDBitmap(width, height);
  HRESULT hr;
  {
    // The inner block destroys the context before the bitmap is returned or deleted, so no drawing
    // object outlives its target.
    ZDGraphicsContext context(bitmap);
    context.SetInterpolationMode(InterpolationModeHighQuality);
    hr = context.DrawImageRectI(image, 0, 0, width, height);
  }
  if (FAILED(hr)) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}
