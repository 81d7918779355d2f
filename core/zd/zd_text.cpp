/*
 * Keeps fonts and string formats, and turns a string into positioned lines with bounds and a clip.
 * ZDStringFormat's setters check and store values in the native format; LayOutText reads that
 * format when it runs, so a later change needs a new layout. Writing direction reaches a layout
 * through the format's flag, while the installed query picks between the two shared formats and
 * switches the mirroring helpers on or off. The shared formats are made on first request and live
 * until ReleaseDefaultStringFormats, after which pointers handed out earlier are invalid.
 */
#include "core/zd/zd_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>

#include "core/zd/zd_geometry.h"
#include "core/zd/zd_internal.h"
#include "platform/win/fonts.h"

using namespace Gdiplus;
using namespace zd_internal;

namespace {

// A function-local static is built on first use, so the query can be installed even while other
// files' globals are still being constructed.
std::function<bool()>& RightToLeftQuery() {
  static std::function<bool()> query;
  return query;
}

ZDStringFormat* g_leftToRight = nullptr;
ZDStringFormat* g_rightToLeft = nullptr;

// Factors for 96 dots per inch: a 12 point font gives 12 * 96 / 72 = 16 pixels.
double PixelsPerUnit(Unit unit) {
  switch (unit) {
    case UnitPoint: return 96.0 / 72.0;
    case UnitInch: return 96.0;
    case UnitDocument: return 96.0 / 300.0;
    case UnitMillimeter: return 96.0 / 25.4;
    default: return 1.0;  // world units and pixels
  }
}

// The device text is laid out for: 96 dots per inch.
QPaintDevice* LayoutDevice() {
  // Only the resolution matters, so one pixel is enough. It is static because the layouts are
  // handed its address.
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    return image;
  }();
  return &device;
}

bool IsAlignment(StringAlignment a) { return a >= StringAlignmentNear && a <= StringAlignmentFar; }

// Line breaks as the layout knows them: CR LF, CR and LF each end a line.
QString LayoutText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      // Skips the LF of a CR LF pair so that it makes one break, not two. "a\r\nb" thus shrinks
      // from four characters to three, and positions in the layout can differ from those in the
      // caller's text.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += QChar::LineSeparator;
    } else if (c == u'\n') {
      out += QChar::LineSeparator;
    } else {
      out += c;
    }
  }
  return out;
}

// Breaks the text into lines (width 0: no wrapping) and answers how many lines are visible.
int BreakLines(QTextLayout& layout, double width, bool wrap, double height, bool wholeLinesOnly) {
  layout.beginLayout();
  double y = 0;
  int visible = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    // Without wrapping the line is made so wide that, in practice, only a line separator ends it.
    line.setLineWidth(wrap ? width : 1.0e7);
    line.setPosition(QPointF(0, y));
    const double bottom = y + line.height();
    if (height <= 0 || (wholeLinesOnly ? bottom <= height + 0.001 : y < height)) ++visible;
    y = bottom;
  }
  layout.endLayout();
  return visible;
}

}  // namespace

// --- ZDFont, ZDFontFamily ---

ZDFont::ZDFont(const QString& face, REAL size, INT style, Unit unit) : m_native(std::make_unique<ZDNativeFont>()) {
  // A refused size or unit still leaves a native font object, marked null with the status kept.
  if (size <= 0 || unit == UnitDisplay || unit < UnitWorld || unit > UnitMillimeter) {
    m_native->MakeNull(InvalidParameter);
    return;
  }
  QString family = platform::SubstituteFontFamily(face);
  // The fallback goes through the same substitution, as Arial itself may be replaced on this
  // system.
  if (!QFontDatabase::hasFamily(family)) family = platform::SubstituteFontFamily(QStringLiteral("Arial"));
  QFont font(family);
  font.setBold(style & FontStyleBold);
  font.setItalic(style & FontStyleItalic);
  font.setUnderline(style & FontStyleUnderline);
  font.setStrikeOut(style & FontStyleStrikeout);
  font.setHintingPreference(QFont::PreferNoHinting);
  m_native->font = font;
  // The size is kept apart from the QFont; LayoutFont joins the two for each layout.
  m_native->emPixels = static_cast<float>(size * PixelsPerUnit(unit));
}

ZDFont::~ZDFont() = default;

