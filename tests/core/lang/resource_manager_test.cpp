/*
 * Checks the translator that reads UTF-16 ".strings" tables, from the tokenizer up to the
 * process-wide instance. The tokenizer cuts a file into tokens, which the translator takes in turn
 * as key and translation; a text without an entry comes back unchanged. The Translator fixture
 * writes a table to a temporary folder and loads it into an object of its own, so those tests
 * leave the shared instance alone. The last test drives that instance through SetResourceLanguage,
 * GetResourceManager and ReleaseResourceManager.
 */
#include <gtest/gtest.h>

#include "core/lang/lang_test_support.h"
#include "core/lang/language_ids.h"
#include "core/lang/resource_manager.h"
#include "core/lang/strings_file.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

using lang_test::Bom;
using lang_test::WriteTable;

// A translator over one French table file of the given bytes.
class Translator : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE leaves this helper but not the test that called it, so the checks after
  // it still run.
  void Use(std::u16string_view text, Bom bom = Bom::kLittleEndian) {
    WriteTable(m_folder, "fr", text, bom);
    ASSERT_TRUE(m_translator.Load(1036, QString::fromStdString(m_folder), QStringLiteral("Pagora")));
  }
  // Takes the bytes as they are, so a file can have an odd length. The result of Load is not
  // checked.
  void UseBytes(const std::string& bytes) {
    testing_support::WriteFile(m_folder + "/fr/Pagora.strings", bytes);
    m_translator.Load(1036, QString::fromStdString(m_folder), QStringLiteral("Pagora"));
  }
  QString T(const char* english) { return m_translator.Translate(english); }

  std::string m_folder = testing_support::MakeTempFolder("tables");
  CResourceManagerWin32 m_translator;
};

TEST_F(Translator, LooksUpTheWholeTextWithCase) {
  Use(u"\"Open\" = \"Ouvrir\";\r\n\"Save As...\" = \"Enregistrer sous...\";\r\n");
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir"));
  EXPECT_EQ(T("Save As..."), QStringLiteral("Enregistrer sous..."));
  EXPECT_EQ(T("open"), QStringLiteral("open"));
  EXPECT_EQ(T("Close"), QStringLiteral("Close"));
  EXPECT_EQ(m_translator.ReverseTranslate(QStringLiteral("Ouvrir")), QStringLiteral("Open"));
  EXPECT_EQ(m_translator.ReverseTranslate(QStringLiteral("Fermer")), QStringLiteral("Fermer"));
  EXPECT_EQ(m_translator.GetLanguageId(), 1036);
}

TEST_F(Translator, ByteOrders) {
  const std::u16string table = u"Open=Ouvrir;\n\"Caf\u00e9\" = \"\u30ab\u30d5\u30a7\";\n";
  // The first unit is skipped only when it is the byte-order mark.
  for (Bom bom : {Bom::kLittleEndian, Bom::kBigEndian, Bom::kNone}) {
    // Without a mark the file starts with the O itself; skipping the first unit regardless would
    // leave the key "pen".
    Use(table, bom);
    EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir")) << static_cast<int>(bom);
    EXPECT_EQ(m_translator.TranslateString(QStringLiteral("Caf\u00e9")), QStringLiteral("\u30ab\u30d5\u30a7"));
  }
  // An odd last byte is ignored.
  UseBytes(lang_test::Utf16Bytes(u"A=B;") + "\x41");
  EXPECT_EQ(T("A"), QStringLiteral("B"));
}

TEST_F(Translator, Escapes) {
  Use(u"\"Line\\nbreak\" = \"caf\\u00e9 \\u00C9t\\u00e9x \\q \\\" \\\\ \\t\\r\";\n"
      u"\"slash\\\\\" = back\\slash;\n");
  EXPECT_EQ(m_translator.TranslateString(QStringLiteral("Line\nbreak")),
            QStringLiteral("caf\u00e9 \u00c9t\u00e9x q \" \\ \t\r"));
  // Outside quotes the backslash is an ordinary character.
  EXPECT_EQ(m_translator.TranslateString(QStringLiteral("slash\\")), QStringLiteral("back\\slash"));
}

TEST_F(Translator, CommentsAndSeparators) {
  Use(u"/* Pagora, French */\n"
      u"\"A\" = \"B\"; // the first pair\n"
      u"\"C\"\t\"D\"\n"                    // a blank separates as well as "=" and ";"
      u"\"E\" = \"F\"/* glued */\"G\";\n"  // a comment does not end a token
      u"\"H\" = \"http://x/*y*/\";\n"      // no comment inside quotes
      u"ab\"c d\"e = f;;;  \n"             // quoted and unquoted pieces make one token
      u"\"Z\" = last");                    // the last translation runs to the end
  EXPECT_EQ(T("A"), QStringLiteral("B"));
  EXPECT_EQ(T("C"), QStringLiteral("D"));
  EXPECT_EQ(T("E"), QStringLiteral("FG"));
  EXPECT_EQ(T("H"), QStringLiteral("http://x/*y*/"));
  // The run of semicolons before this key's successor forms no empty tokens, so Z still starts a
  // new pair.
  EXPECT_EQ(T("abc de"), QStringLiteral("f"));
  EXPECT_EQ(T("Z"), QStringLiteral("last"));
}

