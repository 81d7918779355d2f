// A graphics context that records every drawing call as a line of text, then draws it as a real
// context does (into a bitmap of its own), so tests can check what was drawn without pixels.
//
// Each record is the operation's name and its arguments: numbers in the shortest form ("1.5"),
// pens as "pen(#AARRGGBB w3 gdi)", brushes as "solid(#AARRGGBB)", "hatch(2)", "texture" or
// "gradient", images as "image(W x H)", texts in quotes.
#pragma once

#include <string>
#include <vector>

#include "core/zd/zd_graphics.h"

// Tests pass it wherever a ZDGraphicsContext is expected. Since the base class does the real work,
// return values are the base's own and state such as transforms really changes. Between steps a
// test can compare Calls() and then use Clear().
class CRecordingGraphicsContext : public ZDGraphicsContext {
 public:
  // Draws into a transparent bitmap of the size.
  explicit CRecordingGraphicsContext(int width = 64, int height = 64);
  // Not left to the default, because DropNative has to be called while m_surface still exists.
  ~CRecordingGraphicsContext() override;

  // Oldest call first. The reference is to the live list, so later drawing adds to it and Clear()
  // empties it; copy it to compare two states.
  const std::vector<std::string>& Calls() const { return m_calls; }
  // Forgets the records only: the bitmap keeps its pixels, and transform and clip stay as set.
  void Clear() { m_calls.clear(); }
  // This object keeps ownership, so the pointer must not be used after it is gone. The pixels help
  // where a record says too little, as with paths.
  ZDBitmap* Surface() { return m_surface.get(); }

  // Each overload is recorded under its own name: the same line drawn with DrawLine and DrawLineI
  // gives two different records, so a test must expect the one that the code under test calls.
  HRESULT DrawPolygon(ZDPen* pen, const Gdiplus::PointF* points, INT count) override;
  HRESULT DrawEllipseRect(ZDPen* pen, const Gdiplus::RectF& rect) override;
  HRESULT DrawEllipse(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT DrawEllipseI(ZDPen* pen, INT x, INT y, INT width, INT height) override;
  HRESULT DrawLinePoints(ZDPen* pen, const Gdiplus::PointF& p1, const Gdiplus::PointF& p2) override;
  HRESULT DrawLineI(ZDPen* pen, INT x1, INT y1, INT x2, INT y2) override;
  HRESULT DrawLine(ZDPen* pen, Gdiplus::REAL x1, Gdiplus::REAL y1, Gdiplus::REAL x2, Gdiplus::REAL y2) override;
  HRESULT DrawLines(ZDPen* pen, const Gdiplus::PointF* points, INT count) override;
  HRESULT DrawRectangleI(ZDPen* pen, INT x, INT y, INT width, INT height) override;
  HRESULT DrawRectangle(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT DrawRectangleRect(ZDPen* pen, const Gdiplus::RectF& rect) override;
  HRESULT DrawPath(ZDPen* pen, ZDGraphicsPath* path) override;

  // Fill records put the brush first and the shape after it; FillPath has the brush alone.
  HRESULT FillEllipseRect(ZDBrush* brush, const Gdiplus::RectF& rect) override;
  HRESULT FillEllipse(ZDBrush* brush, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT FillEllipseI(ZDBrush* brush, INT x, INT y, INT width, INT height) override;
  HRESULT FillRectangleI(ZDBrush* brush, INT x, INT y, INT width, INT height) override;
  HRESULT FillRectangle(ZDBrush* brush, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT FillRectangleRect(ZDBrush* brush, const Gdiplus::RectF& rect) override;
  HRESULT FillPolygon(ZDBrush* brush, const Gdiplus::PointF* points, INT count, Gdiplus::FillMode fillMode) override;
  HRESULT FillPath(ZDBrush* brush, ZDGraphicsPath* path) override;
  HRESULT FillPie(ZDBrush* brush, const Gdiplus::RectF& rect, Gdiplus::REAL startAngle, Gdiplus::REAL sweepAngle) override;

  // Image records show sizes and coordinates but neither the pixels nor the source unit.
  HRESULT DrawImagePointRect(ZDImage* image, INT x, INT y, INT sourceX, INT sourceY, INT sourceWidth, INT sourceHeight,
                             Gdiplus::Unit sourceUnit) override;
  HRESULT DrawImageAtI(ZDImage* image, INT x, INT y) override;
  HRESULT DrawImageAt(ZDImage* image, Gdiplus::REAL x, Gdiplus::REAL y) override;
  HRESULT DrawImageRect(ZDImage* image, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT DrawImageRectI(ZDImage* image, INT x, INT y, INT width, INT height) override;
  HRESULT DrawImageRectF(ZDImage* image, const Gdiplus::RectF& rect) override;
  HRESULT DrawImageRectRectI(ZDImage* image, Gdiplus::RectF destination, INT sourceX, INT sourceY, INT sourceWidth,
                             INT sourceHeight, Gdiplus::Unit sourceUnit, ZDImageAttributes* attributes) override;
  HRESULT DrawImageRectRect(ZDImage* image, const Gdiplus::RectF& destination, Gdiplus::REAL sourceX, Gdiplus::REAL sourceY,
                            Gdiplus::REAL sourceWidth, Gdiplus::REAL sourceHeight, Gdiplus::Unit sourceUnit,
                            ZDImageAttributes* attributes) override;

  // Transforms don't alter the numbers in later records: after TranslateTransform(10, 0), a line
  // from 0,0 is still recorded from 0,0, as the caller gave it.
  HRESULT MultiplyTransform(CZDMatrix* matrix) override;
  HRESULT SetTransform(CZDMatrix* matrix) override;
  HRESULT TranslateTransform(Gdiplus::REAL dx, Gdiplus::REAL dy) override;
  HRESULT ScaleTransform(Gdiplus::REAL sx, Gdiplus::REAL sy) override;
  HRESULT ResetTransform() override;
  HRESULT SetSmoothingMode(Gdiplus::SmoothingMode mode) override;
  HRESULT SetInterpolationMode(Gdiplus::InterpolationMode mode) override;
  HRESULT SetTextRenderingHint(Gdiplus::TextRenderingHint hint) override;

  // The length counts UTF-16 units; a negative one stands for null-terminated text.
  HRESULT DrawStringInRect(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::RectF& layout, ZDStringFormat* format,
                           ZDBrush* brush) override;
  HRESULT DrawStringAt(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin, ZDBrush* brush) override;
  HRESULT DrawStringAtWithFormat(LPCWSTR text, INT length, ZDFont* font, const Gdiplus::PointF& origin,
                                 ZDStringFormat* format, ZDBrush* brush) override;

  HRESULT SetClipRectCombine(const Gdiplus::RectF& rect, Gdiplus::CombineMode mode) override;
  HRESULT ResetClip() override;
  HRESULT FillGdiDot(ZDPen* pen, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width, Gdiplus::REAL height) override;
  HRESULT Save() override;
  HRESULT Restore() override;

 private:
  // Records the call unless it comes from inside another recorded call, and runs the base's.
  template <class Call>
  HRESULT Run(const std::string& record, Call call);

  // Owned here and drawn into by the base class, so it must not be replaced or freed while the
  // context is in use.
  std::unique_ptr<ZDBitmap> m_surface;
  // Holds outermost calls only, and grows until Clear().
  std::vector<std::string> m_calls;
  // Number of recorded operations running inside one another: 0 between calls, 1 during an
  // outermost one, higher in nested ones. Run adds a record only at 0. It is a plain int, so one
  // context must not be used from two threads at once.
  int m_depth = 0;
};