ZDFontFamily::ZDFontFamily() = default;
ZDFontFamily::~ZDFontFamily() = default;

// --- ZDStringFormat ---

ZDStringFormat::ZDStringFormat(INT flags, LANGID) : m_native(std::make_unique<ZDNativeStringFormat>()) {
  m_native->flags = flags;
}

ZDStringFormat::~ZDStringFormat() = default;

// Gate for the accessors: on a null native format it records InvalidParameter, then setters answer
// E_FAIL and getters a default. Even a getter can therefore change the kept status.
ZDNativeStringFormat* ZDStringFormat::Usable() {
  if (m_native->IsNull()) {
    m_native->Keep(InvalidParameter);
    return nullptr;
  }
  return m_native.get();
}

HRESULT ZDStringFormat::SetLineAlignment(StringAlignment alignment) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  if (!IsAlignment(alignment)) return n->Result(InvalidParameter);
  n->lineAlignment = alignment;
  return S_OK;
}

StringAlignment ZDStringFormat::GetLineAlignment() {
  ZDNativeStringFormat* n = Usable();
  return n ? n->lineAlignment : StringAlignmentNear;
}

HRESULT ZDStringFormat::SetAlignment(StringAlignment alignment) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  if (!IsAlignment(alignment)) return n->Result(InvalidParameter);
  n->alignment = alignment;
  return S_OK;
}

StringAlignment ZDStringFormat::GetAlignment() {
  ZDNativeStringFormat* n = Usable();
  return n ? n->alignment : StringAlignmentNear;
}

// The values are distances, each measured from the previous stop, and are copied. A null array is
// refused even for a count of 0; a count of 0 with a valid pointer clears the stops.
HRESULT ZDStringFormat::SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops) {
  if (!tabStops) return E_INVALIDARG;
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  if (count < 0) return n->Result(InvalidParameter);
  n->firstTabOffset = firstTabOffset;
  n->tabStops.assign(tabStops, tabStops + count);
  return S_OK;
}

HRESULT ZDStringFormat::GetTabStops(REAL* firstTabOffset, INT* count, REAL* tabStops) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  // Written before the other arguments are checked, so a caller can learn the count from a call
  // that then fails for want of an array. The array must have room for that many values.
  if (count) *count = static_cast<INT>(n->tabStops.size());
  if (!firstTabOffset || (!tabStops && !n->tabStops.empty())) return n->Result(InvalidParameter);
  *firstTabOffset = n->firstTabOffset;
  std::copy(n->tabStops.begin(), n->tabStops.end(), tabStops);
  return S_OK;
}

INT ZDStringFormat::GetFormatFlags() {
  ZDNativeStringFormat* n = Usable();
  return n ? n->flags : 0;
}

HRESULT ZDStringFormat::SetFormatFlags(INT flags) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  n->flags = flags;
  return S_OK;
}

HRESULT ZDStringFormat::SetTrimming(StringTrimming trimming) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath) return n->Result(InvalidParameter);
  n->trimming = trimming;
  return S_OK;
}

StringTrimming ZDStringFormat::GetTrimming() {
  ZDNativeStringFormat* n = Usable();
  return n ? n->trimming : StringTrimmingNone;
}

HRESULT ZDStringFormat::SetMeasurableCharacterRanges(INT count, const CharacterRange* ranges) {
  ZDNativeStringFormat* n = Usable();
  if (!n) return E_FAIL;
  if (count < 0 || (count > 0 && !ranges)) return n->Result(InvalidParameter);
  // Refused before anything is assigned, so the earlier ranges stay. A count of 0 clears them.
  if (count > 32) return n->Result(ValueOverflow);
  n->ranges.assign(ranges, ranges + count);
  return S_OK;
}

INT ZDStringFormat::GetMeasurableCharacterRangeCount() {
  ZDNativeStringFormat* n = Usable();
  return n ? static_cast<INT>(n->ranges.size()) : 0;
}

// --- language direction, shared formats, mirroring ---

void SetZDRightToLeftQuery(std::function<bool()> query) { RightToLeftQuery() = std::move(query); }

// With no query installed the direction is left to right.
bool IsZDRightToLeft() {
  const auto& query = RightToLeftQuery();
  return query && query();
}