TEST_F(Translator, EmptyQuotesFormNoToken) {
  // Tokens pair up by position alone. With the empty quotes skipped, the file reads A, B, C, D, E:
  // A gets B, C gets D, and E is left over.
  Use(u"\"A\" = \"\";\n\"B\" = \"C\";\n\"D\" = \"E\";\n");
  EXPECT_EQ(T("A"), QStringLiteral("B"));
  EXPECT_EQ(T("C"), QStringLiteral("D"));
  // E is a last key without a translation.
  EXPECT_EQ(T("E"), QStringLiteral("E"));
  EXPECT_EQ(m_translator.ReverseTranslate(QStringLiteral("B")), QStringLiteral("A"));
}

TEST_F(Translator, TokensHoldAtMost1023Characters) {
  // The 477 characters past the limit are read and dropped up to the closing quote. If they became
  // a token of their own, "long" and the pair after it would shift.
  const std::u16string longKey(1500, u'k');
  Use(u"\"" + longKey + u"\" = \"long\";\n\"next\" = \"suivant\";\n");
  EXPECT_EQ(m_translator.TranslateString(QString(1023, u'k')), QStringLiteral("long"));
  EXPECT_EQ(T("next"), QStringLiteral("suivant"));
}

TEST_F(Translator, CountryTableOverridesTheLanguageTable) {
  WriteTable(m_folder, "fr", u"\"Open\" = \"Ouvrir\";\n\"Save\" = \"Enregistrer\";\n");
  WriteTable(m_folder, "fr_FR", u"\"Open\" = \"Ouvrir (France)\";\n\"Close\" = \"Fermer\";\n");
  // The language folder is read first and the country folder over it, key by key: Open is
  // replaced, Save stays from "fr", and Close is added.
  EXPECT_TRUE(m_translator.Load(1036, QString::fromStdString(m_folder), QStringLiteral("Pagora")));
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir (France)"));
  EXPECT_EQ(T("Save"), QStringLiteral("Enregistrer"));
  EXPECT_EQ(T("Close"), QStringLiteral("Fermer"));

  // A language whose folders do not exist translates nothing.
  CResourceManagerWin32 german;
  EXPECT_FALSE(german.Load(1031, QString::fromStdString(m_folder), QStringLiteral("Pagora")));
  EXPECT_EQ(german.Translate("Open"), QStringLiteral("Open"));
  // Only the country folder is enough.
  WriteTable(m_folder, "de_DE", u"Open=\u00d6ffnen;");
  EXPECT_TRUE(german.Load(1031, QString::fromStdString(m_folder), QStringLiteral("Pagora")));
  EXPECT_EQ(german.Translate("Open"), QStringLiteral("\u00d6ffnen"));
}

TEST_F(Translator, MissingOrEmptyFilesLeaveTheTables) {
  Use(u"Open=Ouvrir;");
  const QString folder = QString::fromStdString(m_folder + "/fr");
  // Append is off here, yet a failed read must keep the old tables, so they may be cleared only
  // once the file has contents.
  EXPECT_EQ(m_translator.LoadStringsFile(folder, QStringLiteral("Missing"), false), E_INVALIDARG);
  testing_support::WriteFile(m_folder + "/fr/Empty.strings", "");
  EXPECT_EQ(m_translator.LoadStringsFile(folder, QStringLiteral("Empty"), false), E_INVALIDARG);
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir"));
  // A file read without append replaces the tables.
  testing_support::WriteFile(m_folder + "/fr/Other.strings", lang_test::Utf16Bytes(u"Close=Fermer;"));
  EXPECT_EQ(m_translator.LoadStringsFile(folder, QStringLiteral("Other"), false), S_OK);
  EXPECT_EQ(T("Open"), QStringLiteral("Open"));
  EXPECT_EQ(T("Close"), QStringLiteral("Fermer"));
}

