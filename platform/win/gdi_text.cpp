// Fonts and text: LOGFONTW to QFont, text drawing and measuring, DrawText and font enumeration.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/win/display_facts.h"
#include "platform/win/fonts.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/text.h"

namespace platform::gdi {
namespace {

QString Text(LPCWSTR text, int length) {
  if (!text) return {};
  return length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
}

// A line of DrawText: its text and the index of its mnemonic character, or -1.
struct CLine {
  QString text;
  int mnemonic = -1;
};

// Removes the prefix characters: "&&" shows "&", "&x" underlines x.
QString StripPrefixes(const QString& text, int* mnemonic) {
  QString out;
  *mnemonic = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && *mnemonic < 0) *mnemonic = static_cast<int>(out.size());
    } else if (text[i] == u'&') {
      continue;  // a trailing prefix character shows nothing
    }
    out += text[i];
  }
  return out;
}

// Breaks a paragraph at blanks so that each line fits the width; a word wider than the width
// keeps a line of its own.
std::vector<std::pair<int, int>> WrapParagraph(const QString& text, int begin, int end, int width,
                                               const QFontMetrics& fm) {
  std::vector<std::pair<int, int>> lines;
  int start = begin;
  while (start < end) {
    int lastFit = -1;  // end of the longest run of whole words that fits
    int i = start;
    while (i < end) {
      int wordEnd = i;
      while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
      if (fm.horizontalAdvance(text.mid(start, wordEnd - start)) > width && lastFit >= 0) break;
      lastFit = wordEnd;
      i = wordEnd;
      while (i < end && text[i] == u' ') ++i;
    }
    if (lastFit < 0) lastFit = end;
    lines.emplace_back(start, lastFit);
    start = lastFit;
    while (start < end && text[start] == u' ') ++start;
  }
  if (lines.empty()) lines.emplace_back(begin, begin);
  return lines;
}

QString WithEllipsis(const QString& line, int width, const QFontMetrics& fm) {
  if (fm.horizontalAdvance(line) <= width) return line;
  const QString dots = QStringLiteral("...");
  for (int n = static_cast<int>(line.size()) - 1; n > 0; --n) {
    QString cut = line.left(n) + dots;
    if (fm.horizontalAdvance(cut) <= width) return cut;
  }
  return dots;
}

std::vector<CLine> LayOut(const QString& source, UINT format, int width, const QFontMetrics& fm) {
  int mnemonic = -1;
  QString text = (format & DT_NOPREFIX) ? source : StripPrefixes(source, &mnemonic);
  std::vector<std::pair<int, int>> spans;
  if (format & DT_SINGLELINE) {
    spans.emplace_back(0, static_cast<int>(text.size()));
  } else {
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
      if (format & DT_WORDBREAK) {
        auto wrapped = WrapParagraph(text, start, i, width, fm);
        spans.insert(spans.end(), wrapped.begin(), wrapped.end());
      } else {
        spans.emplace_back(start, i);
      }
      if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  std::vector<CLine> lines;
  for (auto [b, e] : spans) {
    CLine line{text.mid(b, e - b), mnemonic >= b && mnemonic < e ? mnemonic - b : -1};
    if (format & DT_END_ELLIPSIS) {
      QString cut = WithEllipsis(line.text, width, fm);
      if (cut != line.text && line.mnemonic >= static_cast<int>(cut.size()) - 3) line.mnemonic = -1;
      line.text = cut;
    }
    lines.push_back(line);
  }
  return lines;
}

LOGFONTW StockLogFont(int stock) {
  if (stock == DEFAULT_GUI_FONT) return DisplayFacts().guiFont;
  return MakeLogFont(u"Arial", 16, 700);  // SYSTEM_FONT: a 16-pixel cell, bold
}

}  // namespace