// Makes only what is missing, so calling it again leaves existing formats and pointers to them
// intact.
void CreateDefaultStringFormats() {
  if (!g_rightToLeft) {
    g_rightToLeft = new ZDStringFormat(0);
    g_rightToLeft->SetFormatFlags(StringFormatFlagsDirectionRightToLeft);
    g_rightToLeft->SetLineAlignment(StringAlignmentCenter);
  }
  if (!g_leftToRight) {
    g_leftToRight = new ZDStringFormat(0);
    g_leftToRight->SetLineAlignment(StringAlignmentCenter);
  }
}

// The direction is asked on each call, so a switch shows at the next request. The format stays
// owned here; callers must not delete it.
ZDStringFormat* GetDefaultStringFormat() {
  if (!g_rightToLeft || !g_leftToRight) CreateDefaultStringFormats();
  return IsZDRightToLeft() ? g_rightToLeft : g_leftToRight;
}

void ReleaseDefaultStringFormats() {
  delete g_rightToLeft;
  delete g_leftToRight;
  // Nulling the pointers lets the next request build new formats and makes a second release
  // harmless.
  g_rightToLeft = g_leftToRight = nullptr;
}

// The caller owns the matrix. It maps x to left + right - x: for a rect from 10 to 110, x = 30
// goes to 90, and y stays.
CZDMatrix* CreateRightToLeftMatrix(const RECT& rect) {
  if (!IsZDRightToLeft()) return new CZDMatrix();
  const REAL elements[6] = {-1, 0, 0, 1, static_cast<REAL>(rect.left + rect.right), 0};
  return new CZDMatrix(elements);
}

void MirrorPointsForRightToLeft(PointF* points, INT count, REAL axisX) {
  if (!IsZDRightToLeft() || !points) return;
  for (INT i = 0; i < count; ++i) points[i].X = 2 * axisX - points[i].X;
}

void MirrorIntRectForRightToLeft(RECT* rect, const RECT& span) {
  if (!IsZDRightToLeft() || !rect) return;
  // Kept as a double because the axis can fall on a half: with a span of 0 to 101 it is 50.5, and
  // a rect of 10 to 30 becomes 71 to 91. Both new edges are worked out before either is stored,
  // since each needs the opposite old one.
  const double axis = (span.left + span.right) / 2.0;
  const LONG left = static_cast<LONG>(2 * axis - rect->right);
  const LONG right = static_cast<LONG>(2 * axis - rect->left);
  rect->left = left;
  rect->right = right;
}

void MirrorRectForRightToLeft(RectF* rect, const RECT& span) {
  if (!IsZDRightToLeft() || !rect) return;
  const REAL axis = (span.left + span.right) / 2.0f;
  // The old right edge becomes the new left one: in a span of 0 to 100, X 10 with width 30 moves
  // to 60. The width is unchanged.
  rect->X = 2 * axis - (rect->X + rect->Width);
}

// --- layout ---

