/*
 * Tests how language-dependent files are found below the install folder: tips, licence and legal
 * texts, help files and resource libraries. The folder comes from the registry or a settings file,
 * then the country folder, the language folder and the unlocalised file are tried in that order.
 * Libraries end up in the global resource loader, and the chosen module is passed to a
 * window-layer hook that the fixture records. Because loader, hooks and language settings are
 * shared by the whole process, the fixture puts them back after each test.
 */
#include "core/win/localized_files.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <optional>

#include "core/lang/language_settings.h"
#include "core/lang/program_file.h"
#include "core/settings/isolated_settings.h"
#include "core/settings/settings_store.h"
#include "core/win/board_tools_launcher.h"
#include "core/win/library_loader.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/process.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

const QString kBoardKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kServiceKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");
// The name of the value that holds the install folder, the same under both keys.
const QString kDirectory = QStringLiteral("Board Directory");
const std::string kTestModule = PAGORA_LOADER_TEST_MODULE;

// The identifier appears in localised file names as four hexadecimal digits, so French files end
// in 040c.
constexpr LANGID kFrench = 0x040C;
constexpr LANGID kChineseTaiwan = 0x0404;

// Global, so that the hook can write to it without a capture. Before each test it is null, which
// differs from the program's own module.
HMODULE g_resourceHandle = nullptr;

// The board software installed in a folder of the test's own; the resource module recorded.
class LocalizedFiles : public ::testing::Test {
 protected:
  LocalizedFiles() {
    // The folder is stored with a trailing slash, while the tests expect it without one. The
    // members are already built when this body runs, so the write goes to the isolated registry.
    WriteRegistryString(HKEY_LOCAL_MACHINE, kBoardKey, kDirectory, Install() + u'/');
    g_resourceHandle = nullptr;
    m_calls.setResourceHandle = [](HINSTANCE module) { g_resourceHandle = module; };
    SetWindowLayerCalls(m_calls);
  }
  // The order matters: the hooks go first, then the library is released, and the isolated settings
  // end before the language settings are read again. Reloading earlier would carry a test's
  // language over into the next one.
  ~LocalizedFiles() override {
    SetWindowLayerCalls({});
    GetResourceLoader().Unload();
    m_settings.reset();
    GetLanguageSettings().Reload();
  }

  QString Install() const { return QString::fromStdString(m_install); }
  QString Write(const std::string& relative) {
    return QString::fromStdString(testing_support::WriteFile(m_install + "/" + relative, "x"));
  }
  // Copies the test library into the installation, so that a real load can succeed there. The
  // target must not exist yet, or the copy throws.
  QString CopyModule(const std::string& relative) {
    const std::string target = m_install + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(kTestModule, target);
    return QString::fromStdString(target);
  }

  // Optional, so that the destructor can end the isolation before it reloads the language
  // settings.
  std::optional<CIsolatedSettings> m_settings{std::in_place};
  std::string m_install = testing_support::MakeTempFolder("board");
  CWindowLayerCalls m_calls;
};

TEST_F(LocalizedFiles, TheInstallFolderComesFromTheBoardSoftwaresKey) {
  EXPECT_EQ(CBoardToolsLauncher().GetBoardInstallDirectory(), Install());
  // The board service's key is used when only it is there.
  DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kBoardKey);
  WriteRegistryString(HKEY_LOCAL_MACHINE, kServiceKey, kDirectory, QStringLiteral("C:\\Program Files\\Board\\"));
  // Backslashes become forward slashes and the trailing one is dropped.
  EXPECT_EQ(CBoardToolsLauncher().GetBoardInstallDirectory(), QStringLiteral("C:/Program Files/Board"));
  DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kServiceKey);
  // With neither key present the folder is empty.
  EXPECT_EQ(CBoardToolsLauncher().GetBoardInstallDirectory(), QString());
}

TEST_F(LocalizedFiles, TheInstallFolderMayComeFromTheSettingsFile) {
  DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kBoardKey);
  // The section is named after the registry key with its root shortened, and the line below it
  // takes the place of the registry value.
  const std::string ini = testing_support::WriteFile(
      m_install + "/board.ini", "[HKEY_LM\\" + kBoardKey.toStdString() + "]\r\nBoard Directory=/opt/board\r\n");
  WriteRegistryString(HKEY_CURRENT_USER, kMakerRegistryRoot, QStringLiteral("Board_INI_Settings_File"),
                      QString::fromStdString(ini));
  // The choice between registry and settings file is remembered, so it has to be made again now
  // that the file is named.
  ResetIniSettingsDecision();
  EXPECT_EQ(CBoardToolsLauncher().GetBoardInstallDirectory(), QStringLiteral("/opt/board"));
}

