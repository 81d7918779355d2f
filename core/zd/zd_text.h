// Fonts, string formats, the shared label formats and the mirroring of geometry for user-interface
// languages written right to left.
#pragma once

#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>

#include "core/zd/zd_native.h"
#include "core/zd/zd_types.h"

class CZDMatrix;

// A font by face name, em size, style bits and unit, at 96 dots per inch. The Windows face names
// map to the faces that stand in for them; a face that is not installed gives the generic
// sans-serif face.
class ZDFont {
 public:
  ZDFont(const QString& face, Gdiplus::REAL size, INT style, Gdiplus::Unit unit);
  virtual ~ZDFont();
  ZDFont(const ZDFont&) = delete;
  ZDFont& operator=(const ZDFont&) = delete;
  ZDNativeFont* GetNativeFont() { return m_native.get(); }

 private:
  std::unique_ptr<ZDNativeFont> m_native;
};

// A font family that starts empty.
class ZDFontFamily {
 public:
  ZDFontFamily();
  virtual ~ZDFontFamily();
  ZDFontFamily(const ZDFontFamily&) = delete;
  ZDFontFamily& operator=(const ZDFontFamily&) = delete;
  bool IsEmpty() const { return m_family.isEmpty(); }

 private:
  QString m_family;
};

class ZDStringFormat {
 public:
  explicit ZDStringFormat(INT flags = 0, LANGID language = 0);
  virtual ~ZDStringFormat();
  ZDStringFormat(const ZDStringFormat&) = delete;
  ZDStringFormat& operator=(const ZDStringFormat&) = delete;

  virtual HRESULT SetLineAlignment(Gdiplus::StringAlignment alignment);
  virtual Gdiplus::StringAlignment GetLineAlignment();
  virtual HRESULT SetAlignment(Gdiplus::StringAlignment alignment);
  virtual Gdiplus::StringAlignment GetAlignment();
  // Tab stops: the first offset, then each stop's distance from the one before.
  virtual HRESULT SetTabStops(Gdiplus::REAL firstTabOffset, INT count, const Gdiplus::REAL* tabStops);
  // *count receives the number of stops; tabStops must hold that many.
  virtual HRESULT GetTabStops(Gdiplus::REAL* firstTabOffset, INT* count, Gdiplus::REAL* tabStops);
  virtual INT GetFormatFlags();
  virtual HRESULT SetFormatFlags(INT flags);
  virtual HRESULT SetTrimming(Gdiplus::StringTrimming trimming);
  virtual Gdiplus::StringTrimming GetTrimming();
  // At most 32 ranges.
  virtual HRESULT SetMeasurableCharacterRanges(INT count, const Gdiplus::CharacterRange* ranges);
  virtual INT GetMeasurableCharacterRangeCount();

  ZDNativeStringFormat* GetNativeFormat() { return m_native.get(); }

 private:
  ZDNativeStringFormat* Usable();
  std::unique_ptr<ZDNativeStringFormat> m_native;
};

// Whether the user-interface language is written right to left. The language settings install
// their answer; until then (and after SetZDRightToLeftQuery with null) it is left to right.
void SetZDRightToLeftQuery(std::function<bool()> query);
bool IsZDRightToLeft();

// The shared label formats, line-centred, one of them right to left. GetDefaultStringFormat
// answers the one of the current language; the module keeps both.
void CreateDefaultStringFormats();
ZDStringFormat* GetDefaultStringFormat();
void ReleaseDefaultStringFormats();

// For a right-to-left language: a new matrix mapping x to left + right - x (identity otherwise).
CZDMatrix* CreateRightToLeftMatrix(const RECT& rect);
// For a right-to-left language each x becomes 2 * axis - x.
void MirrorPointsForRightToLeft(Gdiplus::PointF* points, INT count, Gdiplus::REAL axisX);
// For a right-to-left language the rectangle is mirrored about the middle of the span.
void MirrorIntRectForRightToLeft(RECT* rect, const RECT& span);
void MirrorRectForRightToLeft(Gdiplus::RectF* rect, const RECT& span);

namespace zd_internal {

// The font to lay out and draw with, at 96 dots per inch.
QFont LayoutFont(const ZDNativeFont& font, bool antialiased);

// Text laid out by a string format in a layout rectangle (width or height 0: unbounded). The lines
// of layout are placed in world coordinates; bounds is the box of the laid-out lines and clip the
// rectangle drawing is clipped to (empty: no clip).
struct LaidOutText {
  std::unique_ptr<QTextLayout> layout;
  int visibleLines = 0;  // the lines drawn; those after them fall outside the rectangle
  QRectF bounds;
  QRectF clip;
};
LaidOutText LayOutText(const QString& text, const ZDNativeFont& font, const QRectF& rect,
                       const ZDNativeStringFormat* format, bool antialiased);

}  // namespace zd_internal
