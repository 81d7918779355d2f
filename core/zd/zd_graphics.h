// The graphics context: the one drawing surface of the program, over a device context, a window,
// an image, a bitmap or a metafile recording.
//
// Coordinates are world units mapped by the world transform to device pixels, whose centres lie
// on whole numbers (as the program's drawing has always assumed); images and text are placed by
// their edges. Pens with the GDI flag draw their lines through GDI with the mask raster operation
// (destination AND pen colour, no antialiasing, whole-pixel widths): the highlighter's strokes.
//
// Every operation is virtual, so that tests can record drawing (tests/fakes).
#pragma once

#include <memory>

#include "core/zd/zd_geometry.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"
#include "core/zd/zd_pen.h"
#include "core/zd/zd_text.h"
#include "core/zd/zd_types.h"

class ZDGraphicsContext {
 public:
  explicit ZDGraphicsContext(HDC hdc);
  explicit ZDGraphicsContext(HWND window);
  explicit ZDGraphicsContext(ZDImage* image);
  explicit ZDGraphicsContext(ZDBitmap* bitmap);
  explicit ZDGraphicsContext(ZDMetaFile* metafile);
  // Adopts a native graphics object.
  explicit ZDGraphicsContext(std::unique_ptr<ZDNativeGraphics> native);
  // Without native graphics.
  ZDGraphicsContext();
  virtual ~ZDGraphicsContext();
  ZDGraphicsContext(const ZDGraphicsContext&) = delete;
  ZDGraphicsContext& operator=(const ZDGraphicsContext&) = delete;