QFont FontOf(const CGdiObject* font) {
  LOGFONTW lf = font->stockFont >= 0 ? StockLogFont(font->stockFont) : font->logFont;
  return QFontFromLogFont(lf);
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace platform {

LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  size_t n = std::min<size_t>(WideLength(face), LF_FACESIZE - 1);
  std::copy(face, face + n, lf.lfFaceName);
  return lf;
}

QFont QFontFromLogFont(const LOGFONTW& lf) {
  QString face = QString::fromUtf16(lf.lfFaceName, static_cast<qsizetype>(WideLength(lf.lfFaceName)));
  if (face.isEmpty()) face = QStringLiteral("Arial");
  QFont font(SubstituteFontFamily(face));
  font.setKerning(false);
  if (lf.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(lf.lfWeight, 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
  LONG height = lf.lfHeight == 0 ? -12 : lf.lfHeight;
  if (height < 0) {
    font.setPixelSize(static_cast<int>(-height));
  } else {
    // A positive height is the cell height (ascent and descent).
    font.setPixelSize(static_cast<int>(height));
    QFontMetrics m(font);
    int cell = m.ascent() + m.descent();
    if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
  }
  return font;
}

QFont CurrentFont(HDC dc) {
  CDeviceContext* c = Context(dc);
  return FontOf(c ? c->state.font : Object(GetStockObject(SYSTEM_FONT)));
}

bool LogFontOf(HFONT font, LOGFONTW* out) {
  CGdiObject* o = Object(font, Kind::Font);
  if (!o || !out) return false;
  *out = o->stockFont >= 0 ? StockLogFont(o->stockFont) : o->logFont;
  return true;
}

}  // namespace platform

namespace {

// Draws one run of text with its top-left corner at a device point, filling its cell with the
// background colour in OPAQUE mode.
void DrawRun(COperation& op, CDeviceContext* dc, const QFont& font, QPoint topLeft, const QString& text,
             int mnemonic = -1) {
  QPainter* p = op.painter();
  QFontMetrics fm(font);
  int width = fm.horizontalAdvance(text);
  QRect cell(topLeft, QSize(width, fm.height()));
  if (dc->state.bkMode == OPAQUE) p->fillRect(cell, op.Color(dc->state.bkColor));
  p->setFont(font);
  p->setPen(op.Color(dc->state.textColor));
  p->drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), text);
  if (mnemonic >= 0 && mnemonic < text.size()) {
    int x0 = topLeft.x() + fm.horizontalAdvance(text.left(mnemonic));
    int x1 = x0 + fm.horizontalAdvance(text.at(mnemonic));
    p->fillRect(QRect(x0, topLeft.y() + fm.ascent() + 1, x1 - x0, 1), op.Color(dc->state.textColor));
  }
  op.Changed(cell);
}

}  // namespace

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  return ExtTextOutW(dc, x, y, 0, nullptr, text, length < 0 ? 0 : static_cast<UINT>(length), nullptr);
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QRect box = rect ? op.Map(rect->left, rect->top, rect->right, rect->bottom) : QRect();
  if (rect && (options & ETO_OPAQUE)) {
    p->fillRect(box, op.Color(dc->state.bkColor));
    op.Changed(box);
  }
  if (rect && (options & ETO_CLIPPED)) p->setClipRect(box, Qt::IntersectClip);
  QString s = text ? QString::fromUtf16(text, static_cast<qsizetype>(length)) : QString();
  if (s.isEmpty()) return TRUE;
  QFont font = FontOf(dc->state.font);
  QFontMetrics fm(font);
  LOGFONTW lf;
  platform::LogFontOf(reinterpret_cast<HFONT>(dc->state.font), &lf);
  if (lf.lfEscapement != 0) {
    // Text at an angle turns about its starting point.
    p->translate(op.Map(x, y));
    p->rotate(-lf.lfEscapement / 10.0);
    if (dc->state.bkMode == OPAQUE) p->fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), op.Color(dc->state.bkColor));
    p->setFont(font);
    p->setPen(op.Color(dc->state.textColor));
    p->drawText(QPoint(0, fm.ascent()), s);
    int reach = fm.horizontalAdvance(s) + fm.height();
    QPoint o = op.Map(x, y);
    op.Changed(QRect(o.x() - reach, o.y() - reach, 2 * reach, 2 * reach));
    return TRUE;
  }
  if (dx) {
    int offset = 0;
    for (int i = 0; i < s.size(); ++i) {
      int w = dx[i];
      QPoint o = dc->state.origin;
      QPoint at = op.Mirrored() ? QPoint(dc->Width() - (x + o.x()) - offset - fm.horizontalAdvance(s.at(i)), y + o.y())
                                : QPoint(x + o.x() + offset, y + o.y());
      DrawRun(op, dc, font, at, QString(s.at(i)));
      offset += w;
    }
    return TRUE;
  }
  int width = fm.horizontalAdvance(s);
  QPoint o = dc->state.origin;
  QPoint at = op.Mirrored() ? QPoint(dc->Width() - (x + o.x()) - width, y + o.y()) : QPoint(x + o.x(), y + o.y());
  DrawRun(op, dc, font, at, s);
  return TRUE;
}

int DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect, UINT format) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !rect) return 0;
  QString s = Text(text, length);
  QFont font = FontOf(dc->state.font);
  QFontMetrics fm(font);
  const int width = rect->right - rect->left;
  std::vector<CLine> lines = LayOut(s, format, width, fm);
  const int lineHeight = fm.height();
  const int textHeight = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (const CLine& l : lines) widest = std::max(widest, fm.horizontalAdvance(l.text));

  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }
  int top = rect->top;
  const int deviceTop = rect->top + dc->state.origin.y();
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - textHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - textHeight;
  }
  COperation op(dc);
  if (QPainter* p = op.painter()) {
    QRect box = op.Map(rect->left, rect->top, rect->right, rect->bottom);
    p->setClipRect(box, Qt::IntersectClip);
    UINT align = format & (DT_CENTER | DT_RIGHT);
    if (op.Mirrored() && align != DT_CENTER) align = align == DT_RIGHT ? DT_LEFT : DT_RIGHT;
    int y = top - rect->top + deviceTop;
    for (const CLine& l : lines) {
      int w = fm.horizontalAdvance(l.text);
      int x = box.left();
      if (align == DT_CENTER)
        x = box.left() + (box.width() - w) / 2;
      else if (align == DT_RIGHT)
        x = box.left() + box.width() - w;
      DrawRun(op, dc, font, QPoint(x, y), l.text, l.mnemonic);
      y += lineHeight;
    }
  }
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + textHeight : textHeight;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int length, SIZE* size) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
  QFontMetrics fm(FontOf(dc->state.font));
  size->cx = fm.horizontalAdvance(QString::fromUtf16(text, length));
  size->cy = fm.height();
  return TRUE;
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* tm) {
  CDeviceContext* dc = Context(handle);
  if (!dc || !tm) return FALSE;
  QFont font = FontOf(dc->state.font);
  QFontMetrics fm(font);
  LOGFONTW lf;
  platform::LogFontOf(reinterpret_cast<HFONT>(dc->state.font), &lf);
  *tm = TEXTMETRICW();
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  tm->tmHeight = fm.ascent() + fm.descent();
  tm->tmInternalLeading = std::max(0, tm->tmHeight - font.pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = platform::DisplayFacts().dpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  bool fixed = QFontInfo(font).fixedPitch();
  tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
  tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  return TRUE;
}

int GetTextFaceW(HDC handle, int size, LPWSTR face) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return 0;
  LOGFONTW lf;
  platform::LogFontOf(reinterpret_cast<HFONT>(dc->state.font), &lf);
  int n = static_cast<int>(platform::WideLength(lf.lfFaceName));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int copied = std::min(n, size - 1);
  std::copy(lf.lfFaceName, lf.lfFaceName + copied, face);
  face[copied] = 0;
  return copied;
}

int EnumFontFamiliesExW(HDC dc, LOGFONTW* filter, FONTENUMPROCW callback, LPARAM param, DWORD) {
  if (!filter || !callback) return 0;
  const QString wanted = QString::fromUtf16(filter->lfFaceName, static_cast<qsizetype>(platform::WideLength(filter->lfFaceName)));
  const BYTE charSet = filter->lfCharSet;
  int result = 1;
  for (const QString& family : QFontDatabase::families()) {
    if (!wanted.isEmpty() && family.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const bool symbol = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
    BYTE reported;
    if (charSet == SYMBOL_CHARSET) {
      if (!symbol) continue;
      reported = SYMBOL_CHARSET;
    } else if (charSet == DEFAULT_CHARSET || charSet == ANSI_CHARSET) {
      if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)) continue;
      reported = ANSI_CHARSET;
    } else {
      continue;
    }
    ENUMLOGFONTEXW elf;
    elf.elfLogFont = platform::MakeLogFont(platform::WStr(family.left(LF_FACESIZE - 1)), -12);
    elf.elfLogFont.lfCharSet = reported;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    std::u16string full = platform::U16(family.left(63));
    std::copy(full.begin(), full.end(), elf.elfFullName);
    TEXTMETRICW tm;
    HFONT font = CreateFontIndirectW(&elf.elfLogFont);
    HDC measure = dc ? dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(measure, font);
    GetTextMetricsW(measure, &tm);
    SelectObject(measure, old);
    if (!dc) ReleaseDC(nullptr, measure);
    DeleteObject(font);
    DWORD type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : 0;
    result = callback(&elf.elfLogFont, &tm, type, param);
    if (result == 0) break;
  }
  return result;
}
