// The RTF writer: a font and a colour table in order of first use, then each paragraph with its
// alignment and bullet, and each stretch of equally formatted characters after the control words
// that change the format. Text outside ASCII is written as \'hh in code page 1252 where it has the
// character, otherwise as \uN with "?" as its fallback.
#include <QStringEncoder>
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/win/rtf.h"

namespace {

struct FontKey {
  QString face;
  BYTE charSet;
  BYTE pitchAndFamily;
  bool operator==(const FontKey&) const = default;
};

FontKey KeyOf(const CHARFORMAT2W& f) { return {f.szFaceName, f.bCharSet, f.bPitchAndFamily}; }

template <class T>
int IndexOf(std::vector<T>& table, const T& value) {
  auto it = std::find(table.begin(), table.end(), value);
  if (it != table.end()) return static_cast<int>(it - table.begin());
  table.push_back(value);
  return static_cast<int>(table.size()) - 1;
}

// The Windows-1252 byte of a character above ASCII; 0 when the code page lacks it.
unsigned char Cp1252Byte(char16_t c) {
  static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

void AppendText(std::string& out, const QString& text) {
  static const char* kHex = "0123456789abcdef";
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // control characters have no place in the text
    } else if (const unsigned char b = Cp1252Byte(c)) {
      out += "\\'";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(c))) + "?";
    }
  }
}

const char* FamilyWord(BYTE pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case 0x10: return "\\froman";
    case 0x20: return "\\fswiss";
    case 0x30: return "\\fmodern";
    case 0x40: return "\\fscript";
    case 0x50: return "\\fdecor";
    default: return "\\fnil";
  }
}

// The control words that turn the previous format into the next; all of them without a previous.
std::string FormatChange(const CHARFORMAT2W* previous, const CHARFORMAT2W& next, int font, int previousFont, int color,
                         int previousColor) {
  std::string out;
  auto effect = [&](DWORD bit, const char* on, const char* off) {
    const bool now = next.dwEffects & bit;
    if (previous && bool(previous->dwEffects & bit) == now) return;
    out += now ? on : off;
  };
  if (!previous || font != previousFont) out += "\\f" + std::to_string(font);
  const int halfPoints = (next.yHeight + 5) / 10;
  if (!previous || (previous->yHeight + 5) / 10 != halfPoints) out += "\\fs" + std::to_string(halfPoints);
  if (!previous || color != previousColor) out += "\\cf" + std::to_string(color);
  effect(CFE_BOLD, "\\b", "\\b0");
  effect(CFE_ITALIC, "\\i", "\\i0");
  effect(CFE_UNDERLINE, "\\ul", "\\ulnone");
  effect(CFE_STRIKEOUT, "\\strike", "\\strike0");
  const DWORD script = next.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT);
  if (!previous || (previous->dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) != script)
    out += script & CFE_SUPERSCRIPT ? "\\super" : script & CFE_SUBSCRIPT ? "\\sub" : "\\nosupersub";
  return out;
}

}  // namespace

std::string WriteRtf(const CRichTextContent& content) {
  std::vector<FontKey> fonts;
  std::vector<COLORREF> colors;
  std::vector<int> fontOf(content.formats.size()), colorOf(content.formats.size());
  for (size_t i = 0; i < content.formats.size(); ++i) {
    fontOf[i] = IndexOf(fonts, KeyOf(content.formats[i]));
    colorOf[i] = IndexOf(colors, content.formats[i].crTextColor) + 1;  // entry 0 is the automatic colour
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + FamilyWord(fonts[i].pitchAndFamily) + "\\fprq" +
           std::to_string(fonts[i].pitchAndFamily & 0x0F) + "\\fcharset" + std::to_string(fonts[i].charSet) + " ";
    QString face = fonts[i].face;
    face.remove(u';');  // the semicolon ends a name in the table
    AppendText(out, face);
    out += ";}";
  }
  out += "}\n{\\colortbl ;";
  for (COLORREF c : colors)
    out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  out += "}\n\\uc1";

  const CHARFORMAT2W* previous = nullptr;
  int previousFont = -1, previousColor = -1;
  // The control words that make the character's format current.
  auto switchTo = [&](int position) {
    const std::string change = FormatChange(previous, content.formats[position], fontOf[position], previousFont,
                                            colorOf[position], previousColor);
    if (!change.empty()) out += change + " ";
    previous = &content.formats[position];
    previousFont = fontOf[position];
    previousColor = colorOf[position];
  };
  int position = 0;
  for (size_t p = 0; p < content.paragraphs.size(); ++p) {
    const PARAFORMAT2& paragraph = content.paragraphs[p];
    out += "\\pard";
    // The bullet group first: a blank after a group would be text.
    if (paragraph.wNumbering == PFN_BULLET) out += "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}";
    out += paragraph.wAlignment == PFA_RIGHT     ? "\\qr"
           : paragraph.wAlignment == PFA_CENTER  ? "\\qc"
           : paragraph.wAlignment == PFA_JUSTIFY ? "\\qj"
                                                 : "\\ql";
    out += ' ';
    // The characters up to the paragraph's break, which the \par stands for.
    while (position < content.text.size() && content.text[position] != u'\r') {
      int end = position + 1;
      while (end < content.text.size() && content.text[end] != u'\r' &&
             content.formats[end] == content.formats[position])
        ++end;
      switchTo(position);
      AppendText(out, content.text.mid(position, end - position));
      position = end;
    }
    if (position < content.text.size()) {  // the break keeps its own format
      switchTo(position);
      ++position;
    }
    out += "\\par\n";
  }
  out += "}\n";
  return out;
}

std::string RescaleRtfFontSizes(std::string_view rtf, int numerator, int denominator) {
  std::string out;
  out.reserve(rtf.size());
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c != '\\' || i + 1 >= rtf.size()) {
      out += c;
      ++i;
      continue;
    }
    // A control symbol (an escaped character) is copied whole, so "\\fs" stays text.
    if (!std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      out.append(rtf.substr(i, 2));
      i += 2;
      continue;
    }
    size_t end = i + 1;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    const std::string_view word = rtf.substr(i + 1, end - i - 1);
    size_t digits = end + (end < rtf.size() && rtf[end] == '-' ? 1 : 0);
    size_t stop = digits;
    while (stop < rtf.size() && stop - digits < 9 && std::isdigit(static_cast<unsigned char>(rtf[stop]))) ++stop;
    if (word == "fs" && stop > digits && denominator != 0) {
      const long long value = std::stoll(std::string(rtf.substr(end, stop - end)));
      const long long scaled = (2 * value * numerator + denominator) / (2LL * denominator);
      out += "\\fs" + std::to_string(scaled);
      i = stop;
    } else {
      out.append(rtf.substr(i, end - i));
      i = end;
    }
  }
  return out;
}