TEST_F(LocalizedFiles, TextsFallBackFromCountryToLanguageToTheUnlocalisedFile) {
  // The search ignores case, and the answer has the spelling on disk.
  const QString chinese = Write("Languages/zh/Tips0404.TXT");
  EXPECT_EQ(GetLocalizedTipsPath(kChineseTaiwan), chinese);
  // Once the country folder has the file, it wins over the language folder, so this one must be
  // written after the check above.
  const QString taiwan = Write("Languages/zh_TW/tips0404.txt");
  EXPECT_EQ(GetLocalizedTipsPath(kChineseTaiwan), taiwan);
  // Language 0 means no language, so only the unlocalised name is left.
  EXPECT_EQ(GetLocalizedTipsPath(0), Install() + QStringLiteral("/tips.txt"));
  EXPECT_EQ(GetLocalizedTipsPath(kFrench), Install() + QStringLiteral("/tips.txt"));
  // The unlocalised file is answered even when it does not exist.
  EXPECT_EQ(GetLocalizedLicenseTextPath(kFrench), Install() + QStringLiteral("/license.txt"));
  const QString notice = Write("Languages/fr/IntellectualProperty040c.txt");
  EXPECT_EQ(GetLocalizedLegalNoticePath(kFrench), notice);
  EXPECT_EQ(GetLocalizedLegalNoticePath(0x0409), Install() + QStringLiteral("/IntellectualProperty.txt"));

  // The pattern may hold wildcards and matches here although the file begins with a capital
  // letter. A folder that does not exist simply has no match.
  EXPECT_TRUE(FindFileExists(Install() + QStringLiteral("/Languages/zh/tips*.txt")));
  EXPECT_FALSE(FindFileExists(Install() + QStringLiteral("/Languages/de/*")));

  SetUILanguageId(kChineseTaiwan);
  EXPECT_EQ(GetUILanguageId(), kChineseTaiwan);
  // The variants without a language argument take it from the user interface setting made above.
  EXPECT_EQ(GetTipsPathForUILanguage(), taiwan);
  EXPECT_EQ(GetLicenseTextPathForUILanguage(), Install() + QStringLiteral("/license.txt"));
}

TEST_F(LocalizedFiles, NothingIsLookedForWithoutAnAbsoluteInstallFolder) {
  // None of these begins with a slash: an empty value, a drive path and a relative one. Searching
  // them would depend on the current folder, so texts and help get an empty path, no library is
  // loaded, and the program's own module supplies the resources.
  for (const QString& folder : {QString(), QStringLiteral("C:\\Program Files\\Board"), QStringLiteral("relative")}) {
    SCOPED_TRACE(folder.toStdString());
    WriteRegistryString(HKEY_LOCAL_MACHINE, kBoardKey, kDirectory, folder);
    EXPECT_EQ(GetLocalizedTipsPath(0), QString());
    EXPECT_EQ(GetLocalizedLicenseTextPath(kFrench), QString());
    EXPECT_EQ(LoadLanguageDll(0, QStringLiteral("Pagora")), nullptr);
    SetHelpFileForLanguage(kFrench, QStringLiteral("Pagora"));
    EXPECT_EQ(GetApplicationHelpFile(), QString());
    LoadLanguageResources(kFrench, QStringLiteral("Pagora"));
    EXPECT_EQ(g_resourceHandle, GetModuleHandleW(nullptr));
  }
}

TEST_F(LocalizedFiles, LanguageLibrariesLoadFromTheInstallFolderOnly) {
  EXPECT_EQ(LoadLanguageDll(kFrench, QStringLiteral("Pagora")), nullptr);
  // The library without a language suffix in the install folder serves any language that has none
  // of its own, and language 0 too.
  CopyModule("Pagora.so");
  HMODULE plain = LoadLanguageDll(kFrench, QStringLiteral("Pagora"));
  EXPECT_NE(plain, nullptr);
  // The caller owns the returned handle and has to free it.
  FreeLibrary(plain);
  HMODULE none = LoadLanguageDll(0, QStringLiteral("Pagora"));
  EXPECT_NE(none, nullptr);
  FreeLibrary(none);

  CopyModule("Languages/fr/Pagora040c.so");
  HMODULE french = LoadLanguageDll(kFrench, QStringLiteral("Pagora"));
  ASSERT_NE(french, nullptr);
  EXPECT_NE(GetProcAddress(french, "IsAppThemed"), nullptr);
  FreeLibrary(french);

  SetUILanguageId(kFrench);
  HMODULE forUi = LoadLanguageDllForUILanguage(QStringLiteral("Pagora"));
  EXPECT_NE(forUi, nullptr);
  FreeLibrary(forUi);
}