TEST_F(Translator, Hotkeys) {
  CResourceManagerWin32 untranslated;
  // No table is loaded, but the built-in hotkey list still applies.
  untranslated.Load(1036, QString(), QString());
  EXPECT_EQ(untranslated.Translate("Open"), QStringLiteral("Open"));
  QString text = QStringLiteral("Save As\tCtrl+Shift+S");
  // The part before the tab is what gets matched; the shortcut after it is kept. The result tells
  // whether an entry was found.
  EXPECT_TRUE(untranslated.ApplyHotkeyText(text));
  EXPECT_EQ(text, QStringLiteral("Save &As\tCtrl+Shift+S"));
  text = QStringLiteral("Exit");
  EXPECT_TRUE(untranslated.ApplyHotkeyText(text));
  EXPECT_EQ(text, QStringLiteral("E&xit"));
  text = QStringLiteral("Print");
  EXPECT_FALSE(untranslated.ApplyHotkeyText(text));

  // A table's own list replaces the built-in one; items without "=" are ignored.
  Use(u"\"@@HOTKEYS\" = \"Ouvrir=&Ouvrir,Bad,Imprimer=Im&primer=x\";\n");
  // Commas separate the items, and each is split at its first "=", so the replacement here is
  // "Im&primer=x" with the second one in it.
  text = QStringLiteral("Imprimer\tCtrl+P");
  EXPECT_TRUE(m_translator.ApplyHotkeyText(text));
  EXPECT_EQ(text, QStringLiteral("Im&primer=x\tCtrl+P"));
  text = QStringLiteral("Save As");
  EXPECT_FALSE(m_translator.ApplyHotkeyText(text));
  text = QStringLiteral("Bad");
  EXPECT_FALSE(m_translator.ApplyHotkeyText(text));
}

