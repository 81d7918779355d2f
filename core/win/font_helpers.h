// Font questions of the user interface: the default UI font's face and size, the character set of
// the user's locale, the installed TrueType faces, symbol fonts, and the face to use for an East
// Asian language under its English or its localized name.
#pragma once

#include <QString>
#include <unordered_map>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/types.h"

// The character set of the default ANSI code page of the user's locale; ANSI_CHARSET when it has
// none.
BYTE GetUserDefaultCharset();

// The face and point size of DEFAULT_GUI_FONT: "Arial" when Arial is asked for and the system's
// face is not, else the font's own face; the point size from its pixel height at 96 dots per inch.
void GetDefaultUIFont(bool useArial, bool useSystemFace, QString& face, int& pointSize);

// The installed faces of a character set, each once (compared without case).
class CFontList {
 public:
  struct CEntry {
    QString face;
    BYTE charSet = 0;
    WORD fontType = 0;  // the enumeration's type, TRUETYPE_FONTTYPE (4) and the like
  };

  // Enumerates the fonts of the character set on the screen's device context; a type mask of 0
  // takes fonts of every type.
  CFontList(WORD fontTypeMask, BYTE charSet);
  ~CFontList() { Clear(); }

  // One font of the enumeration: skipped when its type is not in the mask, when it is a vertical
  // face ("@" first) or when the face is listed already; DEFAULT_CHARSET is listed as the user's
  // character set. Answers 1: the enumeration goes on.
  int AddFont(const LOGFONTW& font, DWORD fontType);
  void Clear() { m_entries.clear(); }

  const std::vector<CEntry>& Entries() const { return m_entries; }
  bool Contains(const QString& face) const;

 private:
  std::vector<CEntry> m_entries;
  WORD m_fontTypeMask;
};

// Whether the face is one of the installed TrueType symbol fonts (SYMBOL_CHARSET).
bool IsFontFaceInstalled(const QString& face);

struct LocalizedFontEntry {
  QString englishFace;
  QString localizedFace;
  BYTE charSet = 0;
};

// The faces of the East Asian languages: Chinese (PRC and Taiwan), Japanese and Korean.
class CLocalizedFontMap {
 public:
  CLocalizedFontMap();
  // The language's entry; one with empty texts for a language that has none.
  LocalizedFontEntry Lookup(LANGID language) const;

 private:
  std::unordered_map<LANGID, LocalizedFontEntry> m_entries;
};

// The map, made on first use.
const CLocalizedFontMap& GetLocalizedFontMap();
// True when the language has no entry or the character set is the entry's.
bool FontMapEntryMatches(BYTE charSet, LANGID language);
// The face for the language (the low 16 bits of a keyboard layout or locale): its localized name
// when the system's language is the same, else its English name; "Arial" when it has none.
QString GetLocalizedFontName(DWORD language, DWORD systemLanguage);
