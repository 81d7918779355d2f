/*
 * Finds fonts and character sets for the user interface. A CFontList fills itself while it is
 * constructed: GDI calls back once per font, and the callback passes each one to the list, which
 * filters it. The East Asian faces come from a fixed table held in one shared map, which the
 * lookup functions at the end consult by language.
 */
#include "core/win/font_helpers.h"

#include <cstdint>
#include <cstdlib>

#include "platform/win/charsets.h"
#include "platform/win/locale.h"
#include "platform/win/numbers.h"
#include "platform/win/text.h"

namespace {

constexpr WCHAR kVerticalFacePrefix = u'@';

QString FaceOf(const LOGFONTW& font) {
  return QString::fromUtf16(font.lfFaceName, static_cast<qsizetype>(platform::WideLength(font.lfFaceName)));
}

// GDI knows only a plain function, so the list travels as the LPARAM. The result is handed on
// because 0 would end the enumeration.
int CALLBACK_AddFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM list) {
  return reinterpret_cast<CFontList*>(list)->AddFont(*font, fontType);
}

}  // namespace

BYTE GetUserDefaultCharset() {
  WCHAR codePage[100] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, codePage, 100) == 0) return ANSI_CHARSET;
  const auto number = static_cast<std::uintptr_t>(platform::AtoI(std::u16string_view(codePage)));
  CHARSETINFO info;
  // With TCI_SRCCODEPAGE the first argument is the code page number itself, cast to a pointer, not
  // the address of one. Code page 932, for example, gives SHIFTJIS_CHARSET.
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(number), &info, TCI_SRCCODEPAGE)) return ANSI_CHARSET;
  return static_cast<BYTE>(info.ciCharset);
}

void GetDefaultUIFont(bool useArial, bool useSystemFace, QString& face, int& pointSize) {
  LOGFONTW font;
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  face = useArial && !useSystemFace ? QStringLiteral("Arial") : FaceOf(font);
  // A height of -11 pixels gives 8 points (11 * 72 / 96 = 8.25, rounded). The absolute value makes
  // the sign of the height irrelevant.
  pointSize = std::abs(-MulDiv(font.lfHeight, 72, 96));
}

CFontList::CFontList(WORD fontTypeMask, BYTE charSet) : m_fontTypeMask(fontTypeMask) {
  LOGFONTW filter;
  filter.lfCharSet = charSet;
  HDC screen = GetDC(nullptr);
  // The callbacks run inside this call, so the list is complete when the constructor ends.
  EnumFontFamiliesExW(screen, &filter, &CALLBACK_AddFont, reinterpret_cast<LPARAM>(this), 0);
  ReleaseDC(nullptr, screen);
}

int CFontList::AddFont(const LOGFONTW& font, DWORD fontType) {
  if (m_fontTypeMask != 0 && (fontType & m_fontTypeMask) == 0) return 1;
  const QString face = FaceOf(font);
  // GDI can report one face several times, for instance once per style; the first report is the
  // one kept.
  if (face.startsWith(kVerticalFacePrefix) || Contains(face)) return 1;
  const BYTE charSet = font.lfCharSet == DEFAULT_CHARSET ? GetUserDefaultCharset() : font.lfCharSet;
  m_entries.push_back(CEntry{face, charSet, static_cast<WORD>(fontType)});
  return 1;
}

bool CFontList::Contains(const QString& face) const {
  for (const CEntry& entry : m_entries)
    if (entry.face.compare(face, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsFontFaceInstalled(const QString& face) {
  return CFontList(TRUETYPE_FONTTYPE, SYMBOL_CHARSET).Contains(face);
}

CLocalizedFontMap::CLocalizedFontMap() {
  // The localized names as UTF-8 text.
  static constexpr struct {
    LANGID language;
    const char* english;
    const char* localized;
    BYTE charSet;
  } kFaces[] = {
      {0x0804, "SimSun", "宋体", GB2312_CHARSET},
      {0x0404, "PMingLiU", "新細明體", CHINESEBIG5_CHARSET},
      {0x0411, "MS PGothic", "ＭＳ Ｐゴシック", SHIFTJIS_CHARSET},
      {0x0412, "Gulim", "굴림", HANGEUL_CHARSET},
  };
  for (const auto& f : kFaces)
    m_entries[f.language] = {QString::fromLatin1(f.english), QString::fromUtf8(f.localized), f.charSet};
}

LocalizedFontEntry CLocalizedFontMap::Lookup(LANGID language) const {
  auto it = m_entries.find(language);
  return it == m_entries.end() ? LocalizedFontEntry() : it->second;
}

const CLocalizedFontMap& GetLocalizedFontMap() {
  // Built on the first call and shared, read-only, from then on.
  static const CLocalizedFontMap map;
  return map;
}

bool FontMapEntryMatches(BYTE charSet, LANGID language) {
  const LocalizedFontEntry entry = GetLocalizedFontMap().Lookup(language);
  return entry.englishFace.isEmpty() || charSet == entry.charSet;
}

QString GetLocalizedFontName(DWORD language, DWORD systemLanguage) {
  // Only the low word counts: layout 0x04110411 looks up 0x0411, giving the localized Japanese
  // name on a Japanese system and "MS PGothic" elsewhere.
  const LocalizedFontEntry entry = GetLocalizedFontMap().Lookup(LOWORD(language));
  const QString& face = LOWORD(language) == LOWORD(systemLanguage) ? entry.localizedFace : entry.englishFace;
  return face.isEmpty() ? QStringLiteral("Arial") : face;
}