TEST_F(Translator, KeyNamesAndMenuTexts) {
  Use(u"Ctrl=Strg; Shift=Umschalt; File=\u30d5\u30a1\u30a4\u30eb; Save=\u4fdd\u5b58; Zoom=\u30ba\u30fc\u30e0;");
  // Ctrl and Shift are translated within the combination, and Del has no entry and stays. A lone
  // Shift is left as it is, although the table has a word for it.
  EXPECT_EQ(m_translator.TranslateKeyNames(QStringLiteral("Ctrl+Shift+Del")), QStringLiteral("Strg+Umschalt+Del"));
  EXPECT_EQ(m_translator.TranslateKeyNames(QStringLiteral("Shift")), QStringLiteral("Shift"));

  const QString file = QStringLiteral("\u30d5\u30a1\u30a4\u30eb");
  EXPECT_EQ(m_translator.TranslateMenuText({QStringLiteral("&File")}), file + QStringLiteral(" (&F)"));
  // Without an ampersand the first letter is used, as a capital. The empty second part ends the
  // list, so the third is not shown.
  EXPECT_EQ(m_translator.TranslateMenuText({QStringLiteral("file"), QString(), QStringLiteral("ignored")}),
            QStringLiteral("file (&F)"));
  EXPECT_EQ(m_translator.TranslateMenuText({QStringLiteral("&Save"), QStringLiteral("Ctrl+S")}),
            QStringLiteral("\u4fdd\u5b58 (&S)\tCtrl+S"));
  // The last of three parts is the shortcut and goes behind a tab; the middle one joins the text.
  // The hotkey is the letter after the ampersand, here o, not the first one. Four parts give just
  // the translated text, as the next check shows.
  EXPECT_EQ(m_translator.TranslateMenuText({QStringLiteral("Z&oom"), QStringLiteral("100%"), QStringLiteral("Ctrl+1")}),
            QStringLiteral("\u30ba\u30fc\u30e0 100% (&O)\tCtrl+1"));
  EXPECT_EQ(m_translator.TranslateMenuText(
                {QStringLiteral("&File"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
            file);
}

TEST_F(Translator, PseudoLanguage) {
  Use(u"Save=Enregistrer;");
  m_translator.Load(kPseudoLanguage, QString::fromStdString(m_folder), QStringLiteral("Pagora"));
  // The French table in the same folder is not used: the English text itself is wrapped. The
  // built-in hotkeys are off too, though "Save As" has one in French.
  EXPECT_EQ(T("Save"), QStringLiteral("BorkSave BorkBork"));
  QString text = QStringLiteral("Save As");
  EXPECT_FALSE(m_translator.ApplyHotkeyText(text));
}

TEST_F(Translator, ProductWords) {
  EXPECT_TRUE(m_translator.IsOnlyProductWords(QString()));
  // Several blanks in a row are accepted, but one other word, or a different case, makes the
  // result false.
  EXPECT_TRUE(m_translator.IsOnlyProductWords(QStringLiteral("Pagora  Kinto Polltra")));
  EXPECT_FALSE(m_translator.IsOnlyProductWords(QStringLiteral("Pagora Notes")));
  EXPECT_FALSE(m_translator.IsOnlyProductWords(QStringLiteral("pagora")));
}

TEST(StringsFile, TokensAndLines) {
  const std::u16string text = u"  \"a b\"=c\\d;";
  char16_t token[8];
  // The result is where the next call starts, one past the delimiter: the closing quote is at 6
  // and "=" at 7, so 8. At the end of the text it is -1 and the token is emptied.
  int next = TokenizeStringsFile(text.data(), 0, static_cast<int>(text.size()), token, 8, kStringsFileDelimiters,
                                 kStringsFileDelimiterCount);
  EXPECT_EQ(std::u16string(token), u"a b");
  EXPECT_EQ(next, 8);
  next = TokenizeStringsFile(text.data(), next, static_cast<int>(text.size()), token, 8, kStringsFileDelimiters,
                             kStringsFileDelimiterCount);
  EXPECT_EQ(std::u16string(token), u"c\\d");
  EXPECT_EQ(next, static_cast<int>(text.size()));
  EXPECT_EQ(TokenizeStringsFile(text.data(), next, static_cast<int>(text.size()), token, 8, kStringsFileDelimiters,
                                kStringsFileDelimiterCount),
            -1);
  EXPECT_EQ(token[0], u'\0');
  // \u consumes four characters even when they are no digits, and stops at the end.
  const std::u16string escape = u"u4x1zrest";
  char16_t unit = 0;
  // The four characters after u are 4, x, 1 and z; the digits among them give 0x41, and the count
  // of 5 includes the u.
  EXPECT_EQ(DecodeStringsEscape(escape.data(), escape.data() + escape.size(), &unit), 5);
  EXPECT_EQ(unit, u'\x41');
  // Here the text ends after "u4". The count is still 5, so it can reach past the end.
  EXPECT_EQ(DecodeStringsEscape(escape.data(), escape.data() + 2, &unit), 5);
  EXPECT_EQ(unit, u'\x4');
  EXPECT_EQ(HexDigitValue(u'F'), 15);
  EXPECT_EQ(HexDigitValue(u'g'), -1);

  const std::u16string lines = u"ab\r\ncd\nrest";
  char16_t line[8];
  next = ReadStringsLine(lines.data(), 0, static_cast<int>(lines.size()), line, 8);
  EXPECT_EQ(std::u16string(line), u"ab");
  next = ReadStringsLine(lines.data(), next, static_cast<int>(lines.size()), line, 8);
  EXPECT_EQ(std::u16string(line), u"cd");
  // The last line has no line break and comes with -1, so a caller has to use the line before it
  // stops on the result.
  EXPECT_EQ(ReadStringsLine(lines.data(), next, static_cast<int>(lines.size()), line, 8), -1);
  EXPECT_EQ(std::u16string(line), u"rest");
}

TEST(ResourceManager, ProcessWideInstance) {
  // Clears what earlier tests left before the first check, and clears again at the end of the
  // test.
  lang_test::CLanguageStateReset reset;
  // Before a language is set every text stays as it is.
  EXPECT_EQ(GetResourceManager()->Translate("Open"), QStringLiteral("Open"));

  const std::string first = testing_support::MakeTempFolder("tables");
  const std::string second = testing_support::MakeTempFolder("tables");
  WriteTable(first, "fr", u"Open=Ouvrir;");
  WriteTable(second, "fr", u"Open=\"Ouvrir (2)\";");
  WriteTable(second, "de", u"Open=\u00d6ffnen;");
  SetResourceLanguage(1036, QString::fromStdString(first), QStringLiteral("Pagora"));
  IKavraResourceManager* translator = GetResourceManager();
  EXPECT_EQ(translator->Translate("Open"), QStringLiteral("Ouvrir"));
  EXPECT_EQ(translator->GetLanguageId(), 1036);

  // The same language again keeps the tables, whatever the folder.
  SetResourceLanguage(1036, QString::fromStdString(second), QStringLiteral("Pagora"));
  EXPECT_EQ(GetResourceManager(), translator);
  EXPECT_EQ(GetResourceManager()->Translate("Open"), QStringLiteral("Ouvrir"));

  SetResourceLanguage(1031, QString::fromStdString(second), QStringLiteral("Pagora"));
  EXPECT_EQ(GetResourceManager()->Translate("Open"), QStringLiteral("\u00d6ffnen"));
  EXPECT_FALSE(IsResourceLanguageEastAsian());
  // The folder has no Japanese table, so the answer comes from the language id and not from loaded
  // texts.
  SetResourceLanguage(1041, QString::fromStdString(second), QStringLiteral("Pagora"));
  EXPECT_TRUE(IsResourceLanguageEastAsian());

  // Released, it is made again with the current settings.
  SetResourceLanguage(1036, QString::fromStdString(second), QStringLiteral("Pagora"));
  // Language and folder outlive the release: the next GetResourceManager builds the tables from
  // the second folder without another SetResourceLanguage.
  ReleaseResourceManager();
  EXPECT_EQ(GetResourceManager()->Translate("Open"), QStringLiteral("Ouvrir (2)"));
}

}  // namespace