TEST_F(LocalizedFiles, LinksOutOfTheInstallFolderAreNotFollowed) {
  namespace fs = std::filesystem;
  // The outside files have exactly the names the search looks for, so only their place can keep
  // them from being used.
  const std::string outside = testing_support::MakeTempFolder("elsewhere");
  fs::copy_file(kTestModule, outside + "/Pagora040c.so");
  testing_support::WriteFile(outside + "/tips040c.txt", "x");
  testing_support::WriteFile(outside + "/Pagora040c.hlp", "x");
  fs::create_directories(m_install + "/Languages/fr_FR");
  fs::create_directory_symlink(outside, m_install + "/Languages/fr");
  // Run for both kinds of link. Each search must go on as if the linked file were absent: texts
  // and help fall back to the install folder, and resources to the program.
  auto nothingIsTakenFromOutside = [&] {
    EXPECT_EQ(LoadLanguageDll(kFrench, QStringLiteral("Pagora")), nullptr);
    LoadLanguageResources(kFrench, QStringLiteral("Pagora"));
    EXPECT_FALSE(GetResourceLoader().IsLoaded(nullptr));
    EXPECT_EQ(g_resourceHandle, GetModuleHandleW(nullptr));
    EXPECT_EQ(GetLocalizedTipsPath(kFrench), Install() + QStringLiteral("/tips.txt"));
    SetHelpFileForLanguage(kFrench, QStringLiteral("Pagora"));
    EXPECT_EQ(GetApplicationHelpFile(), Install() + QStringLiteral("/Pagora.hlp"));
  };
  {
    SCOPED_TRACE("a language folder that links out");
    nothingIsTakenFromOutside();
  }
  {
    SCOPED_TRACE("files that link out");
    // The folder is now real but its files lead outside, so checking the folder alone would not be
    // enough. The linked language folder is still there as well.
    for (const char* name : {"Pagora040c.so", "tips040c.txt", "Pagora040c.hlp"})
      fs::create_symlink(outside + "/" + name, m_install + "/Languages/fr_FR/" + name);
    nothingIsTakenFromOutside();
  }
  // Links that stay inside the installation are followed.
  fs::remove_all(m_install + "/Languages/fr_FR");
  // Removes the link itself and leaves the folder it points to.
  fs::remove(m_install + "/Languages/fr");
  CopyModule("Shared/fr/Pagora040c.so");
  // The relative target is resolved from the folder holding the link, so it leads to Shared/fr
  // inside the installation.
  fs::create_directory_symlink("../Shared/fr", m_install + "/Languages/fr");
  HMODULE inside = LoadLanguageDll(kFrench, QStringLiteral("Pagora"));
  EXPECT_NE(inside, nullptr);
  FreeLibrary(inside);
  LoadLanguageResources(kFrench, QStringLiteral("Pagora"));
  EXPECT_TRUE(GetResourceLoader().IsLoaded(nullptr));
}

TEST_F(LocalizedFiles, ResourceModuleIsTheLanguageLibraryElseTheProgram) {
  // No library exists yet, so the hook gets the program's module and the loader stays empty.
  LoadLanguageResources(kFrench, QStringLiteral("Pagora"));
  EXPECT_EQ(g_resourceHandle, GetModuleHandleW(nullptr));
  EXPECT_FALSE(GetResourceLoader().IsLoaded(nullptr));

  CopyModule("Languages/fr_FR/Pagora040c.so");
  LoadLanguageResources(kFrench, QStringLiteral("Pagora"));
  ASSERT_TRUE(GetResourceLoader().IsLoaded(nullptr));
  // The module handed to the hook must be the one the loader holds, since unloading it would leave
  // that handle dangling.
  EXPECT_EQ(g_resourceHandle, GetResourceLoader().GetModule());

  // A library that does not load leaves the previous one in place.
  HMODULE previous = GetResourceLoader().GetModule();
  EXPECT_FALSE(LoadResourceLibrary(Install() + QStringLiteral("/missing.so")));
  EXPECT_EQ(GetResourceLoader().GetModule(), previous);

  // Changing to a language without a library releases the French one instead of keeping it, and
  // the hook gets the program's module again.
  LoadLanguageResources(0, QStringLiteral("Pagora"));
  EXPECT_FALSE(GetResourceLoader().IsLoaded(nullptr));
  EXPECT_EQ(g_resourceHandle, GetModuleHandleW(nullptr));

  SetUILanguageId(kFrench);
  LoadLanguageResourceDll(QStringLiteral("Pagora"));
  EXPECT_TRUE(GetResourceLoader().IsLoaded(nullptr));
}

TEST_F(LocalizedFiles, HelpFileForTheLanguage) {
  SetHelpFileForLanguage(kFrench, QStringLiteral("Pagora"));
  // The help path is set even though no such file exists; the French file is chosen only once it
  // is there.
  EXPECT_EQ(GetApplicationHelpFile(), Install() + QStringLiteral("/Pagora.hlp"));
  const QString french = Write("Languages/fr/Pagora040c.hlp");
  SetHelpFileForLanguage(kFrench, QStringLiteral("Pagora"));
  EXPECT_EQ(GetApplicationHelpFile(), french);
  // Goes back to the plain name although the French file still exists, so the earlier choice is
  // not kept.
  SetHelpFileForLanguage(0, QStringLiteral("Pagora"));
  EXPECT_EQ(GetApplicationHelpFile(), Install() + QStringLiteral("/Pagora.hlp"));
  // The name defaults to the program's base name.
  SetUILanguageId(0x0409);
  SetLocalizedHelpFile();
  EXPECT_EQ(GetApplicationHelpFile(), Install() + u'/' + GetModuleBaseName() + QStringLiteral(".hlp"));
}

}  // namespace
