/*
 * Exercises the settings store in its two forms: values kept in the registry, and the maker's keys
 * redirected to an INI file. The fixture gives each of its tests fresh user and machine stores, so
 * nothing carries over between them. A test for the INI form calls UseIniFile before its first
 * store call, because that call decides on the redirection and the decision then holds until
 * ResetIniSettingsDecision. Results are also checked from behind the store, by raw registry reads
 * or by the text of the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "core/settings/settings_store.h"
#include "core/win/system_facts.h"
#include "platform/win/errors.h"
#include "core/settings/isolated_settings.h"
#include "support/environment.h"

namespace {

// Lies below kMakerRoot, so its values move to the INI file once a test redirects the store.
const QString kLanguageKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Language");
// Holds the value that names the INI file. This key and the keys below it are the ones redirected,
// whatever their case.
const QString kMakerRoot = QStringLiteral("Software\\KAVRA Technologies Inc.");

class SettingsStore : public ::testing::Test {
 protected:
  // Points the store at an INI file of the test's own; the next call decides on it.
  QString UseIniFile() {
    const QString file = QString::fromStdString(m_settings.Folder() + "/board.ini");
    // Written by the raw registry call, since a store call here would settle the redirection
    // before the file is named. The file itself is not created yet; the first redirected write
    // does that.
    EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kMakerRoot, QStringLiteral("Board_INI_Settings_File"), file), 0u);
    return file;
  }
  // The expected texts spell out "\r\n", so a change of line ends fails just like a change of
  // content.
  static std::string IniText(const QString& file) { return testing_support::ReadFile(file.toStdString()); }

  // Destroyed with the fixture, so the environment and the redirection decision are put back even
  // when an ASSERT leaves the test early.
  CIsolatedSettings m_settings;
};

TEST_F(SettingsStore, KeysAreCleanedAndProvidersAddAComponent) {
  // Forward slashes become backslashes and the outer ones fall away, so this is kLanguageKey,
  // where the raw read below finds the text.
  EXPECT_EQ(SetSettingString(1, QStringLiteral("/Software/KAVRA Technologies Inc./Language/"), QStringLiteral("Name"),
                             QStringLiteral("Deutsch")),
            0u);
  // Starts at 99 so that the 0 expected below has to come from the call itself.
  DWORD error = 99;
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kLanguageKey, QStringLiteral("Name"), QString(), &error),
            QStringLiteral("Deutsch"));
  EXPECT_EQ(error, 0u);

  // The last argument is appended to the key: A\B with P is stored under A\B\P, as the raw read
  // shows.
  EXPECT_EQ(SetSettingInt(1, QStringLiteral("A\\B"), QStringLiteral("Value"), -5, QStringLiteral("P")), 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, QStringLiteral("A\\B\\P"), QStringLiteral("Value"), 0), -5);
  EXPECT_EQ(GetSettingInt(1, QStringLiteral("A/B"), QStringLiteral("Value"), 0, nullptr, QStringLiteral("P")), -5);
  // Without the extra component the key is A\B itself, which has no such value, so the default 3
  // comes back.
  EXPECT_EQ(GetSettingInt(1, QStringLiteral("A\\B"), QStringLiteral("Value"), 3), 3);
}

// Scope 0 is the machine and 1 the user. For other numbers a read gives its default, and writes
// and deletions return ERROR_INVALID_PARAMETER.
TEST_F(SettingsStore, ScopesOtherThanMachineAndUserTouchNothing) {
  DWORD error = 0;
  EXPECT_EQ(GetSettingInt(2, kLanguageKey, QStringLiteral("LanguageID"), 42, &error), 42);
  EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetSettingString(-1, kLanguageKey, QStringLiteral("Name"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(SetSettingInt(2, kLanguageKey, QStringLiteral("LanguageID"), 1031), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetSettingString(2, kLanguageKey, QStringLiteral("Name"), QStringLiteral("x")), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DeleteSetting(2, kLanguageKey, QStringLiteral("Name")), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DeleteSettingKey(2, kLanguageKey), ERROR_INVALID_PARAMETER);
  QStringList subkeys;
  // The user's store is still empty here, so none of the refused writes above ended up in it.
  EnumSettingSubkeys(1, QStringLiteral("Software"), subkeys);
  EXPECT_TRUE(subkeys.isEmpty());
  // The enumeration takes every scope but 0 for the user's.
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031);
  EnumSettingSubkeys(2, QStringLiteral("Software"), subkeys);
  EXPECT_EQ(subkeys, QStringList{QStringLiteral("KAVRA Technologies Inc.")});
}

TEST_F(SettingsStore, RegistryResultCodes) {
  DWORD error = 0;
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Name"), QStringLiteral("dflt"), &error),
            QStringLiteral("dflt"));
  // A missing key and a missing value give the same code, so a caller cannot tell them apart by
  // it.
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);  // no key
  // Creates the key with another value, so that the next read fails for want of the value and not
  // of the key.
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1036);
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Name"), QStringLiteral("dflt"), &error),
            QStringLiteral("dflt"));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);  // no value
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("Missing"), 7, &error), 7);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 7, &error), 1036);
  EXPECT_EQ(error, 0u);
  // The type is not checked, but data longer than four bytes does not make an integer.
  SetSettingString(1, kLanguageKey, QStringLiteral("Text"), QStringLiteral("1031"));
  // The text is not converted: the result is the default 7, not 1031.
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("Text"), 7, &error), 7);
  EXPECT_EQ(error, ERROR_MORE_DATA);
  SetSettingString(1, kLanguageKey, QStringLiteral("Empty"), QString());
  // A stored empty text is a value like others: the default is not used and the read succeeds.
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Empty"), QStringLiteral("dflt"), &error), QString());
  EXPECT_EQ(error, 0u);

  // Deleting a value that is not there succeeds; a key that cannot be opened does not.
  EXPECT_EQ(DeleteSetting(1, kLanguageKey, QStringLiteral("Missing")), 0u);
  EXPECT_EQ(DeleteSetting(1, kLanguageKey, QStringLiteral("LanguageID")), 0u);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 7), 7);
  EXPECT_EQ(DeleteSetting(1, QStringLiteral("Software\\Nowhere"), QStringLiteral("LanguageID")), ERROR_BADKEY);
  // A missing key gives ERROR_FILE_NOT_FOUND when the key itself is to be deleted, but
  // ERROR_BADKEY when a value in it is.
  EXPECT_EQ(DeleteSettingKey(1, QStringLiteral("Software\\Nowhere")), ERROR_FILE_NOT_FOUND);
  // Cleaning strips both slashes and leaves an empty key, which is refused.
  EXPECT_EQ(DeleteSettingKey(1, QStringLiteral("//")), ERROR_BADKEY);
}

TEST_F(SettingsStore, MachineSettingsAreReadOnlyToUsers) {
  const QString key = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer\\Install Information");
  EXPECT_EQ(SetSettingString(0, key, QStringLiteral("PagoraExePath"), QStringLiteral("/opt/pagora/Pagora")), 0u);
  // Has to follow the write above, because the machine store takes no writes from here on.
  m_settings.MakeMachineStoreReadOnly();
  EXPECT_EQ(GetSettingString(0, key, QStringLiteral("PagoraExePath"), QString()), QStringLiteral("/opt/pagora/Pagora"));
  EXPECT_EQ(SetSettingString(0, key, QStringLiteral("PagoraExePath"), QString()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetSettingInt(0, key, QStringLiteral("Count"), 1), ERROR_ACCESS_DENIED);
  // Deleting a value reports a key it cannot open as ERROR_BADKEY, as it does for a missing key;
  // the calls around it give ERROR_ACCESS_DENIED.
  EXPECT_EQ(DeleteSetting(0, key, QStringLiteral("PagoraExePath")), ERROR_BADKEY);
  EXPECT_EQ(DeleteSettingKey(0, key), ERROR_ACCESS_DENIED);
  // The refused calls must have left the first value as it was.
  EXPECT_EQ(GetSettingString(0, key, QStringLiteral("PagoraExePath"), QString()), QStringLiteral("/opt/pagora/Pagora"));
}

TEST_F(SettingsStore, KeyTreesAndSubkeys) {
  const QString root = QStringLiteral("Software\\Tree");
  // Values are written to the leaves only; the keys between, such as A and A\B, come into being
  // with them.
  for (const char* key : {"A\\B\\C", "A\\B\\D", "A\\E", "Z"})
    SetSettingInt(1, root + u'\\' + QLatin1String(key), QStringLiteral("Value"), 1);
  // An entry put in beforehand shows that the enumeration appends and does not clear the list.
  QStringList subkeys{QStringLiteral("kept")};
  EnumSettingSubkeys(1, root + QStringLiteral("\\A"), subkeys);
  // Only direct children are listed: B appears once although it holds C and D, which do not
  // appear.
  EXPECT_EQ(subkeys, (QStringList{QStringLiteral("kept"), QStringLiteral("B"), QStringLiteral("E")}));

  // Takes the whole tree below A with it, unlike the INI form, which removes a single section. Z,
  // a sibling of A, stays.
  EXPECT_EQ(DeleteSettingKey(1, QStringLiteral("/Software/Tree/A/")), 0u);
  subkeys.clear();
  EnumSettingSubkeys(1, root, subkeys);
  EXPECT_EQ(subkeys, QStringList{QStringLiteral("Z")});
  DWORD error = 0;
  GetSettingInt(1, root + QStringLiteral("\\A\\B\\C"), QStringLiteral("Value"), 0, &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

TEST_F(SettingsStore, IniFileHoldsTheMakersKeys) {
  const QString file = UseIniFile();
  EXPECT_EQ(SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031), 0u);
  // The section name is the scope, HKEY_CU for the user or HKEY_LM for the machine, followed by
  // the key.
  EXPECT_EQ(IniText(file), "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language]\r\nLanguageID=1031\r\n");
  DWORD error = 0;
  // A redirected value goes to the file alone; the registry must not hold a copy.
  ReadRegistryDword(HKEY_CURRENT_USER, kLanguageKey, QStringLiteral("LanguageID"), 0, &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 0, &error), 1031);
  EXPECT_EQ(error, 0u);

  // Keys outside the maker's root stay in the registry.
  EXPECT_EQ(SetSettingInt(1, QStringLiteral("Software\\Other"), QStringLiteral("LanguageID"), 1036), 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("LanguageID"), 0),
            1036);

  // Machine values, the root itself and keys of another case go to the file too.
  EXPECT_EQ(SetSettingString(0, QStringLiteral("software\\kavra technologies inc.\\PGIViewer"),
                             QStringLiteral("Path"), QStringLiteral("C:\\Pagora")),
            0u);
  EXPECT_EQ(SetSettingInt(1, kMakerRoot, QStringLiteral("Level"), -3), 0u);
  // Sections stand in the order of their first write, and the machine's section keeps the lower
  // case its key was given in.
  EXPECT_EQ(IniText(file),
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language]\r\nLanguageID=1031\r\n"
            "[HKEY_LM\\software\\kavra technologies inc.\\PGIViewer]\r\nPath=C:\\Pagora\r\n"
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.]\r\nLevel=-3\r\n");
  // The sign survives the trip through text: Level=-3 reads back as -3.
  EXPECT_EQ(GetSettingInt(1, kMakerRoot, QStringLiteral("Level"), 0), -3);
}

TEST_F(SettingsStore, IniReadsAndResultCodes) {
  const QString file = UseIniFile();
  DWORD error = 99;
  // A missing value with a default that is not empty counts as success in the INI form: error goes
  // from 99 to 0, where the registry form gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Name"), QStringLiteral("abc"), &error),
            QStringLiteral("abc"));
  EXPECT_EQ(error, 0u);
  // The same missing value with an empty default gives an empty result, and that is reported as
  // ERROR_BADKEY.
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Name"), QString(), &error), QString());
  EXPECT_EQ(error, ERROR_BADKEY);
  // An integer read succeeds for a missing value too, so the caller cannot tell from the code that
  // 12 is its own default.
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("Missing"), 12, &error), 12);
  EXPECT_EQ(error, 0u);

  // The INI form holds at most 254 characters of a text.
  const QString longText(300, u'x');
  // The write of 300 characters reports success, yet only the first 254 come back and the last 46
  // are missing.
  EXPECT_EQ(SetSettingString(1, kLanguageKey, QStringLiteral("Long"), longText), 0u);
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Long"), QString()), longText.left(254));

  EXPECT_EQ(DeleteSetting(1, kLanguageKey, QStringLiteral("Long")), 0u);
  EXPECT_EQ(GetSettingString(1, kLanguageKey, QStringLiteral("Long"), QStringLiteral("gone")), QStringLiteral("gone"));

  // A file that cannot be written.
  ResetIniSettingsDecision();
  // The decision was reset just above and the next store call makes it anew, so the new file name
  // has to be in the registry before that call.
  WriteRegistryString(HKEY_CURRENT_USER, kMakerRoot, QStringLiteral("Board_INI_Settings_File"),
                      QStringLiteral("/nonexistent/folder/board.ini"));
  EXPECT_EQ(SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031), ERROR_BADKEY);
  EXPECT_EQ(SetSettingString(1, kLanguageKey, QStringLiteral("Name"), QStringLiteral("x")), ERROR_BADKEY);
  EXPECT_EQ(DeleteSettingKey(1, kLanguageKey), ERROR_BADKEY);
}

// Names and texts that the INI form could not read back as written: each would add lines, end a
// section's name early or read back under another name.
struct CUnholdable {
  // Goes into the trace of a failure, so that the loops below tell which row failed.
  const char* why;
  QString key, name, text;
};
// Two tests share these rows with opposite results: the INI form refuses them, the registry form
// keeps them. A row spoils just one of key, name and text, so a failure points at one rule. For
// example, the name "Evil=1" with the text "x" would become the line "Evil=1=x", which reads back
// as the name "Evil".
const CUnholdable kUnholdable[] = {
    {"text with a line break", kLanguageKey, QStringLiteral("Note"),
     QStringLiteral("x\n[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Injected]\nEvil=1")},
    {"text with a carriage return", kLanguageKey, QStringLiteral("Note"), QStringLiteral("x\rEvil=1")},
    {"name with a line break", kLanguageKey, QStringLiteral("Note\nEvil"), QStringLiteral("1")},
    {"name with an equals sign", kLanguageKey, QStringLiteral("Evil=1"), QStringLiteral("x")},
    {"name that reads as a section", kLanguageKey, QStringLiteral("[Injected]"), QStringLiteral("x")},
    {"name that reads as a comment", kLanguageKey, QStringLiteral(";Note"), QStringLiteral("x")},
    {"name with blanks around it", kLanguageKey, QStringLiteral(" Note "), QStringLiteral("x")},
    {"key with a line break", kLanguageKey + QStringLiteral("\nEvil=1"), QStringLiteral("Note"), QStringLiteral("x")},
    {"key that ends its section early", kLanguageKey + QStringLiteral("]x"), QStringLiteral("Note"),
     QStringLiteral("x")},
};

TEST_F(SettingsStore, IniFormRefusesWhatItCouldNotReadBack) {
  const QString file = UseIniFile();
  // One good write creates the file, so there is a content that the refused writes could damage.
  ASSERT_EQ(SetSettingString(1, kLanguageKey, QStringLiteral("Kept"), QStringLiteral("1")), 0u);
  const std::string before = IniText(file);
  for (const CUnholdable& c : kUnholdable) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SetSettingString(1, c.key, c.name, c.text), ERROR_BADKEY);
    // An integer has no text that could break a line, so the rows spoiled by their text alone are
    // left out. The remaining rows have a bad key or name and must be refused for integers too.
    if (!c.text.contains(u'\n') && !c.text.contains(u'\r')) {
      EXPECT_EQ(SetSettingInt(1, c.key, c.name, 1), ERROR_BADKEY);
    }
    // A refusal must leave no trace, not even the header of a new section.
    EXPECT_EQ(IniText(file), before);
  }
}

// No INI file is named here, so the same rows go to the registry, which has no lines or section
// names to break.
TEST_F(SettingsStore, RegistryFormKeepsNamesAndTextsAsTheyAre) {
  for (const CUnholdable& c : kUnholdable) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(SetSettingString(1, c.key, c.name, c.text), 0u);
    DWORD error = 99;
    // Two rows use the same key and name, Note, so a row is read back before the next one can
    // overwrite it.
    EXPECT_EQ(GetSettingString(1, c.key, c.name, QString(), &error), c.text);
    EXPECT_EQ(error, 0u);
  }
}

TEST_F(SettingsStore, IniKeyDeletionTakesOnlyTheKeysOwnSection) {
  const QString file = UseIniFile();
  // A section below the deleted key and one above it, the maker's root, show that neither is taken
  // along.
  const QString sub = kLanguageKey + QStringLiteral("\\Sub");
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031);
  SetSettingInt(1, sub, QStringLiteral("Value"), 1);
  SetSettingInt(1, kMakerRoot, QStringLiteral("Level"), 2);
  EXPECT_EQ(DeleteSettingKey(1, kLanguageKey), 0u);
  // The file has one flat section for each key, so Language\Sub outlives Language. In the registry
  // form the subkeys would go too.
  EXPECT_EQ(IniText(file),
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.\\Language\\Sub]\r\nValue=1\r\n"
            "[HKEY_CU\\Software\\KAVRA Technologies Inc.]\r\nLevel=2\r\n");
  // A section that is gone, or empty, cannot be deleted.
  EXPECT_EQ(DeleteSettingKey(1, kLanguageKey), ERROR_BADKEY);
  // Takes the section's only value, which leaves it empty for the deletion below.
  DeleteSetting(1, sub, QStringLiteral("Value"));
  EXPECT_EQ(DeleteSettingKey(1, sub), ERROR_BADKEY);
}

TEST_F(SettingsStore, TheRedirectionIsDecidedOnce) {
  // This first question settles the matter in favour of the registry, before any file is named.
  EXPECT_TRUE(GetIniSettingsFile().isEmpty());
  const QString file = UseIniFile();
  // Decided already: the new value takes effect in a new process only.
  EXPECT_TRUE(GetIniSettingsFile().isEmpty());
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031);
  // The raw read proves that the write went to the registry although a file is named by now.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kLanguageKey, QStringLiteral("LanguageID"), 0), 1031);

  ResetIniSettingsDecision();
  EXPECT_EQ(GetIniSettingsFile(), file);
  // Emptying the request does not undo a decision already made: the file stays in use.
  WriteRegistryString(HKEY_CURRENT_USER, kMakerRoot, QStringLiteral("Board_INI_Settings_File"), QString());
  EXPECT_EQ(GetIniSettingsFile(), file);
  // The 1031 written earlier lies in the registry, while the store now looks in the file, finds
  // nothing and gives the default.
  EXPECT_EQ(GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 0), 0);
}

TEST_F(SettingsStore, InstalledBoardSoftwareErasesTheIniRequest) {
  const QString file = UseIniFile();
  // Has to be recorded before the first store call, which weighs the installed software against
  // the request for a file.
  WriteRegistryString(HKEY_LOCAL_MACHINE,
                      QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information"),
                      QStringLiteral("Board Directory"), QStringLiteral("/opt/board"));
  EXPECT_EQ(SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1031), 0u);
  EXPECT_TRUE(GetIniSettingsFile().isEmpty());
  DWORD error = 99;
  // The request is emptied, not deleted: the read succeeds with an empty text and does not fall
  // back to "dflt".
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kMakerRoot, QStringLiteral("Board_INI_Settings_File"),
                               QStringLiteral("dflt"), &error),
            QString());
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kLanguageKey, QStringLiteral("LanguageID"), 0), 1031);
  // The language went to the registry, so the requested file was never created.
  EXPECT_FALSE(QFile::exists(file));
}

TEST(ProductDataFolder, FolderOfTheProduct) {
  // This folder name has no closing dot, unlike the registry key of the same maker.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/KAVRA Technologies Inc/");
  // LINKORA and kavra pagora are replaced by folder names with a spelling of their own, while
  // Polltra is used as given.
  EXPECT_EQ(GetProductDataFolder(QStringLiteral("LINKORA")), base + QStringLiteral("Linkra"));
  EXPECT_EQ(GetProductDataFolder(QStringLiteral("kavra pagora")), base + QStringLiteral("KAVRA Pagora"));
  EXPECT_EQ(GetProductDataFolder(QStringLiteral("Polltra")), base + QStringLiteral("Polltra"));
  CSystemFacts windows95;
  windows95.platformId = VER_PLATFORM_WIN32_WINDOWS;
  windows95.majorVersion = 4;
  windows95.minorVersion = 0;
  windows95.buildNumber = 950;
  {
    // With the facts of version 4.0 there is no product folder and the result is empty. The block
    // ends this scope before the next one is set up with changed facts.
    CSystemFactsScope scope(windows95);
    EXPECT_TRUE(GetProductDataFolder(QStringLiteral("Shared")).isEmpty());
  }
  windows95.minorVersion = 10;  // Windows 98 keeps profiles
  CSystemFactsScope scope(windows95);
  EXPECT_EQ(GetProductDataFolder(QStringLiteral("Shared")), base + QStringLiteral("Shared"));
}

}  // namespace