  // GDI pen mode, used by the pen operations for pens with the GDI flag. The points of GdiPolygon
  // and GdiLines are mapped in place.
  virtual HRESULT BeginGdiPenMode(ZDPen* pen);
  virtual HRESULT EndGdiPenMode();
  virtual HRESULT GdiPolygon(CZDMatrix* matrix, Gdiplus::PointF* points, INT count);
  virtual HRESULT GdiEllipse(CZDMatrix* matrix, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT GdiLine(CZDMatrix* matrix, Gdiplus::REAL x1, Gdiplus::REAL y1, Gdiplus::REAL x2, Gdiplus::REAL y2);
  virtual HRESULT GdiLines(CZDMatrix* matrix, Gdiplus::PointF* points, INT count);
  virtual HRESULT GdiRectangle(CZDMatrix* matrix, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT SetGdiPenMode(bool flag);
  virtual bool IsGdiPenMode();

  virtual HRESULT DrawPolygon(ZDPen* pen, const Gdiplus::PointF* points, INT count);
  virtual HRESULT DrawEllipseRect(ZDPen* pen, const Gdiplus::RectF& rect);
  virtual HRESULT DrawEllipse(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT DrawEllipseI(ZDPen* pen, INT x, INT y, INT width, INT height);
  virtual HRESULT DrawLinePoints(ZDPen* pen, const Gdiplus::PointF& p1, const Gdiplus::PointF& p2);
  virtual HRESULT DrawLineI(ZDPen* pen, INT x1, INT y1, INT x2, INT y2);
  virtual HRESULT DrawLine(ZDPen* pen, Gdiplus::REAL x1, Gdiplus::REAL y1, Gdiplus::REAL x2, Gdiplus::REAL y2);
  virtual HRESULT DrawLines(ZDPen* pen, const Gdiplus::PointF* points, INT count);
  virtual HRESULT DrawRectangleI(ZDPen* pen, INT x, INT y, INT width, INT height);
  virtual HRESULT DrawRectangle(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT DrawRectangleRect(ZDPen* pen, const Gdiplus::RectF& rect);
  // Always through the antialiased renderer, also for a pen with the GDI flag.
  virtual HRESULT DrawPath(ZDPen* pen, ZDGraphicsPath* path);

  virtual HRESULT FillEllipseRect(ZDBrush* brush, const Gdiplus::RectF& rect);
  virtual HRESULT FillEllipse(ZDBrush* brush, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT FillEllipseI(ZDBrush* brush, INT x, INT y, INT width, INT height);
  virtual HRESULT FillRectangleI(ZDBrush* brush, INT x, INT y, INT width, INT height);
  virtual HRESULT FillRectangle(ZDBrush* brush, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT FillRectangleRect(ZDBrush* brush, const Gdiplus::RectF& rect);
  virtual HRESULT FillPolygon(ZDBrush* brush, const Gdiplus::PointF* points, INT count, Gdiplus::FillMode fillMode);
  virtual HRESULT FillPath(ZDBrush* brush, ZDGraphicsPath* path);
  virtual HRESULT FillPie(ZDBrush* brush, const Gdiplus::RectF& rect, Gdiplus::REAL startAngle, Gdiplus::REAL sweepAngle);

  // Source rectangles are in pixels of the image; an image drawn at a point keeps its physical
  // size (pixels at its own resolution, shown at 96 dots per inch).
  virtual HRESULT DrawImagePointRect(ZDImage* image, INT x, INT y, INT sourceX, INT sourceY, INT sourceWidth,
                                     INT sourceHeight, Gdiplus::Unit sourceUnit);
  virtual HRESULT DrawImageAtI(ZDImage* image, INT x, INT y);
  virtual HRESULT DrawImageAt(ZDImage* image, Gdiplus::REAL x, Gdiplus::REAL y);
  virtual HRESULT DrawImageRect(ZDImage* image, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  virtual HRESULT DrawImageRectI(ZDImage* image, INT x, INT y, INT width, INT height);
  virtual HRESULT DrawImageRectF(ZDImage* image, const Gdiplus::RectF& rect);
  virtual HRESULT DrawImageRectRectI(ZDImage* image, Gdiplus::RectF destination, INT sourceX, INT sourceY, INT sourceWidth,
                                     INT sourceHeight, Gdiplus::Unit sourceUnit, ZDImageAttributes* attributes);
  virtual HRESULT DrawImageRectRect(ZDImage* image, const Gdiplus::RectF& destination, Gdiplus::REAL sourceX,
                                    Gdiplus::REAL sourceY, Gdiplus::REAL sourceWidth, Gdiplus::REAL sourceHeight,
                                    Gdiplus::Unit sourceUnit, ZDImageAttributes* attributes);

  virtual HRESULT GetTransform(CZDMatrix* matrix);
  virtual HRESULT MultiplyTransform(CZDMatrix* matrix);
  virtual HRESULT SetTransform(CZDMatrix* matrix);
  virtual HRESULT TranslateTransform(Gdiplus::REAL dx, Gdiplus::REAL dy);
  virtual HRESULT ScaleTransform(Gdiplus::REAL sx, Gdiplus::REAL sy);
  virtual HRESULT ResetTransform();

  virtual HRESULT SetSmoothingMode(Gdiplus::SmoothingMode mode);
  virtual Gdiplus::SmoothingMode GetSmoothingMode();
  virtual HRESULT SetInterpolationMode(Gdiplus::InterpolationMode mode);
  virtual Gdiplus::TextRenderingHint GetTextRenderingHint();
  virtual HRESULT SetTextRenderingHint(Gdiplus::TextRenderingHint hint);

  // Texts are UTF-16 with a length (-1: up to the terminating null).
  virtual HRESULT MeasureCharacterRanges(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::RectF& layout,
                                         ZDStringFormat* format, INT regionCount, ZDRegion* regions);
  virtual HRESULT MeasureString(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin, Gdiplus::RectF* box);
  virtual HRESULT MeasureStringWithFormat(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin,
                                          ZDStringFormat* format, Gdiplus::RectF* box);
  virtual HRESULT DrawStringInRect(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::RectF& layout,
                                   ZDStringFormat* format, ZDBrush* brush);
  virtual HRESULT DrawStringAt(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin, ZDBrush* brush);
  virtual HRESULT DrawStringAtWithFormat(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin,
                                         ZDStringFormat* format, ZDBrush* brush);

  virtual HDC GetHDC();
  virtual HRESULT ReleaseHDC(HDC hdc);
  virtual HRESULT GetVisibleClipBounds(Gdiplus::RectF* bounds);
  virtual HRESULT SetClipRectCombine(const Gdiplus::RectF& rect, Gdiplus::CombineMode mode);
  virtual HRESULT SetClipRect(const Gdiplus::RectF& rect);
  virtual HRESULT ResetClip();
  // A filled circle through GDI with the mask raster operation: the dot of a one-point stroke.
  virtual HRESULT FillGdiDot(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height);
  // One saved state, not a stack: a second Save replaces the first.
  virtual HRESULT Save();
  virtual HRESULT Restore();

  ZDNativeGraphics* GetNativeGraphics() { return m_native.get(); }
  // The status of the last failed call (Ok without native graphics).
  Gdiplus::Status GetLastStatus() const { return m_native ? m_native->GetLastStatus() : Gdiplus::Ok; }

 protected:
  // Makes the context draw into the bitmap (for a context made empty), and ends its drawing.
  void DrawInto(ZDBitmap* bitmap);
  void DropNative() { m_native.reset(); }

 private:
  // The painter when the context can draw; otherwise null with InvalidParameter kept.
  QPainter* Painter();
  // Sets the painter's transform for vector drawing (pixel centres on whole numbers) or for images
  // and text (pixel edges on whole numbers).
  void UseVectorSpace(QPainter* painter);
  void UseEdgeSpace(QPainter* painter);
  void ApplyQuality();
  HRESULT StrokeShape(ZDPen* pen, const QPainterPath& path);
  HRESULT FillShape(ZDBrush* brush, const QPainterPath& path);
  HRESULT DrawImageArea(ZDImage* image, const QRectF& destination, const QRectF& source, ZDImageAttributes* attributes);
  template <class GdiCall>
  HRESULT DrawThroughGdi(ZDPen* pen, GdiCall call);
  HRESULT DrawText(LPCWSTR text, INT length, ZDFont* font, const QRectF& layout, ZDStringFormat* format, ZDBrush* brush);
  HRESULT Measure(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin, ZDStringFormat* format,
                  Gdiplus::RectF* box);
  HRESULT ChangeWorld(const QTransform& world);

  std::unique_ptr<ZDNativeGraphics> m_native;
  Gdiplus::GraphicsState m_savedState = 0;
  bool m_dcOwned = false;
  HDC m_hdc = nullptr;
  HPEN m_gdiPen = nullptr;
  HGDIOBJ m_previousPen = nullptr;
  int m_previousRop = 0;
  bool m_modeFlag = false;
};

// The context made from the device context; null only when memory runs out.
ZDGraphicsContext* CreateGraphicsFromHDC(HDC hdc);
// A context drawing into the bitmap; null for a null bitmap.
ZDGraphicsContext* CreateGraphicsOnBitmap(ZDBitmap* bitmap);

// Starts the drawing layer for the calling thread: E_FAIL when there is no GUI application
// object, which fonts and text need.
HRESULT InitGdiplus(ULONG_PTR* token);
HRESULT ShutdownGdiplus(ULONG_PTR token);

// Keeps the context's world transform and sets it back when it goes out of scope.
class CSaveTransform {
 public:
  explicit CSaveTransform(ZDGraphicsContext* context);
  ~CSaveTransform();
  CSaveTransform(const CSaveTransform&) = delete;
  CSaveTransform& operator=(const CSaveTransform&) = delete;

 private:
  ZDGraphicsContext* m_context;
  std::unique_ptr<CZDMatrix> m_matrix;
};
