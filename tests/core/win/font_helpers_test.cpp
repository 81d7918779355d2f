/*
 * Checks the choice of user interface font, the character set of the user's locale, the font list
 * and the table of East Asian faces. The list is tested twice, first with hand-made fonts under a
 * fixed locale and then with the fonts installed on the machine, so some checks depend on what the
 * system offers.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/lang/lang_test_support.h"
#include "core/win/font_helpers.h"
#include "platform/win/charsets.h"
#include "platform/win/gdi.h"

namespace {

// The height is the same for all, so fonts made here differ only in face and character set.
LOGFONTW Face(const char16_t* face, BYTE charSet) {
  LOGFONTW font = platform::MakeLogFont(face, -12);
  font.lfCharSet = charSet;
  return font;
}

TEST(FontHelpers, TheDefaultUIFont) {
  QString face;
  int points = 0;
  // DEFAULT_GUI_FONT is 11 pixels high.
  GetDefaultUIFont(false, false, face, points);
  // At 96 dots per inch, 11 pixels are 11 * 72 / 96 = 8.25 points, which becomes 8.
  EXPECT_EQ(points, 8);
  LOGFONTW gui;
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(face, QString::fromUtf16(gui.lfFaceName));
  // The first flag alone selects Arial; setting the second as well brings back the stock font's
  // face.
  GetDefaultUIFont(true, false, face, points);
  EXPECT_EQ(face, QStringLiteral("Arial"));
  GetDefaultUIFont(true, true, face, points);
  EXPECT_EQ(face, QString::fromUtf16(gui.lfFaceName));
}

TEST(FontHelpers, TheUsersCharacterSet) {
  const struct {
    const char* locale;
    BYTE charSet;
  } cases[] = {{"ja_JP.UTF-8", SHIFTJIS_CHARSET}, {"ru_RU.UTF-8", RUSSIAN_CHARSET}, {"de_DE.UTF-8", ANSI_CHARSET},
               {"C", ANSI_CHARSET}};
  for (const auto& c : cases) {
    lang_test::CUserLocale locale(c.locale);
    // A locale without a character set of its own, such as "C", falls back to the ANSI set.
    EXPECT_EQ(GetUserDefaultCharset(), c.charSet) << c.locale;
  }
}

TEST(FontHelpers, AFontListHoldsEachFaceOnce) {
  CFontList list(TRUETYPE_FONTTYPE, ANSI_CHARSET);
  // A new list already holds the installed fonts, so it is emptied before entries are counted.
  list.Clear();
  lang_test::CUserLocale locale("ko_KR.UTF-8");
  EXPECT_EQ(list.AddFont(Face(u"Arial", ANSI_CHARSET), TRUETYPE_FONTTYPE), 1);
  // The repeated face is not stored, but the answer is still 1, the value that keeps a GDI font
  // enumeration going.
  EXPECT_EQ(list.AddFont(Face(u"arial", ANSI_CHARSET), TRUETYPE_FONTTYPE), 1);
  // Vertical faces, marked by the @, and fonts of another type are left out, so two of the five
  // fonts remain.
  list.AddFont(Face(u"@MS Mincho", ANSI_CHARSET), TRUETYPE_FONTTYPE);
  list.AddFont(Face(u"Raster", ANSI_CHARSET), 1);
  list.AddFont(Face(u"Batang", DEFAULT_CHARSET), TRUETYPE_FONTTYPE);
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(list.Entries()[0].face, QStringLiteral("Arial"));
  EXPECT_EQ(list.Entries()[0].fontType, TRUETYPE_FONTTYPE);
  EXPECT_EQ(list.Entries()[1].charSet, HANGEUL_CHARSET) << "the default character set is the user's";

  // The installed fonts: the Liberation faces are TrueType faces of the ANSI character set.
  EXPECT_TRUE(CFontList(TRUETYPE_FONTTYPE, ANSI_CHARSET).Contains(QStringLiteral("liberation sans")));
  // IsFontFaceInstalled looks among symbol fonts only, so an installed text face is not found.
  EXPECT_FALSE(IsFontFaceInstalled(QStringLiteral("Liberation Sans"))) << "not a symbol font";
  const CFontList symbols(TRUETYPE_FONTTYPE, SYMBOL_CHARSET);
  for (const CFontList::CEntry& symbol : symbols.Entries()) EXPECT_TRUE(IsFontFaceInstalled(symbol.face.toUpper()));
}

TEST(FontHelpers, EastAsianFaces) {
  // The first argument picks the font's language, the second the language its name is written in.
  EXPECT_EQ(GetLocalizedFontName(0x0411, 0x0411), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(GetLocalizedFontName(0x0411, 0x0409), QStringLiteral("MS PGothic"));
  // Only the low word, 0x0804, counts as the language.
  EXPECT_EQ(GetLocalizedFontName(0x08040804, 0x0804), QStringLiteral("宋体")) << "a keyboard layout's language";
  EXPECT_EQ(GetLocalizedFontName(0x0404, 0x0404), QStringLiteral("新細明體"));
  EXPECT_EQ(GetLocalizedFontName(0x0412, 0x0409), QStringLiteral("Gulim"));
  EXPECT_EQ(GetLocalizedFontName(0x0409, 0x0409), QStringLiteral("Arial"));

  EXPECT_TRUE(FontMapEntryMatches(CHINESEBIG5_CHARSET, 0x0404));
  EXPECT_FALSE(FontMapEntryMatches(GB2312_CHARSET, 0x0404));
  // The map has no face for 0x0409, and the character set is then accepted.
  EXPECT_TRUE(FontMapEntryMatches(GB2312_CHARSET, 0x0409));
  EXPECT_TRUE(GetLocalizedFontMap().Lookup(0x0409).englishFace.isEmpty());
}

}  // namespace
