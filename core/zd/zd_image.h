// Images and bitmaps: pictures loaded from files, streams and resources, bitmaps made in memory,
// their pixels, frames and properties, and the image encoders that save them.
//
// The pixels are a QImage: ARGB32 for pictures with alpha, not premultiplied, so that every pixel
// reads back as it was set or decoded (PARGB bitmaps alone keep premultiplied pixels); Indexed8
// with the palette as colour table for indexed bitmaps; RGB32 for opaque ones. The pixel format
// the image reports is the one it was made or loaded with, and pixel access and LockBits convert
// between the layouts where they differ. Indexed bitmaps cannot be drawn on.
#pragma once

#include <QString>
#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"
#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "platform/win/resources.h"

class ZDGraphicsContext;

class ZDImage {
 public:
  // Empty: only the destructor may be called (the base part of a ZDBitmap).
  ZDImage();
  // Loaded from the file; the path is kept when keepPath is true. A failed load still gives an
  // image, whose native image is null and keeps the error.
  ZDImage(const QString& path, bool keepPath);
  virtual ~ZDImage();
  ZDImage(const ZDImage&) = delete;
  ZDImage& operator=(const ZDImage&) = delete;

  virtual HRESULT SaveToStreamWithParams(IStream* stream, const CLSID& encoder, const Gdiplus::EncoderParameters* params);
  virtual HRESULT SaveToStream(IStream* stream, const CLSID& encoder);
  virtual HRESULT SaveToFile(const QString& path, const CLSID& encoder);
  // A save to a stream with EncoderSaveFlag EncoderValueMultiFrame and the TIFF or GIF encoder
  // begins a multi-frame file. SaveAdd and SaveAddImage add frames to it (EncoderSaveFlag the
  // encoder's frame dimension: pages for TIFF, time for GIF, else InvalidParameter); SaveAdd with
  // EncoderValueFlush ends it. Without such a file they answer WrongState.
  virtual HRESULT SaveAdd(const Gdiplus::EncoderParameters* params);
  virtual HRESULT SaveAddImage(ZDImage* image, const Gdiplus::EncoderParameters* params);
  virtual UINT GetWidth();
  virtual UINT GetHeight();
  virtual Gdiplus::REAL GetHorizontalResolution();
  virtual HRESULT GetBounds(Gdiplus::RectF* bounds, Gdiplus::Unit* unit);
  virtual Gdiplus::PixelFormat GetPixelFormat();
  virtual UINT GetFrameDimensionsCount();
  virtual HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count);
  virtual UINT GetFrameCount(const GUID& dimension);
  virtual HRESULT SelectActiveFrame(const GUID& dimension, UINT index);
  virtual UINT GetPropertyItemSize(Gdiplus::PROPID id);
  virtual HRESULT GetPropertyItem(Gdiplus::PROPID id, UINT size, Gdiplus::PropertyItem* buffer);
  virtual HRESULT RotateFlip(Gdiplus::RotateFlipType type);
  virtual HRESULT GetRawFormat(GUID* format);
  virtual INT GetPaletteSize();
  virtual HRESULT GetPalette(Gdiplus::ColorPalette* palette, INT size);
  virtual ZDImage* Clone();
  virtual std::shared_ptr<ZDNativeImage> GetNativeImage();

  const QString& GetPath() const { return m_path; }
  // The status of the last failed call on the native image (Ok when there is none).
  Gdiplus::Status GetLastStatus();

 protected:
  // The native object every operation works on: the image, or a bitmap's native bitmap.
  ZDNativeImage* Native() { return GetNativeImage().get(); }
  // Null when there is no native object or it is null (the status is then kept in it).
  ZDNativeImage* Usable();

  std::shared_ptr<ZDNativeImage> m_native;
  QString m_path;
};

