// Pens, brushes and custom line caps. A pen's GDI flag sends its lines through GDI with the mask
// raster operation (the highlighter's way of drawing) instead of the antialiased renderer.
#pragma once

#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"

class ZDImage;
class ZDGraphicsPath;

class ZDBrush {
 public:
  virtual ~ZDBrush();
  virtual HRESULT SetColor(Gdiplus::ARGB color);
  virtual HRESULT TranslateTransform(Gdiplus::REAL dx, Gdiplus::REAL dy);
  virtual ZDNativeBrush* GetNativeBrush() = 0;

 protected:
  ZDBrush() = default;
  ZDBrush(const ZDBrush&) = delete;
  ZDBrush& operator=(const ZDBrush&) = delete;
};

class ZDSolidBrush : public ZDBrush {
 public:
  explicit ZDSolidBrush(Gdiplus::ARGB color);
  // Holds a copy of the native brush.
  explicit ZDSolidBrush(const ZDNativeBrush* native);
  ~ZDSolidBrush() override;
  HRESULT SetColor(Gdiplus::ARGB color) override;
  ZDNativeBrush* GetNativeBrush() override { return m_native.get(); }

 private:
  std::unique_ptr<ZDNativeBrush> m_native;
};

// Fills with an 8 x 8 pattern, aligned to the device's pixels.
class ZDHatchBrush : public ZDBrush {
 public:
  ZDHatchBrush(int style, Gdiplus::ARGB foreground, Gdiplus::ARGB background);
  ~ZDHatchBrush() override;
  ZDNativeBrush* GetNativeBrush() override { return m_native.get(); }

 private:
  std::unique_ptr<ZDNativeBrush> m_native;
};

class ZDTextureBrush : public ZDBrush {
 public:
  ZDTextureBrush(ZDImage* image, Gdiplus::WrapMode wrapMode);
  explicit ZDTextureBrush(const ZDNativeBrush* native);
  ~ZDTextureBrush() override;
  HRESULT TranslateTransform(Gdiplus::REAL dx, Gdiplus::REAL dy) override;
  ZDNativeBrush* GetNativeBrush() override { return m_native.get(); }

  HRESULT ResetTransform();
  // Takes a texture brush in place of the held one and answers it; any other brush is refused
  // (null, the held one stays and the given one stays with the caller).
  ZDNativeBrush* SetNativeBrush(ZDNativeBrush* native);

 private:
  std::unique_ptr<ZDNativeBrush> m_native;
};

// These operations answer the status number itself (Ok is 0), not an HRESULT.
class ZDLinearGradientBrush : public ZDBrush {
 public:
  ZDLinearGradientBrush(const Gdiplus::RectF& rect, Gdiplus::ARGB color1, Gdiplus::ARGB color2,
                        Gdiplus::LinearGradientMode mode);
  ZDLinearGradientBrush(Gdiplus::PointF point1, Gdiplus::PointF point2, Gdiplus::ARGB color1, Gdiplus::ARGB color2);
  ~ZDLinearGradientBrush() override;
  ZDNativeBrush* GetNativeBrush() override { return m_native.get(); }

  Gdiplus::Status SetBlend(const Gdiplus::REAL* factors, const Gdiplus::REAL* positions, INT count);
  Gdiplus::Status SetSigmaBlend(Gdiplus::REAL focus, Gdiplus::REAL scale);
  Gdiplus::Status SetTransform(const ZDNativeMatrix* matrix);
  Gdiplus::Status SetLinearBlend(Gdiplus::REAL focus, Gdiplus::REAL scale);
  Gdiplus::Status RotateTransform(Gdiplus::REAL angle, Gdiplus::MatrixOrder order);

 private:
  std::unique_ptr<ZDNativeBrush> m_native;
};

// A line end of its own geometry: the fill path is filled and the stroke path stroked with the
// pen, in the cap's space, whose unit is the pen width times the width scale and whose +y points
// away from the line.
class ZDCustomLineCap {
 public:
  ZDCustomLineCap(ZDGraphicsPath* fillPath, ZDGraphicsPath* strokePath, Gdiplus::LineCap baseCap, Gdiplus::REAL baseInset);
  virtual ~ZDCustomLineCap();
  ZDCustomLineCap(const ZDCustomLineCap&) = delete;
  ZDCustomLineCap& operator=(const ZDCustomLineCap&) = delete;

  virtual HRESULT SetWidthScale(Gdiplus::REAL scale);
  virtual Gdiplus::REAL GetWidthScale();
  virtual ZDNativeCustomCap* GetNativeCap();

 private:
  std::unique_ptr<ZDNativeCustomCap> m_native;
};

class ZDPen {
 public:
  ZDPen(Gdiplus::ARGB color, Gdiplus::REAL width, bool gdiPen);
  ZDPen(ZDBrush* brush, Gdiplus::REAL width, bool gdiPen);
  virtual ~ZDPen();
  ZDPen(const ZDPen&) = delete;
  ZDPen& operator=(const ZDPen&) = delete;

  // A new brush of the pen's fill when it is a solid colour or a texture; null otherwise.
  virtual ZDBrush* GetBrush();
  virtual HRESULT SetBrush(ZDBrush* brush);
  virtual HRESULT SetColor(Gdiplus::ARGB color);
  virtual HRESULT SetGdiPenMode(bool gdiPen);
  virtual HRESULT SetDashStyle(Gdiplus::DashStyle style);
  virtual HRESULT SetStartCap(Gdiplus::LineCap cap);
  virtual HRESULT SetEndCap(Gdiplus::LineCap cap);
  virtual Gdiplus::LineJoin GetLineJoin();
  virtual HRESULT SetLineJoin(Gdiplus::LineJoin join);
  virtual HRESULT SetMiterLimit(Gdiplus::REAL limit);
  // The pen keeps a copy of the cap; the cap stays with the caller.
  virtual HRESULT SetCustomStartCap(ZDCustomLineCap* cap);
  virtual HRESULT SetCustomEndCap(ZDCustomLineCap* cap);

  bool IsGdiPen() const { return m_gdiPen; }
  ZDNativePen* GetNativePen() { return m_native.get(); }

 private:
  // Null (with the status kept) when the native pen cannot take calls.
  ZDNativePen* Usable();
  HRESULT SetCap(Gdiplus::LineCap cap, Gdiplus::LineCap* slot, std::optional<ZDNativeCustomCap>* custom);
  HRESULT SetCustomCap(ZDCustomLineCap* cap, Gdiplus::LineCap* slot, std::optional<ZDNativeCustomCap>* custom);

  std::unique_ptr<ZDNativePen> m_native;
  bool m_gdiPen = false;
};

// The custom cap of a line-end style (17 square, 18 circle, 19 diamond, 20 arrow); null for 16
// and every other value. The caller owns it.
ZDCustomLineCap* CreateLineCap(int style);

namespace zd_internal {
// A Qt brush of the native brush for a painter whose combined transform is deviceTransform
// (hatches stay aligned to device pixels).
QBrush MakeQBrush(const ZDNativeBrush& brush, const QTransform& deviceTransform);
// Strokes the path with the pen on the painter in world coordinates, caps and dashes included.
void StrokePath(QPainter& painter, const QPainterPath& path, const ZDNativePen& pen);
}  // namespace zd_internal
