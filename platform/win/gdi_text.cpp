// Fonts and text: LOGFONTW to QFont, drawing and measuring text, DrawText and the list of fonts.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/win/errors.h"
#include "platform/win/fonts.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/text.h"

using platform::gdi_detail::ColorOf;
using platform::gdi_detail::GdiTransform;
using platform::gdi_detail::Mirrored;
using platform::gdi_detail::NormalRect;
using platform::gdi_detail::Space;
using platform::gdi_detail::StockFont;
using platform::gdi_detail::SurfaceSize;
using platform::gdi_detail::WithPainter;

namespace platform {

// Turns the GDI description into a font with a pixel size. A family name goes through
// SubstituteFontFamily, and an empty one counts as Arial, so the family used can differ from the
// one asked for.
QFont QFontFromLogFont(const LOGFONTW& lf) {
  const WCHAR* face = lf.lfFaceName;
  // The search stops at LF_FACESIZE, so a name that fills the array without a terminator is not
  // read past its end.
  const QString family = QString::fromUtf16(face, std::find(face, face + LF_FACESIZE, u'\0') - face);
  QFont font(SubstituteFontFamily(family.isEmpty() ? QStringLiteral("Arial") : family));
  // A negative height is the em size itself (-12 gives 12 pixels), a positive one is refined
  // below, and 0 takes 16 pixels.
  const int pixels = lf.lfHeight == 0 ? 16 : std::abs(lf.lfHeight);
  font.setPixelSize(std::max(1, pixels));
  if (lf.lfHeight > 0) {
    // A cell height: the em is the part of it that is not internal leading.
    const QFontMetrics metrics(font);
    // Scales by the measured ratio: if a font set to 20 pixels measures 23 high, 20 * 20 / 23
    // gives an em of 17, whose cell is about 20.
    if (metrics.height() > 0) font.setPixelSize(std::max(1, pixels * pixels / metrics.height()));
  }
  // A weight of 0 leaves the QFont's own weight in place; others are clamped to 100..900.
  if (lf.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(lf.lfWeight, 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setKerning(false);
  if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A longer name is cut to LF_FACESIZE - 1 units, so the last element of lfFaceName is never
// written here.
LOGFONTW MakeLogFont(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  const size_t n = std::min<size_t>(WideLength(face), LF_FACESIZE - 1);
  std::copy(face, face + n, lf.lfFaceName);
  return lf;
}

}  // namespace platform

// Copies the description, so the caller's structure may change or go away afterwards. No QFont is
// made here; FontOf does that on first use.
HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (!logFont) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* font = new HFONT__;
  font->logFont = *logFont;
  return font;
}

namespace {

HFONT FontHandle(HDC hdc) { return hdc->font ? hdc->font : StockFont(); }

// The Qt font of the device context's font, made on first use.
const QFont& FontOf(HDC hdc) {
  HFONT font = FontHandle(hdc);
  // The QFont is kept in the font object, not in the device context, so all contexts that select
  // this handle share it. A change to logFont after this point would have no effect. The reference
  // returned is good only while the font object lives.
  if (!font->font) font->font = platform::QFontFromLogFont(font->logFont);
  return *font->font;
}

// Text in the device context's font and colour, its top left at the point, over the background
// colour in OPAQUE mode; the mnemonic character (an index, or -1) is underlined.
void DrawTextAt(HDC hdc, QPainter* p, const QString& text, QPoint topLeft, int mnemonic) {
  const QFont& font = FontOf(hdc);
  const QFontMetrics metrics(font);
  // The background is filled before the glyphs so that it lies under them.
  if (hdc->bkMode == OPAQUE)
    p->fillRect(QRect(topLeft, QSize(metrics.horizontalAdvance(text), metrics.height())), ColorOf(hdc->bkColor));
  p->setFont(font);
  p->setPen(ColorOf(hdc->textColor));
  // QPainter places text by its baseline, hence the ascent: a top of 10 with an ascent of 12 puts
  // the baseline at 22 and the mnemonic's line at 23.
  p->drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
  if (mnemonic >= 0 && mnemonic < text.size()) {
    const int x = topLeft.x() + metrics.horizontalAdvance(text.left(mnemonic));
    const int y = topLeft.y() + metrics.ascent() + 1;
    p->fillRect(QRect(x, y, metrics.horizontalAdvance(text.mid(mnemonic, 1)), 1), ColorOf(hdc->textColor));
  }
}

// A null pointer gives empty text, a negative count reads up to the terminator, and any other
// count takes exactly that many UTF-16 units.
QString TextOf(LPCWSTR text, int count) {
  if (!text) return {};
  if (count < 0) return QString::fromUtf16(text);
  return QString::fromUtf16(text, count);
}

// The left edge where text of a width starts at x: mirrored device contexts run it leftwards
// from the mirrored point, so that it reads left to right in the same place.
int StartOf(HDC hdc, int x, int width) { return Mirrored(hdc) ? SurfaceSize(hdc).width() - x - width : x; }

}  // namespace

// Works under two transforms: the rectangle is filled and clipped in GDI coordinates, then the
// text is placed in device pixels. When dx is given, it must hold an entry for each of the count
// characters.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  if (!hdc) return FALSE;
  return WithPainter(hdc, [&](QPainter* p) {
    p->setTransform(GdiTransform(hdc, Space::Edges));
    if (rect && (options & ETO_OPAQUE))
      p->fillRect(NormalRect(rect->left, rect->top, rect->right, rect->bottom), ColorOf(hdc->bkColor));
    // This test comes after the fill, because a call with ETO_OPAQUE and no text still has to
    // paint its rectangle.
    if (!text || count == 0) return;
    // Set before the transform changes, as the rectangle is in GDI coordinates; the painter keeps
    // the clip where it was set. Intersecting preserves the clip that WithPainter applied.
    if (rect && (options & ETO_CLIPPED))
      p->setClipRect(NormalRect(rect->left, rect->top, rect->right, rect->bottom), Qt::IntersectClip);
    const QString s = TextOf(text, static_cast<int>(count));
    const QFontMetrics metrics(FontOf(hdc));
    // Text is laid out unmirrored: the device's own pixels, under the lender's origin.
    p->setTransform(hdc->origin);
    const LONG escapement = FontHandle(hdc)->logFont.lfEscapement;
    if (escapement != 0) {
      // Text at an angle turns about its starting point.
      const QPoint at(Mirrored(hdc) ? SurfaceSize(hdc).width() - x : x, y);
      p->translate(at);
      // lfEscapement counts tenths of a degree anticlockwise, while QPainter turns clockwise for
      // positive angles: 900 becomes -90, and the text runs upwards.
      p->rotate(-escapement / 10.0);
      DrawTextAt(hdc, p, s, QPoint(0, 0), -1);
      return;
    }
    // Each character is drawn on its own, and dx[i] is the distance to the next one: x = 10 with
    // dx 8, 6, 7 starts them at 10, 18 and 24. The offset is added before StartOf mirrors it, so
    // mirrored characters advance leftwards.
    if (dx) {
      int offset = 0;
      for (qsizetype i = 0; i < s.size(); ++i) {
        const QString one(s.at(i));
        DrawTextAt(hdc, p, one, QPoint(StartOf(hdc, x + offset, metrics.horizontalAdvance(one)), y), -1);
        offset += dx[i];
      }
      return;
    }
    DrawTextAt(hdc, p, s, QPoint(StartOf(hdc, x, metrics.horizontalAdvance(s)), y), -1);
  });
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // Unlike in DrawTextW, a negative count does not mean text up to the terminator.
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

namespace {

// A line of DrawText and the index of its mnemonic character, or -1.
struct CLine {
  QString text;
  int mnemonic = -1;
};

// Removes the prefix characters: "&&" shows "&", "&x" underlines x, a last "&" shows nothing.
QString StripPrefixes(const QString& text, int* mnemonic) {
  QString out;
  *mnemonic = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (++i >= text.size()) break;
      // The index counts in the stripped text, and the first prefix wins: "A&b&c" gives "Abc" with
      // index 1.
      if (text[i] != u'&' && *mnemonic < 0) *mnemonic = static_cast<int>(out.size());
    }
    out += text[i];
  }
  return out;
}

// Breaks a paragraph at blanks so that each line fits the width; a word wider than the width
// keeps a line of its own.
std::vector<std::pair<int, int>> WrapParagraph(const QString& text, int begin, int end, int width,
                                               const QFontMetrics& metrics) {
  // Each pair is a begin and an end (exclusive) in text. If only "one two" of "one two three"
  // fits, the pairs are (0, 7) and (8, 13); the blank at the break belongs to neither line.
  std::vector<std::pair<int, int>> lines;
  int start = begin;
  while (start < end) {
    int lastFit = -1;  // the end of the longest run of whole words that fits
    int i = start;
    while (i < end) {
      int wordEnd = i;
      while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
      // Measured from the start of the line each time, so the blanks between words count. While
      // lastFit is still -1 the word is taken whatever its width, so a line cannot fail to take
      // its first word.
      if (metrics.horizontalAdvance(text.mid(start, wordEnd - start)) > width && lastFit >= 0) break;
      lastFit = wordEnd;
      i = wordEnd;
      while (i < end && text[i] == u' ') ++i;
    }
    if (lastFit < 0) lastFit = end;
    lines.emplace_back(start, lastFit);
    // Skipping the blanks also ensures progress: leading blanks can leave lastFit equal to start,
    // and without the skip the loop would then repeat forever.
    start = lastFit;
    while (start < end && text[start] == u' ') ++start;
  }
  // An empty paragraph, such as that between two line breaks, still takes up one line.
  if (lines.empty()) lines.emplace_back(begin, begin);
  return lines;
}

QString WithEllipsis(const QString& line, int width, const QFontMetrics& metrics) {
  if (metrics.horizontalAdvance(line) <= width) return line;
  const QString dots = QStringLiteral("...");
  // Drops one character at a time from the end until the rest fits with the dots. If not even one
  // character fits, the dots alone are returned, even when they are wider than the width.
  for (qsizetype n = line.size() - 1; n > 0; --n) {
    QString cut = line.left(n) + dots;
    if (metrics.horizontalAdvance(cut) <= width) return cut;
  }
  return dots;
}

// Prefixes are stripped first, so that spans, widths and the mnemonic all refer to the text as
// shown. With DT_SINGLELINE neither line breaks nor DT_WORDBREAK split the text.
std::vector<CLine> LayOut(const QString& source, UINT format, int width, const QFontMetrics& metrics) {
  int mnemonic = -1;
  const QString text = (format & DT_NOPREFIX) ? source : StripPrefixes(source, &mnemonic);
  std::vector<std::pair<int, int>> spans;
  if (format & DT_SINGLELINE) {
    spans.emplace_back(0, static_cast<int>(text.size()));
  } else {
    int start = 0;
    // Runs one step past the end to close a last line that has no break. "a\r\nb\n" gives the
    // spans (0, 1) and (3, 4), and no third line.
    for (int i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
      // Nothing after the last line break is no line (and empty text has none).
      if (i == text.size() && start == i) break;
      if (format & DT_WORDBREAK) {
        auto wrapped = WrapParagraph(text, start, i, width, metrics);
        spans.insert(spans.end(), wrapped.begin(), wrapped.end());
      } else {
        spans.emplace_back(start, i);
      }
      // A "\r\n" pair is one break; either character alone is a break too.
      if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  std::vector<CLine> lines;
  for (auto [begin, end] : spans) {
    // The mnemonic's index is rebased to the one line that holds it.
    CLine line{text.mid(begin, end - begin), mnemonic >= begin && mnemonic < end ? mnemonic - begin : -1};
    if (format & DT_END_ELLIPSIS) {
      const QString cut = WithEllipsis(line.text, width, metrics);
      // The last three characters of a cut line are the dots, so a mnemonic at or beyond them is
      // no longer shown: in "Sav..." only indexes 0 to 2 keep their underline.
      if (cut != line.text && line.mnemonic >= static_cast<int>(cut.size()) - 3) line.mnemonic = -1;
      line.text = cut;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!hdc || !text || !rect) return 0;
  const QFontMetrics metrics(FontOf(hdc));
  const QRect box = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
  const std::vector<CLine> lines = LayOut(TextOf(text, count), format, box.width(), metrics);
  const int lineHeight = metrics.height();
  const int height = lineHeight * static_cast<int>(lines.size());
  // Only measures: the top left corner stays and nothing is drawn. The rectangle's incoming width
  // has already served for wrapping and ellipsis, so the caller must set it beforehand.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const CLine& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = box.top();
  // Only single lines are placed vertically. With a box 20 high at 0 and a line of 16, centring
  // gives a top of 2 and DT_BOTTOM gives 4; the + 1 is there because QRect::bottom() is the last
  // row inside.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = box.top() + (box.height() - height) / 2;
    else if (format & DT_BOTTOM)
      top = box.bottom() + 1 - height;
  }
  // A mirrored device context aligns text from its right: left and right swap places.
  UINT align = format & (DT_CENTER | DT_RIGHT);
  // DT_LEFT is 0, so having neither bit set means left.
  if (Mirrored(hdc) && align != DT_CENTER) align = align == DT_RIGHT ? DT_LEFT : DT_RIGHT;
  const BOOL ok = WithPainter(hdc, [&](QPainter* p) {
    // The clip is set under the GDI transform because box is in GDI coordinates; the lines
    // themselves are placed against the device box below.
    p->setTransform(GdiTransform(hdc, Space::Edges));
    p->setClipRect(box, Qt::IntersectClip);
    // The box in the device's own pixels, where text reads left to right.
    p->setTransform(hdc->origin);
    const QRect device = Mirrored(hdc) ? QRect(SurfaceSize(hdc).width() - box.left() - box.width(), box.top(), box.width(), box.height())
                                       : box;
    int y = top;
    for (const CLine& line : lines) {
      const int width = metrics.horizontalAdvance(line.text);
      int x = device.left();
      if (align == DT_CENTER)
        x = device.left() + (device.width() - width) / 2;
      else if (align == DT_RIGHT)
        x = device.left() + device.width() - width;
      DrawTextAt(hdc, p, line.text, QPoint(x, y), line.mnemonic);
      y += lineHeight;
    }
  });
  if (!ok) return 0;
  // For a vertically placed line the result runs from the box's top to the text's bottom: 2 + 16 =
  // 18 in the centred case above.
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - box.top() + height : height;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  if (!hdc || !size || count < 0 || (!text && count > 0)) return FALSE;
  const QFontMetrics metrics(FontOf(hdc));
  // Uses the same advance that places text when drawing. Prefixes and line breaks are not
  // interpreted, and empty text has width 0 but still the font's height.
  size->cx = metrics.horizontalAdvance(TextOf(text, count));
  size->cy = metrics.height();
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  if (!hdc || !tm) return FALSE;
  const QFont& font = FontOf(hdc);
  const QFontMetrics metrics(font);
  const LOGFONTW& lf = FontHandle(hdc)->logFont;
  *tm = TEXTMETRICW();
  tm->tmAscent = metrics.ascent();
  tm->tmDescent = metrics.descent();
  tm->tmHeight = metrics.ascent() + metrics.descent();
  // Internal leading is what the cell has beyond the em: ascent 11 and descent 3 with a 12-pixel
  // font give 14 - 12 = 2.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - font.pixelSize());
  tm->tmExternalLeading = std::max(0, metrics.leading());
  tm->tmAveCharWidth = metrics.averageCharWidth();
  tm->tmMaxCharWidth = metrics.maxWidth();
  // Weight, italic, underline and strikeout are reported from the LOGFONTW, not from the font Qt
  // matched.
  tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  const bool fixed = QFontInfo(font).fixedPitch();
  // TMPF_FIXED_PITCH has an inverted meaning in GDI: the bit is set for fonts of variable pitch.
  tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
  tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  return TRUE;
}

// An empty face name in the filter lists all families that suit the character set; otherwise the
// whole name must match, ignoring case. Answers the last callback's result, or 1 if the callback
// was never called.
int EnumFontFamiliesExW(HDC hdc, LOGFONTW* filter, FONTENUMPROCW callback, LPARAM param, DWORD) {
  if (!filter || !callback) return 0;
  const QString wanted =
      QString::fromUtf16(filter->lfFaceName, static_cast<qsizetype>(platform::WideLength(filter->lfFaceName)));
  const BYTE charSet = filter->lfCharSet;
  // A borrowed screen context is released after the loop, so the loop must be left by break, not
  // by return.
  HDC measure = hdc ? hdc : GetDC(nullptr);
  int result = 1;
  for (const QString& family : QFontDatabase::families()) {
    if (!wanted.isEmpty() && family.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const auto systems = QFontDatabase::writingSystems(family);
    BYTE reported;
    if (charSet == SYMBOL_CHARSET) {
      if (!systems.contains(QFontDatabase::Symbol)) continue;
      reported = SYMBOL_CHARSET;
    } else if (charSet == DEFAULT_CHARSET || charSet == ANSI_CHARSET) {
      if (!systems.contains(QFontDatabase::Latin)) continue;
      reported = ANSI_CHARSET;
    } else {
      continue;
    }
    ENUMLOGFONTEXW elf;
    const std::u16string face = platform::U16(family.left(LF_FACESIZE - 1));
    elf.elfLogFont = platform::MakeLogFont(face.c_str(), -12);
    elf.elfLogFont.lfCharSet = reported;
    const std::u16string full = platform::U16(family.left(63));
    std::copy(full.begin(), full.end(), elf.elfFullName);
    TEXTMETRICW tm;
    HFONT font = CreateFontIndirectW(&elf.elfLogFont);
    // GetTextMetricsW reads the selected font, so the new one has to be selected first. The old
    // one goes back before DeleteObject, so that the context is not left holding a deleted font.
    HGDIOBJ old = SelectObject(measure, font);
    GetTextMetricsW(measure, &tm);
    SelectObject(measure, old);
    DeleteObject(font);
    const DWORD type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : 0;
    // The callback gets pointers to locals of this round, so it must copy what it wants to keep.
    result = callback(&elf.elfLogFont, &tm, type, param);
    if (result == 0) break;
  }
  if (!hdc) ReleaseDC(nullptr, measure);
  return result;
}
