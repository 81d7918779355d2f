/*
 * Checks how a stored language id, or the user's locale when none is stored, becomes the UI
 * language with its code, direction and recognition language, and how installed languages are
 * found and named. The LanguageSettings fixture isolates the stores and resets the process-wide
 * language state; InstalledLanguages adds a program folder with a language list. The settings
 * object is shared by the whole process, so tests that write the store directly call Reload before
 * they read the object.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "core/lang/gui_lang.h"
#include "core/lang/installed_languages.h"
#include "core/lang/lang_test_support.h"
#include "core/lang/language_ids.h"
#include "core/lang/language_settings.h"
#include "core/settings/isolated_settings.h"
#include "core/settings/settings_store.h"
#include "core/win/system_facts.h"
#include "core/zd/zd_text.h"
#include "support/environment.h"

namespace {

const QString kLanguageKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Language");

// Version 4.10 on the Windows 9x platform. Put in place by a CSystemFactsScope, it sends the
// language functions down their path for systems before XP.
CSystemFacts Windows98() {
  CSystemFacts facts;
  facts.platformId = VER_PLATFORM_WIN32_WINDOWS;
  facts.majorVersion = 4;
  facts.minorVersion = 10;
  facts.buildNumber = 2222;
  return facts;
}

// Language settings over stores of the test's own; the settings object is loaded again from the
// binary's own stores afterwards.
class LanguageSettings : public ::testing::Test {
 protected:
  // The order matters: the state is reset while the test's stores are still in place, then the
  // stores go, and the last Reload reads what is there without them. Left to the members' own
  // destructors, both steps would come after this body and the shared object would keep the test's
  // values.
  ~LanguageSettings() override {
    m_reset.reset();
    m_settings.reset();
    GetLanguageSettings().Reload();
  }
  static void Store(const QString& name, int value) { SetSettingInt(1, kLanguageKey, name, value); }

  // Declared first so that the stores are already isolated when m_reset runs its first reset.
  std::optional<CIsolatedSettings> m_settings{std::in_place};
  std::optional<lang_test::CLanguageStateReset> m_reset{std::in_place};
};

TEST_F(LanguageSettings, Reload) {
  struct Case {
    int languageId;  // 0: none stored
    const char* userLocale;
    LANGID language;
    const char* code;
    bool rightToLeft;
    bool eastAsian;
    LANGID recognition;
  };
  // Locale and stored id both end at a supported language: de_AT is 3079 and becomes 1031, and a
  // stored 3076 reads back as 2052. The locale does not count once an id is stored, as the row
  // with 2057 shows.
  const Case cases[] = {
      {0, "de_AT.UTF-8", 1031, "de_DE", false, false, 1031},
      {0, "C", 4105, "en_CA", false, false, 4105},
      {0, "fr_CA.UTF-8", 1036, "fr_FR", false, false, 1036},
      {2057, "de_DE.UTF-8", 2057, "en_GB", false, false, 4105},
      {1046, "C", 1046, "pt_BR", false, false, 2070},
      {3076, "C", 2052, "zh_CN", false, true, 2052},
      {1037, "C", 1037, "he_IL", true, false, 4105},
      {1053, "C", 1053, "sv_SE", false, false, 1031},
  };
  CKAVRALanguageSettingsCache& settings = GetLanguageSettings();
  for (const Case& c : cases) {
    lang_test::CUserLocale locale(c.userLocale);
    // The store outlasts a pass, so a row without an id has to delete the value or it could see
    // one left by an earlier row.
    if (c.languageId)
      Store(QStringLiteral("LanguageID"), c.languageId);
    else
      DeleteSetting(1, kLanguageKey, QStringLiteral("LanguageID"));
    settings.Reload();
    EXPECT_EQ(settings.GetLanguageId(), c.language) << c.languageId;
    EXPECT_EQ(settings.GetLanguageCode(), QString::fromLatin1(c.code)) << c.languageId;
    EXPECT_EQ(settings.IsRightToLeft(), c.rightToLeft) << c.languageId;
    EXPECT_EQ(settings.IsEastAsian(), c.eastAsian) << c.languageId;
    EXPECT_EQ(settings.GetRecognitionLanguageId(), c.recognition) << c.languageId;
    EXPECT_TRUE(settings.GetUseBoardLanguage());
  }
  // The loop leaves 1053 stored, whose fallback is 1031, so reading 1036 shows that a stored
  // recognition id goes before the derived one.
  Store(QStringLiteral("RecognitionLanguageID"), 1036);
  Store(QStringLiteral("UseBoardLanguageAsRecoLanguage"), 0);
  settings.Reload();
  EXPECT_EQ(settings.GetRecognitionLanguageId(), 1036);
  EXPECT_FALSE(settings.GetUseBoardLanguage());
}

TEST_F(LanguageSettings, SettingsAreWrittenAndTheFlagsWaitForReload) {
  CKAVRALanguageSettingsCache& settings = GetLanguageSettings();
  Store(QStringLiteral("LanguageID"), 1037);
  settings.Reload();
  ASSERT_TRUE(settings.IsRightToLeft());

  settings.SetLanguageId(1036, false);
  EXPECT_EQ(settings.GetLanguageId(), 1036);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 0), 1036);
  EXPECT_TRUE(settings.IsRightToLeft());
  settings.Reload();
  EXPECT_FALSE(settings.IsRightToLeft());

  settings.SetRecognitionLanguageId(2070, false);
  settings.SetUseBoardLanguage(false);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("RecognitionLanguageID"), 0), 2070);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("UseBoardLanguageAsRecoLanguage"), 1), 0);

  // The 1 put in beforehand must be gone: the list is replaced, not extended, and the result is
  // its new length.
  QList<LANGID> languages{1};
  EXPECT_EQ(settings.GetLanguageIdList(languages), 12);
  EXPECT_EQ(languages, (QList<LANGID>{1028, 1031, 1036, 1040, 1041, 1042, 1043, 2052, 2057, 2070, 3082, 4105}));
}

TEST_F(LanguageSettings, SettingsFollowTheIniRedirection) {
  const std::string ini = testing_support::MakeTempFolder("ini") + "/board.ini";
  WriteRegistryString(HKEY_CURRENT_USER, kMakerRegistryRoot, QStringLiteral("Board_INI_Settings_File"),
                      QString::fromStdString(ini));
  GetLanguageSettings().SetLanguageId(1031, false);
  // The whole file is compared: the section joins root and key, and lines end in CR LF. The text
  // written next has bare LF ends, which must be read as well.
  EXPECT_EQ(testing_support::ReadFile(ini),
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language]\r\nLanguageID=1031\r\n");
  testing_support::WriteFile(ini, "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language]\nLanguageID=1041\n");
  GetLanguageSettings().Reload();
  EXPECT_EQ(GetLanguageSettings().GetLanguageId(), 1041);
  EXPECT_TRUE(GetLanguageSettings().IsEastAsian());
}

TEST_F(LanguageSettings, CurrentLanguage) {
  // With no language set, GetGUILang still returns an object: id 0, left to right, yet East Asian.
  // The flags below then pass through unchanged.
  IGUILang* generic = GetGUILang();
  EXPECT_EQ(generic->GetLanguageId(), 0);
  EXPECT_TRUE(generic->IsEastAsian());
  EXPECT_FALSE(generic->IsRightToLeft());
  EXPECT_EQ(generic->GetLanguageCode(), QStringLiteral("en_CA"));
  EXPECT_EQ(AdjustMessageBoxFlagsForLanguage(0x30), 0x30u);
  EXPECT_EQ(AdjustExStyleForLanguage(0x200), 0x200u);

  Store(QStringLiteral("LanguageID"), 1037);
  GetLanguageSettings().Reload();
  // The pointer itself is kept, not a copy, so an object passed here must outlive its time as the
  // current language.
  SetGUILang(&GetLanguageSettings());
  EXPECT_EQ(GetGUILang(), &GetLanguageSettings());
  EXPECT_TRUE(IsGUILangRightToLeft());
  // Right to left adds bits and keeps those passed in: 0x30 | 0x180000 is 0x180030, and 0x200 |
  // 0x400000 is 0x400200.
  EXPECT_EQ(AdjustMessageBoxFlagsForLanguage(0x30), 0x180030u);
  EXPECT_EQ(AdjustExStyleForLanguage(0x200), 0x400200u);
  EXPECT_TRUE(IsZDRightToLeft()) << "text layout follows the language";
  SetGUILang(nullptr);
  EXPECT_FALSE(IsGUILangRightToLeft());
  EXPECT_FALSE(IsZDRightToLeft());
}

TEST(LanguageIds, CodesAndDirections) {
  struct Case {
    LANGID id;
    const char* code;
    const char* withCountry;
    bool rightToLeft;
    bool eastAsian;
  };
  // 13 is a primary language without a sublanguage and still gets a country. 0x0436 is unknown
  // here, so its code is empty and the combined form is just the underscore.
  const Case cases[] = {
      {13, "he", "he_IL", true, false},       {1025, "ar", "ar_SA", true, false},
      {1028, "zh", "zh_TW", false, true},     {2052, "zh", "zh_CN", false, true},
      {1041, "ja", "ja_JP", false, true},     {1042, "ko", "ko_KR", false, true},
      {1044, "nb", "nb_NO", false, false},    {1084, "gd", "gd_GB", false, false},
      {1106, "cy", "cy_GB", false, false},    {1110, "gl", "gl_ES", false, false},
      {2108, "ga", "ga_IE", false, false},    {1036, "fr", "fr_FR", false, false},
      {3079, "de", "de_AT", false, false},    {1065, "fa", "fa_IR", true, false},
      {1037, "he", "he_IL", true, false},     {0x0436, "", "_", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetLanguageCode(c.id), QString::fromLatin1(c.code)) << c.id;
    EXPECT_EQ(GetLanguageCodeWithCountry(c.id), QString::fromLatin1(c.withCountry)) << c.id;
    EXPECT_EQ(IsRightToLeftLanguage(c.id), c.rightToLeft) << c.id;
    EXPECT_EQ(IsEastAsianLanguage(c.id), c.eastAsian) << c.id;
  }
  // Before Windows XP the direction comes from the primary language alone.
  CSystemFactsScope windows98(Windows98());
  // The primary language is the low ten bits: 0x0C01 & 0x3FF is 1, the same as for 1025 (0x0401).
  EXPECT_TRUE(IsRightToLeftLanguage(0x0C01));  // Arabic (Egypt), unknown to the locale table
  EXPECT_TRUE(IsRightToLeftLanguage(1065));
  EXPECT_FALSE(IsRightToLeftLanguage(1036));
}

TEST(LanguageIds, Mappings) {
  // Regional variants fold into one supported id, such as 2060 into 1036, but some stay apart, as
  // 1046 does from 2070. An id without a mapping comes back unchanged, as 0x0436 does.
  const std::pair<LANGID, LANGID> supported[] = {
      {3079, 1031}, {2057, 2057}, {1033, 4105}, {4105, 4105}, {3076, 2052}, {1028, 1028}, {1046, 1046},
      {2070, 2070}, {1034, 3082}, {2060, 1036}, {2067, 1043}, {2068, 1044}, {5121, 1025}, {1106, 1106},
      {1037, 1037}, {0x0436, 0x0436}};
  for (const auto& [from, to] : supported) EXPECT_EQ(MapToSupportedLanguage(from), to) << from;
  const std::pair<LANGID, LANGID> recognition[] = {
      {1028, 1028}, {4105, 4105}, {3082, 3082}, {1027, 3082}, {1069, 3082}, {1110, 3082}, {1030, 1031},
      {1035, 1031}, {1044, 1031}, {1053, 1031}, {1046, 2070}, {2057, 4105}, {1049, 4105}};
  for (const auto& [from, to] : recognition) EXPECT_EQ(MapLanguageFallback(from), to) << from;

  // The text must be hex digits from end to end, in either case. One other character, even a
  // leading blank, makes the whole result 0.
  EXPECT_EQ(ParseHexLanguageId(QStringLiteral("040c")), 0x040C);
  EXPECT_EQ(ParseHexLanguageId(QStringLiteral("0C0A")), 0x0C0A);
  EXPECT_EQ(ParseHexLanguageId(QStringLiteral("40g")), 0);
  EXPECT_EQ(ParseHexLanguageId(QStringLiteral(" 40c")), 0);
  EXPECT_EQ(ParseHexLanguageId(QString()), 0);

  lang_test::CUserLocale austria("de_AT.UTF-8@euro");
  EXPECT_EQ(GetUserDefaultLanguageId(), 3079);
  // This saves the value set by austria. Locals are destroyed in reverse order, so the original
  // locale is still the one put back at the end.
  lang_test::CUserLocale unknown("xx_YY");
  EXPECT_EQ(GetUserDefaultLanguageId(), 1033);
}

// An installation whose program folder holds "Languages/languages.xml".
class InstalledLanguages : public LanguageSettings {
 protected:
  // Runs after the base fixture's members are built, because their reset clears the program
  // folder. Of the listed languages only fr gets a file of its own, which is what makes it
  // available.
  void SetUp() override {
    SetProgramFolder(QString::fromStdString(m_install));
    testing_support::WriteFile(m_install + "/Languages/languages.xml", kList);
    testing_support::WriteFile(m_install + "/Languages/fr.xml", "<strings/>");
  }

  // The entries cover an id of three digits, an element not called "language" that still counts,
  // an id of 0 that is dropped, and an id with the 0x prefix. The literal is split after \xa7
  // because the "a" that follows is a hex digit and would be taken into the escape.
  static constexpr const char* kList =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<languages>\n"
      "  <language ID=\"40c\" Code=\"fr\" NativeName=\"Fran\xc3\xa7" "ais\" EnglishName=\"French\"/>\n"
      "  <other ID=\"0436\" Code=\"af\" NativeName=\"Afrikaans\" EnglishName=\"Afrikaans (SA)\"/>\n"
      "  <language ID=\"0\" Code=\"xx\"/>\n"
      "  <language ID=\"0x407\" Code=\"de\"/>\n"
      "</languages>\n";
  std::string m_install = testing_support::MakeTempFolder("install");
};

TEST_F(InstalledLanguages, DisplayNames) {
  // The small f shows that the system's name goes before the installed one, which has a capital.
  EXPECT_EQ(GetLanguageDisplayName(1036), QStringLiteral("fran\u00e7ais"));
  EXPECT_EQ(GetLanguageDisplayName(1033), QStringLiteral("English (United States)"));
  EXPECT_EQ(GetLanguageDisplayName(2070), QStringLiteral("Portugu\u00eas (Portugal)"));
  // Unknown to the system: the installed name.
  EXPECT_EQ(GetLanguageDisplayName(0x0436), QStringLiteral("Afrikaans"));
  EXPECT_EQ(GetInstalledLanguageName(0x0436, QStringLiteral("EnglishName")), QStringLiteral("Afrikaans (SA)"));
  EXPECT_EQ(GetInstalledLanguageName(0x0407, QStringLiteral("Code")), QStringLiteral("de"));
  EXPECT_EQ(GetInstalledLanguageName(0x0413, QStringLiteral("Code")), QString());
  {
    CSystemFactsScope windows98(Windows98());
    // On this path the names are English, and 0x0436 takes the list's EnglishName instead of its
    // NativeName.
    EXPECT_EQ(GetLanguageDisplayName(1036), QStringLiteral("French "));
    EXPECT_EQ(GetLanguageDisplayName(1044), QStringLiteral("Norwegian (Bokm\u00e5l)"));
    EXPECT_EQ(GetLanguageDisplayName(0x0436), QStringLiteral("Afrikaans (SA)"));
  }
  // With a right-to-left UI language a left-to-right mark follows the name.
  Store(QStringLiteral("LanguageID"), 1037);
  // SetGUILang is not called in this test, so the mark depends on the settings object and not on
  // the current UI language.
  GetLanguageSettings().Reload();
  EXPECT_EQ(GetLanguageDisplayName(1036), QStringLiteral("fran\u00e7ais\u200e"));
}

TEST_F(InstalledLanguages, TheListIsReadFromTheInstallationOnly) {
  // A list in the current folder is never read.
  const std::string elsewhere = testing_support::MakeTempFolder("cwd");
  testing_support::WriteFile(elsewhere + "/languages.xml",
                             "<l><language ID=\"0413\" NativeName=\"Nederlands (cwd)\"/></l>");
  QFile::remove(QString::fromStdString(m_install + "/Languages/languages.xml"));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(elsewhere)));
  const QString name = GetInstalledLanguageName(0x0413, QStringLiteral("NativeName"));
  QDir::setCurrent(previous);
  // Without any list the id comes back as four hex digits; a list that lacks the id gives an empty
  // name instead, as the last check shows.
  EXPECT_EQ(name, QStringLiteral("0413"));

  // The board software's list is the second choice.
  const std::string board = testing_support::MakeTempFolder("board");
  testing_support::WriteFile(board + "/Languages/languages.xml",
                             "<l><language ID=\"413\" NativeName=\"Nederlands\"/></l>");
  // The next lookup finds this list although the one before found none, so a miss must not be
  // remembered.
  SetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information"),
                   QStringLiteral("Board Directory"), QString::fromStdString(board));
  EXPECT_EQ(GetInstalledLanguageName(0x0413, QStringLiteral("NativeName")), QStringLiteral("Nederlands"));
  EXPECT_EQ(GetInstalledLanguageName(0x0C0A, QStringLiteral("NativeName")), QString());
}

TEST_F(InstalledLanguages, AvailableLanguages) {
  QList<CInstalledLanguage> languages;
  // Entries keep the order of the file, and the one with id 0 is left out, so four elements give
  // three languages.
  LoadInstalledLanguages(QString::fromStdString(m_install), languages);
  ASSERT_EQ(languages.size(), 3);
  EXPECT_EQ(languages[0].id, 0x040C);
  EXPECT_EQ(languages[0].code, QStringLiteral("fr"));
  EXPECT_TRUE(languages[0].available);
  EXPECT_EQ(languages[0].displayName, QStringLiteral("fran\u00e7ais"));
  EXPECT_EQ(languages[1].id, 0x0436);
  EXPECT_FALSE(languages[1].available);
  EXPECT_EQ(languages[2].id, 0x0407);  // "0x407" reads as "%x" reads it

  // Starts with an entry to show that old contents are dropped. The result is the number of
  // available languages, or -1 for a null list.
  QList<CInstalledLanguage> available{CInstalledLanguage{}};
  EXPECT_EQ(GetAvailableLanguages(QString::fromStdString(m_install), &available), 1);
  ASSERT_EQ(available.size(), 1);
  EXPECT_EQ(available[0].code, QStringLiteral("fr"));
  EXPECT_EQ(GetAvailableLanguages(QString::fromStdString(m_install), nullptr), -1);

  // A list that does not parse adds nothing.
  testing_support::WriteFile(m_install + "/Languages/languages.xml", "<languages><language ID=\"40c\"");
  // The three entries of the first load have to go, or the check could not tell that nothing was
  // added.
  languages.clear();
  LoadInstalledLanguages(QString::fromStdString(m_install), languages);
  EXPECT_TRUE(languages.isEmpty());
}

}  // namespace