class ZDBitmap : public ZDImage {
 public:
  ZDBitmap(INT width, INT height);
  explicit ZDBitmap(const QString& path);
  explicit ZDBitmap(HBITMAP bitmap);
  explicit ZDBitmap(HICON icon);
  ZDBitmap(INT width, INT height, ZDGraphicsContext* context);
  ZDBitmap(INT width, INT height, Gdiplus::PixelFormat format);
  // A bitmap resource (RT_BITMAP) of the module.
  ZDBitmap(HINSTANCE module, LPCWSTR name);
  explicit ZDBitmap(IStream* stream);
  // Holds the given native bitmap.
  explicit ZDBitmap(std::shared_ptr<ZDNativeImage> native);
  ~ZDBitmap() override;

  ZDImage* Clone() override;
  std::shared_ptr<ZDNativeImage> GetNativeImage() override;

  virtual HRESULT GetPixel(INT x, INT y, Gdiplus::ARGB* color);
  virtual HRESULT SetPixel(INT x, INT y, Gdiplus::ARGB color);
  // A new GDI bitmap of the pixels over the background colour; the caller deletes it.
  virtual HRESULT GetHBITMAP(Gdiplus::ARGB background, HBITMAP* bitmap);
  // A new icon of the pixels; the caller destroys it.
  virtual HRESULT GetHICON(HICON* icon);
  virtual HRESULT LockBits(const Gdiplus::RectF* rect, UINT flags, Gdiplus::PixelFormat format, Gdiplus::BitmapData* data);
  virtual HRESULT UnlockBits(Gdiplus::BitmapData* data);
  virtual HRESULT SetPalette(const Gdiplus::ColorPalette* palette);

 private:
  std::shared_ptr<ZDNativeImage> m_bitmap;
};

// Records a drawing on a reference device context; a graphics context made on it draws the
// recording.
class ZDMetaFile {
 public:
  ZDMetaFile(HDC reference, Gdiplus::EmfType type, const QString& description);
  ZDMetaFile(HDC reference, const Gdiplus::RectF& frame, Gdiplus::MetafileFrameUnit unit, Gdiplus::EmfType type,
             const QString& description);
  virtual ~ZDMetaFile();
  ZDMetaFile(const ZDMetaFile&) = delete;
  ZDMetaFile& operator=(const ZDMetaFile&) = delete;
  std::shared_ptr<ZDNativeMetafile> GetNativeMetafile() { return m_native; }

 private:
  std::shared_ptr<ZDNativeMetafile> m_native;
};

// A read-only stream over a module's resource.
class CResourceStream : public CUnknownImpl<IStream> {
 public:
  CResourceStream() = default;

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT Stat(STATSTG* stat, DWORD flag) override;
  HRESULT Clone(IStream** clone) override;

  HRESULT AttachResource(HINSTANCE module, HRSRC resource);
  HRESULT OpenResource(HINSTANCE module, LPCWSTR name, LPCWSTR type);

 private:
  HINSTANCE m_module = nullptr;
  HRSRC m_resource = nullptr;
  HGLOBAL m_loaded = nullptr;
  const BYTE* m_begin = nullptr;
  const BYTE* m_current = nullptr;
  const BYTE* m_end = nullptr;
};

// A stream over the resource; a resource that is not found gives an empty stream.
HRESULT CreateResourceStream(HINSTANCE module, LPCWSTR name, LPCWSTR type, IStream** stream);

// Each returns a new object, even when the picture cannot be read (its size is then 0).
ZDImage* CreateImageFromFile(const QString& path);
ZDBitmap* CreateBitmapFromFile(const QString& path);
ZDBitmap* CreateBitmapFromHBITMAP(HBITMAP bitmap);
ZDBitmap* CreateBitmapFromHICON(HICON icon);
ZDBitmap* CreateBitmapFromResource(HINSTANCE module, LPCWSTR name);
ZDBitmap* CreateBitmapFromStream(IStream* stream);
// The program's PNG resource with that number; null when the resource stream cannot be made.
ZDBitmap* LoadPngResource(UINT id);

// The index of the encoder for the MIME type (compared exactly), its class id filled; -1 for none.
int GetEncoderClsid(const QString& mimeType, CLSID* clsid);

// A new 32-bit ARGB bitmap of the size with the image drawn scaled into it; null for a size that
// is not positive or when the drawing fails.
ZDBitmap* CreateScaledBitmap(INT width, INT height, ZDImage* image);
