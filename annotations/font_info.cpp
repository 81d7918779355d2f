// The rich-text font description and its conversions to and from character formats.
#include "annotations/font_info.h"

#include <cmath>

// Fills, compares and merges font descriptions and converts them to and from rich edit character
// formats, with the mask telling which attributes count. SetFromCharFormat adds bits for what a
// format defines, IntersectWith and MergeWith take bits away where two fonts disagree, and
// ToCharFormat hands the remaining mask on. Clearing a bit leaves the attribute's value in place,
// so code that reads a merged font has to test the mask first.
CFontInfo::CFontInfo(const QString& face, BYTE charSet_, float size_, bool bold_, bool italic_, bool underline_,
                     COLORREF color_)
    : mask(FONTINFO_MASK_ALL),
      size(size_),
      faceName(face),
      color(color_),
      bold(bold_ ? 1 : 0),
      italic(italic_ ? 1 : 0),
      underline(underline_ ? 1 : 0),
      charSet(charSet_) {}

bool CFontInfo::Equals(const CFontInfo& o) const {
  return std::fabs(size - o.size) < 0.01f && bold == o.bold && color == o.color && italic == o.italic &&
         underline == o.underline && strikeOut == o.strikeOut && faceName == o.faceName &&
         pitchAndFamily == o.pitchAndFamily && subscript == o.subscript && superscript == o.superscript;
}

// The other font's mask is not consulted: values are compared even where the other leaves them
// undefined. Sizes must match exactly, so 12 and 12.005 clear the size bit although Equals takes
// them as the same.
void CFontInfo::IntersectWith(const CFontInfo& o) {
  auto clearIf = [this](DWORD bit, bool differs) {
    if ((mask & bit) && differs) mask &= ~bit;
  };
  clearIf(CFM_BOLD, bold != o.bold);
  clearIf(CFM_ITALIC, italic != o.italic);
  clearIf(CFM_UNDERLINE, underline != o.underline);
  clearIf(CFM_STRIKEOUT, strikeOut != o.strikeOut);
  clearIf(CFM_SUBSCRIPT, subscript != o.subscript);
  clearIf(CFM_SUPERSCRIPT, superscript != o.superscript);
  clearIf(CFM_COLOR, color != o.color);
  clearIf(CFM_SIZE, size != o.size);
  // Face and character set drop out together; a differing character set under the same face clears
  // nothing.
  if ((mask & CFM_FACE) && faceName != o.faceName) mask &= ~(CFM_FACE | CFM_CHARSET);
}

void CFontInfo::MergeWith(const CFontInfo& o) {
  IntersectWith(o);
  // Face and character set are defined together in both, so they stay paired.
  mask &= o.mask;
}

QString CFontInfo::GetDescription() const {
  return QStringLiteral("%1 - %2").arg(faceName).arg(static_cast<int>(size));
}

void CFontInfo::SetFromCharFormat(const CHARFORMAT2W& f) {
  if (f.dwMask & CFM_FACE) {
    faceName = f.szFaceName;
    charSet = f.bCharSet;
    mask |= CFM_FACE | CFM_CHARSET;
  }
  // An effect outside the format's mask leaves both the field and its mask bit alone. One inside
  // the mask but switched off stores 0, which counts as defined.
  auto effect = [&](DWORD bit, BYTE& field) {
    if (!(f.dwMask & bit)) return;
    field = (f.dwEffects & bit) ? 1 : 0;
    mask |= bit;
  };
  effect(CFM_ITALIC, italic);
  effect(CFM_UNDERLINE, underline);
  effect(CFM_STRIKEOUT, strikeOut);
  effect(CFM_BOLD, bold);
  if (f.dwMask & CFM_COLOR) {
    color = f.crTextColor;
    mask |= CFM_COLOR;
  }
  if (f.dwMask & CFM_SIZE) {
    // 15 twips make one pixel at 96 dpi, so a height of 240 gives a size of 16.
    size = static_cast<float>(f.yHeight) / 15.0f;
    mask |= CFM_SIZE;
  }
}

CHARFORMAT2W CFontInfo::ToCharFormat() const {
  CHARFORMAT2W f;
  f.dwMask = mask;
  f.dwEffects = (bold ? CFE_BOLD : 0) | (italic ? CFE_ITALIC : 0) | (underline ? CFE_UNDERLINE : 0) |
                (strikeOut ? CFE_STRIKEOUT : 0) | (superscript ? CFE_SUPERSCRIPT : 0) | (subscript ? CFE_SUBSCRIPT : 0);
  f.yHeight = static_cast<LONG>(size) * 15;
  f.crTextColor = color;
  f.bCharSet = charSet;
  f.bPitchAndFamily = pitchAndFamily;
  f.szFaceName = faceName;
  return f;
}

bool FloatsNearlyEqual(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

bool IsSingleCharacter(const QString& text, QChar character) { return text.size() == 1 && text[0] == character; }

DWORD MakeArgbFromColorRef(BYTE alpha, COLORREF color) {
  // COLORREF keeps red in the lowest byte, so red and blue change places: alpha 0xFF with
  // 0x00112233 gives 0xFF332211.
  const DWORD red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  return (DWORD(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

CHARFORMAT2W MakeCharFormat(bool bold, bool italic, bool underline, int pointSize, const QString& face, BYTE charSet,
                            COLORREF color) {
  CHARFORMAT2W f;
  f.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  f.dwEffects = (bold ? CFE_BOLD : 0) | (italic ? CFE_ITALIC : 0) | (underline ? CFE_UNDERLINE : 0);
  f.yHeight = pointSize * 20;
  f.crTextColor = color;
  f.bCharSet = charSet;
  f.szFaceName = face;
  return f;
}
