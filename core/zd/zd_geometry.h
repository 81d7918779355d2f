// Matrices, graphics paths, regions and image attributes. Transforms compose in prepend order: a
// new operation applies to points before those already in the matrix.
#pragma once

#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"

class ZDGraphicsContext;
class ZDImage;

class CZDMatrix {
 public:
  CZDMatrix();
  // m11, m12, m21, m22, dx, dy.
  explicit CZDMatrix(const Gdiplus::REAL elements[6]);
  CZDMatrix(const CZDMatrix& other);
  CZDMatrix& operator=(const CZDMatrix& other);
  virtual ~CZDMatrix();

  virtual HRESULT RotateAt(Gdiplus::REAL angle, const Gdiplus::PointF& centre);
  virtual HRESULT Scale(Gdiplus::REAL sx, Gdiplus::REAL sy);
  virtual HRESULT GetElements(Gdiplus::REAL elements[6]);
  virtual HRESULT TransformPoints(Gdiplus::PointF* points, INT count);
  virtual HRESULT Translate(Gdiplus::REAL dx, Gdiplus::REAL dy);
  virtual HRESULT Reset();

  std::shared_ptr<ZDNativeMatrix> GetNativeMatrix() const { return m_native; }
  Gdiplus::Status GetLastStatus() const { return m_native->GetLastStatus(); }

 private:
  std::shared_ptr<ZDNativeMatrix> m_native;
};

class ZDGraphicsPath {
 public:
  // An empty path filled by the alternate (even-odd) rule.
  ZDGraphicsPath();
  // Adopts a native path, such as one that Clone made.
  explicit ZDGraphicsPath(ZDNativePath* native);
  virtual ~ZDGraphicsPath();
  ZDGraphicsPath(const ZDGraphicsPath&) = delete;
  ZDGraphicsPath& operator=(const ZDGraphicsPath&) = delete;

  // A closed figure; at least three points are needed (InvalidParameter otherwise).
  virtual HRESULT AddPolygon(const Gdiplus::PointF* points, INT count);
  virtual HRESULT AddRectangle(const Gdiplus::RectF& rect);
  virtual HRESULT AddEllipse(Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  // Lines and arcs continue the open figure, joined to its last point by a line.
  virtual HRESULT AddArcI(INT x, INT y, INT width, INT height, Gdiplus::REAL startAngle, Gdiplus::REAL sweepAngle);
  virtual HRESULT AddLineI(INT x1, INT y1, INT x2, INT y2);
  virtual HRESULT AddLine(Gdiplus::REAL x1, Gdiplus::REAL y1, Gdiplus::REAL x2, Gdiplus::REAL y2);
  virtual HRESULT Reset();
  // A new copy of the native path; the caller owns it.
  virtual ZDNativePath* Clone();
  virtual ZDNativePath* GetNativePath();

 private:
  std::unique_ptr<ZDNativePath> m_native;
};

class ZDRegion {
 public:
  // Infinite.
  ZDRegion();
  explicit ZDRegion(const Gdiplus::RectF& rect);
  ZDRegion(const ZDRegion& other);
  explicit ZDRegion(ZDGraphicsPath* path);
  ZDRegion& operator=(const ZDRegion&) = delete;
  virtual ~ZDRegion();

  virtual HRESULT GetBounds(Gdiplus::RectF* bounds, ZDGraphicsContext* context);

  HRESULT SetPath(ZDGraphicsPath* path);
  HRESULT SetEmpty();
  bool IsEmpty(ZDGraphicsContext* context);
  bool IsVisiblePoint(const Gdiplus::PointF& point);
  // The region becomes the part of the path outside it.
  HRESULT ComplementWithPath(ZDGraphicsPath* path);

  ZDNativeRegion* GetNativeRegion() { return m_native.get(); }

 private:
  std::unique_ptr<ZDNativeRegion> m_native;
};

// A 5 x 5 colour matrix, row by row; all entries 0 after construction.
class ZDColorMatrix {
 public:
  ZDColorMatrix();
  virtual ~ZDColorMatrix();
  Gdiplus::REAL* GetEntries() { return m_entries.get(); }

 private:
  std::unique_ptr<Gdiplus::REAL[]> m_entries;
};

class ZDImageAttributes {
 public:
  ZDImageAttributes();
  virtual ~ZDImageAttributes();
  ZDImageAttributes(const ZDImageAttributes&) = delete;
  ZDImageAttributes& operator=(const ZDImageAttributes&) = delete;

  // Pixels whose red, green and blue each lie between those of low and high become transparent.
  virtual HRESULT SetColorKey(Gdiplus::ARGB low, Gdiplus::ARGB high, Gdiplus::ColorAdjustType type);
  virtual HRESULT SetColorMatrix(ZDColorMatrix* matrix);
  virtual ZDNativeImageAttributes* GetNativeAttributes();

 private:
  std::unique_ptr<ZDNativeImageAttributes> m_native;
};

// Draws the whole image into the rectangle with its alpha scaled by (255 - transparency) / 255;
// the transparency is clamped to 0 ... 255. Nothing happens without a context or an image.
void DrawImageWithOpacity(ZDGraphicsContext* context, ZDImage* image, int transparency, const Gdiplus::RectF& rect);

namespace zd_internal {
// The image as the attributes make it (colour key, then colour matrix), or the image itself when
// the attributes change nothing or only scale alpha (*opacity receives the scale then).
QImage ApplyImageAttributes(const QImage& image, const ZDNativeImageAttributes* attributes, double* opacity);
// The rectangle that stands for an infinite region.
QRectF InfiniteRect();
}  // namespace zd_internal