namespace zd_internal {

QFont LayoutFont(const ZDNativeFont& font, bool antialiased) {
  QFont f = font.font;
  // Undoes the pixel conversion for the 96 dpi layout device: 16 pixels become 12 points, which
  // that device lays out as 16 pixels again.
  f.setPointSizeF(font.emPixels * 72.0 / 96.0);
  f.setStyleStrategy(antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return f;
}

// Breaks the text, elides it if needed, then moves the lines into the rect. A null format means
// default settings. A width of 0 or less turns off wrapping, eliding and the clip, and alignment
// then works around rect.x.
LaidOutText LayOutText(const QString& text, const ZDNativeFont& font, const QRectF& rect, const ZDNativeStringFormat* format,
                       bool antialiased) {
  const ZDNativeStringFormat defaults;
  const ZDNativeStringFormat& f = format ? *format : defaults;
  const bool rtl = f.flags & StringFormatFlagsDirectionRightToLeft;
  const double width = rect.width() > 0 ? rect.width() : 0;
  const double height = rect.height() > 0 ? rect.height() : 0;
  const bool wrap = width > 0 && !(f.flags & StringFormatFlagsNoWrap);
  const bool wholeLines = f.flags & StringFormatFlagsLineLimit;

  QFont qfont = LayoutFont(font, antialiased);
  if (f.flags & StringFormatFlagsNoFontFallback) qfont.setStyleStrategy(QFont::StyleStrategy(qfont.styleStrategy() | QFont::NoFontMerging));
  QTextOption option;
  option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  // Lines are shifted by hand below, so Qt must leave them at the left; AlignAbsolute stops it
  // from swapping left and right for right-to-left text.
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  if (f.flags & StringFormatFlagsMeasureTrailingSpaces) option.setFlags(QTextOption::IncludeTrailingSpaces);
  if (!f.tabStops.empty()) {
    QList<qreal> stops;
    qreal at = f.firstTabOffset;
    // Turns distances into positions: a first offset of 10 with steps 20 and 30 gives stops at 30
    // and 60.
    for (float step : f.tabStops) stops << (at += step);
    option.setTabArray(stops);
    option.setTabStopDistance(std::max<qreal>(1.0, f.tabStops.back()));
  }

  LaidOutText out;
  QString shown = LayoutText(text);
  out.layout = std::make_unique<QTextLayout>(shown, qfont, LayoutDevice());
  out.layout->setTextOption(option);
  out.layout->setCacheEnabled(true);
  int visible = BreakLines(*out.layout, width, wrap, height, wholeLines);

  // Trimming with an ellipsis: the last visible line ends in one when text is cut off.
  const bool ellipsis = f.trimming >= StringTrimmingEllipsisCharacter && width > 0;
  if (ellipsis && visible > 0) {
    const QTextLine last = out.layout->lineAt(visible - 1);
    // Text is cut off either because more lines follow or because the last visible one is too
    // wide, as an unwrapped line can be. The small margin absorbs rounding.
    const bool hidden = visible < out.layout->lineCount() || last.naturalTextWidth() > width + 0.001;
    if (hidden) {
      const QFontMetricsF metrics(qfont, LayoutDevice());
      const Qt::TextElideMode mode = f.trimming == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight;
      // Everything from the start of the last visible line is elided as one line, so the breaks in
      // it must become spaces first.
      QString rest = shown.mid(last.textStart());
      rest.replace(QChar::LineSeparator, u' ');
      shown = shown.left(last.textStart()) + metrics.elidedText(rest, mode, width);
      out.layout = std::make_unique<QTextLayout>(shown, qfont, LayoutDevice());
      out.layout->setTextOption(option);
      out.layout->setCacheEnabled(true);
      // The changed text needs a new layout. The minimum keeps a rewrap of the elided line from
      // adding a visible line.
      visible = std::min(visible, BreakLines(*out.layout, width, wrap, height, wholeLines));
    }
  }

  // Only visible lines count towards vertical alignment: two lines of 20 in a height of 100 start
  // at 30 when centred and at 60 when far. Text taller than the rect gets a negative offset.
  double total = 0;
  for (int i = 0; i < visible; ++i) total += out.layout->lineAt(i).height();
  double oy = 0;
  if (f.lineAlignment == StringAlignmentCenter) oy = ((height > 0 ? height : 0) - total) / 2;
  if (f.lineAlignment == StringAlignmentFar) oy = (height > 0 ? height : 0) - total;

  for (int i = 0; i < out.layout->lineCount(); ++i) {
    QTextLine line = out.layout->lineAt(i);
    const double natural = line.naturalTextWidth();
    double ox = 0;
    const StringAlignment a = f.alignment;
    // Near and far follow the reading direction, so near means the right edge in right-to-left
    // text. With width 200 and a line of 80, the offset is 120 here and 60 when centred.
    const bool towardsRight = (a == StringAlignmentNear && rtl) || (a == StringAlignmentFar && !rtl);
    if (a == StringAlignmentCenter) ox = (width - natural) / 2;
    else if (towardsRight) ox = width - natural;
    // The line's y is still the top set by BreakLines, so the rect and alignment offsets must be
    // added exactly once.
    line.setPosition(QPointF(rect.x() + ox, rect.y() + oy + line.position().y()));
    if (i < visible) out.bounds = out.bounds.united(QRectF(line.position().x(), line.position().y(), natural, line.height()));
  }
  // Keeps empty bounds at the rect's corner rather than at the origin.
  if (visible == 0) out.bounds = QRectF(rect.x(), rect.y(), 0, 0);
  // Lines beyond the visible ones are not drawn.
  out.visibleLines = visible;
  if (width > 0 && height > 0 && !(f.flags & StringFormatFlagsNoClip)) out.clip = rect;
  return out;
}

}  // namespace zd_internal
