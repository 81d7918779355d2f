// The objects behind the GDI handles, shared by gdi.cpp, gdi_text.cpp and gdi_icons.cpp.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/gdi.h"

namespace platform::gdi {

enum class Kind { Pen, Brush, Font, Bitmap };

struct CGdiObject {
  explicit CGdiObject(Kind k) : kind(k) {}
  Kind kind;
  bool stock = false;
  COLORREF color = 0;  // pens and solid brushes
  // Pens.
  int penStyle = PS_SOLID;
  int penWidth = 1;
  // Brushes.
  bool nullBrush = false;
  // Fonts: a stock font (DEFAULT_GUI_FONT, SYSTEM_FONT) follows the display facts.
  LOGFONTW logFont;
  int stockFont = -1;
  // Bitmaps.
  QImage image;
  bool mono = false;
  std::unique_ptr<uchar[]> bits;  // the pixels of a DIB section, shared with the caller
  struct CDeviceContext* selectedInto = nullptr;
};

struct CDcState {
  CGdiObject* pen = nullptr;
  CGdiObject* brush = nullptr;
  CGdiObject* font = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  DWORD layout = 0;
  int graphicsMode = GM_COMPATIBLE;
  int stretchMode = COLORONCOLOR;
  QPoint position;
  QPoint origin;                // viewport origin: device = logical + origin (before mirroring)
  std::optional<QRegion> clip;  // device coordinates
};

struct CDeviceContext {
  enum class Type { Memory, Surface, Lent, Screen };
  explicit CDeviceContext(Type t) : type(t) {}
  Type type;
  CGdiObject* bitmap = nullptr;  // memory contexts
  QImage* surface = nullptr;     // surface contexts
  QPainter* lent = nullptr;      // painter contexts: the painter, its transform and surface size
  QTransform lentOrigin;
  QSize lentSize;
  CDcState state;
  std::vector<CDcState> saved;
  QRect changed;
  // The painter that DCPainter handed out; GDI calls on the context draw through it while it lasts.
  std::unique_ptr<QPainter> painter;

  // The image drawn into: the bitmap's, the surface, or the lent painter's when it paints an image.
  QImage* Target() const;
  bool Mono() const { return type == Type::Memory && bitmap->mono; }
  QSize Size() const;
  int Width() const { return Size().width(); }
  // Where the context's device point (0, 0) lies in the target image.
  QPoint TargetOffset() const;
};

// Handles and what they stand for; null for handles that are not alive.
CGdiObject* Object(HGDIOBJ handle);
CGdiObject* Object(HGDIOBJ handle, Kind kind);
CDeviceContext* Context(HDC hdc);

// The font a context draws text with.
QFont FontOf(const CGdiObject* font);

// One drawing operation's painter on a context (null for the screen and when there is nothing
// to draw on): the context's lasting or lent painter, its state saved, else a painter of its
// own; device coordinates, clip applied, antialiasing off, the raster operation set.
class COperation {
 public:
  explicit COperation(CDeviceContext* dc);
  ~COperation();
  COperation(const COperation&) = delete;
  COperation& operator=(const COperation&) = delete;
  QPainter* painter() const { return m_painter; }
  // Device coordinates of a logical point or rectangle (mirrored for LAYOUT_RTL).
  QPoint Map(int x, int y) const;
  QRect Map(int left, int top, int right, int bottom) const;
  bool Mirrored() const { return (m_dc->state.layout & LAYOUT_RTL) != 0; }
  // A colour as this context stores it (black or white on a monochrome bitmap).
  QColor Color(COLORREF c) const;
  void Changed(const QRect& deviceRect);

 private:
  CDeviceContext* m_dc;
  QPainter* m_painter = nullptr;
  bool m_saved = false;
  std::optional<QPainter> m_own;
};

QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

// Records an outline drawn on the screen's context (R2_XORPEN toggles it).
void ToggleOverlayShape(COverlayShape shape);

}  // namespace platform::gdi
