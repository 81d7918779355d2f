/*
 * Checks how the viewer's settings are read from and written to the registry store, and how
 * converter programs are asked for the formats they handle. Each settings test fills the store
 * through the fixture, calls Load with the application and its command line, and then looks at the
 * fields or calls Save and compares a text dump of the whole key. In these tests a callback stands
 * in for the converter query, so no program is started; a second fixture runs the real query
 * against small shell scripts. Load must come before Save, which otherwise refuses to write.
 */
#include "Source/Main Executable/app_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>

#include "core/settings/settings_store.h"
#include "platform/ui/app.h"
#include "platform/win/registry.h"
#include "support/environment.h"
#include "tests/Source/Main Executable/registry_dump.h"

namespace {

using namespace testing_support;

// Holds an application object, the settings under test and the replaced converter query. Tests put
// values in the store and set converterMask before calling Load, because Load reads both.
class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears both hives, since the tests write to the user's and to the machine's part. A
    // SharedComputer value left by one test would otherwise change what Save writes in the next.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\KAVRA Technologies Inc.");
    app.SetRegistryKey(QStringLiteral("KAVRA Technologies Inc.\\PGIViewer"));
    // The program path lies in a new, empty folder, so no converter is found beside it until a
    // test creates a file there.
    program = QString::fromStdString(MakeTempFolder("install")) + QStringLiteral("/Pagora");
    settings.runningProgram = program;
    // Records each path asked about and returns converterMask as it is at the time of the call, so
    // a test can still set the mask after SetUp.
    settings.queryConverterFormats = [this](const QString& path) {
      asked.push_back(path);
      return converterMask;
    };
  }
  // Writes a number to the application's own profile section, where Load looks for the user's
  // stored values.
  void Profile(const char* section, const char* name, int value) {
    app.WriteProfileInt(QString::fromLatin1(section), QString::fromLatin1(name), value);
  }
  // Writes below kInstallInformationKey, apart from the profile sections that Profile() fills.
  void Machine(const char* name, const QString& value) {
    SetSettingString(0, kInstallInformationKey, QString::fromLatin1(name), value);
  }

  CWinApp app{kViewerName};
  CAppSettings settings;
  QString program;
  DWORD converterMask = 0;
  std::vector<QString> asked;
};

// With nothing stored every field falls back to its default, and the installation folder is
// derived from the path of the running program.
TEST_F(AppSettingsTest, DefaultsOfAnEmptyStoreAndTheInstallationBesideTheProgram) {
  settings.Load(&app, {});
  EXPECT_TRUE(settings.loaded);
  EXPECT_EQ(settings.useAutoSave, 1);
  EXPECT_EQ(settings.dockedOnRight, 1);
  EXPECT_FALSE(settings.toolbarOnBottom);
  EXPECT_EQ(settings.printerPages, 1);
  EXPECT_EQ(settings.printerCopies, 1);
  EXPECT_EQ(settings.galleryWidth, 258);
  EXPECT_EQ(settings.pageSorterWidth, 100);
  EXPECT_EQ(settings.lastZoom, -1);
  EXPECT_EQ(settings.lastExportType, 1);
  EXPECT_EQ(settings.imageWidth, -1);
  EXPECT_EQ(settings.customColors[15], 1);
  // Checks the width of the default window; the dump after a save shows the same rectangle as left
  // 5 and right 775, so 775 - 5 = 770.
  EXPECT_EQ(settings.placement.rcNormalPosition.right - settings.placement.rcNormalPosition.left, 770);
  EXPECT_EQ(settings.viewerProgram, program);
  // Cuts the program path at its last slash; the expected converter paths are built on this
  // folder.
  const QString folder = program.left(program.lastIndexOf(u'/'));
  EXPECT_EQ(settings.installFolder, folder);
  EXPECT_EQ(settings.soundConverter, folder + QStringLiteral("/Wavelorn"));
  EXPECT_EQ(settings.legacyConverter, folder + QStringLiteral("/PGRFileConverter"));
  EXPECT_TRUE(asked.empty());  // no converter there to ask
  EXPECT_TRUE(settings.lastUsedFolders.HasKey(QStringLiteral("Last Sound")));
  EXPECT_FALSE(settings.admin);
}

TEST_F(AppSettingsTest, StoredValuesNegativePaneSizesAndTheAdminSwitch) {
  // A negative width is no usable pane size, so Load puts the default of 258 in its place, while
  // the 140 below is kept.
  Profile("Settings", "GalleryWidth", -5);
  Profile("Settings", "PageSorterWidth", 140);
  // Any value other than zero reads as true for this switch.
  Profile("Settings", "ToolBarOnBottom", 7);
  Profile("Settings", "StartInFullScreen", 1);
  settings.Load(&app, {QStringLiteral("/ADMIN")});
  EXPECT_EQ(settings.galleryWidth, 258);
  EXPECT_EQ(settings.pageSorterWidth, 140);
  EXPECT_TRUE(settings.toolbarOnBottom);
  EXPECT_EQ(settings.startInFullScreen, 1);
  EXPECT_TRUE(settings.admin);
}

TEST_F(AppSettingsTest, ConvertersBesideTheProgramReportOnlyTheirOwnBits) {
  const QString folder = program.left(program.lastIndexOf(u'/'));
  // Empty files are enough: Load only has to find them, and the callback answers in place of a
  // running program.
  WriteFile((folder + QStringLiteral("/Wavelorn")).toStdString(), "");
  WriteFile((folder + QStringLiteral("/Framelith")).toStdString(), "");
  // Both converters get this same answer. Bits 16 and 17 (0x30000) end up in the sound mask and
  // bit 23 in the video mask, while bits 0 and 2 (0x5) belong to neither and are dropped.
  converterMask = 0x30000 | (1u << 23) | 0x5;
  settings.Load(&app, {});
  EXPECT_EQ(settings.soundMask, 0x30000u);
  EXPECT_EQ(settings.videoMask, 1u << 23);
  // The extension is matched without regard to case, and .aif and .aiff appear together in the
  // patterns below.
  EXPECT_TRUE(settings.IsConvertibleSoundExtension(QStringLiteral(".AIFF")));
  EXPECT_TRUE(settings.IsConvertibleSoundExtension(QStringLiteral(".wav")));
  EXPECT_FALSE(settings.IsConvertibleSoundExtension(QStringLiteral(".wma")));
  EXPECT_TRUE(settings.IsConvertibleVideoExtension(QStringLiteral(".avi")));
  EXPECT_FALSE(settings.IsConvertibleVideoExtension(QStringLiteral(".mp4")));
  // With true the list also has *.mp3, which is missing from the list for false; the entries stay
  // in alphabetical order either way.
  EXPECT_EQ(settings.GetSoundFilePatterns(true), QStringLiteral("*.aif;*.aiff;*.mp3;*.wav"));
  EXPECT_EQ(settings.GetSoundFilePatterns(false), QStringLiteral("*.aif;*.aiff;*.wav"));
  EXPECT_EQ(settings.GetVideoFilePatterns(true), QStringLiteral("*.avi;*.flv"));
}

TEST_F(AppSettingsTest, AConfiguredConverterIsNotAskedAndOffersNothing) {
  const QString folder = program.left(program.lastIndexOf(u'/'));
  WriteFile((folder + QStringLiteral("/Wavelorn")).toStdString(), "");
  // The same path that Load would find by itself, now stored as a configured one. The callback
  // would answer 0x70000, so a sound mask of 0 shows that its answer was not used.
  Machine("SoundConverterPath", folder + QStringLiteral("/Wavelorn"));
  converterMask = 0x70000;
  settings.Load(&app, {});
  EXPECT_EQ(settings.soundConverter, folder + QStringLiteral("/Wavelorn"));
  EXPECT_EQ(settings.soundMask, 0u);
  EXPECT_EQ(settings.GetSoundFilePatterns(false), QString());
}

// Without this refusal a Save before Load would overwrite the stored settings with fields that
// were never read from the store.
TEST_F(AppSettingsTest, SaveBeforeLoadWritesNothing) {
  EXPECT_EQ(settings.Save(), 0);
  EXPECT_TRUE(shell_test::Dump(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.").empty());
}

// The whole key store after a save, with the folders of this run named by placeholders.
std::vector<std::string> SavedStore() {
  std::vector<std::string> lines = shell_test::Dump(HKEY_CURRENT_USER, u"Software\\KAVRA Technologies Inc.\\PGIViewer");
  // The documents folder depends on the account and the environment of the run, so a fixed name
  // takes its place before the comparison.
  const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  for (std::string& line : lines) {
    if (const size_t at = line.find(documents); at != std::string::npos) line.replace(at, documents.size(), "<docs>");
  }
  return lines;
}

// Pins the complete layout of the store: names, places, number or text, and values. A setting that
// is added, renamed or moved must be changed in the expected list as well.
TEST_F(AppSettingsTest, TheKeyStoreAfterSave) {
  settings.Load(&app, {});
  settings.currentVersion = "1.2.3.4";
  settings.fullScreenX = 25;
  settings.fullScreenY = 655;
  settings.lastZoom = 150;
  // Shows up in the dump as decimal 65280, while the other fifteen colours keep their default of
  // 1.
  settings.customColors[3] = 0x00FF00;
  settings.lastExportFolder = QStringLiteral("/srv/export");
  ASSERT_EQ(settings.Save(), 1);
  // A line without a colon is a key, and a value line has a # before a number. The names are in
  // byte order, so CustomColor10 comes before CustomColor2 and lower case follows upper case. The
  // window placement sits in a Position key beside the application's key, separate from the
  // Position section inside it.
  const std::vector<std::string> expected = {
      "",
      "\\KAVRA Pagora Interactive Viewer",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions: ImageHeight = #-1",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions: ImageWidth = #-1",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions: LastExportPath = /srv/export",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions: LastExportType = #1",
      "\\KAVRA Pagora Interactive Viewer\\Position",
      "\\KAVRA Pagora Interactive Viewer\\Position: FullScreenX = #25",
      "\\KAVRA Pagora Interactive Viewer\\Position: FullScreenY = #655",
      "\\KAVRA Pagora Interactive Viewer\\Position: WasMainWindowZoomed = #0",
      "\\KAVRA Pagora Interactive Viewer\\Saving",
      "\\KAVRA Pagora Interactive Viewer\\Saving: UseAutoSave = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings",
      "\\KAVRA Pagora Interactive Viewer\\Settings: AttachmentsWidth = #258",
      "\\KAVRA Pagora Interactive Viewer\\Settings: AutoHideSideBar = #0",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor0 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor1 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor10 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor11 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor12 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor13 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor14 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor15 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor2 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor3 = #65280",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor4 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor5 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor6 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor7 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor8 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: CustomColor9 = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: DockedWndOnRight = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: GalleryTreeHeight = #150",
      "\\KAVRA Pagora Interactive Viewer\\Settings: GalleryWidth = #258",
      "\\KAVRA Pagora Interactive Viewer\\Settings: LastZoom = #150",
      "\\KAVRA Pagora Interactive Viewer\\Settings: PageSorterWidth = #100",
      "\\KAVRA Pagora Interactive Viewer\\Settings: Printer Copies = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: Printer Pages = #1",
      "\\KAVRA Pagora Interactive Viewer\\Settings: StartInDualPage = #0",
      "\\KAVRA Pagora Interactive Viewer\\Settings: ToolBarOnBottom = #0",
      "\\KAVRA Pagora Interactive Viewer\\Settings: currentVersionId = 1.2.3.4",
      "\\KAVRA Pagora Interactive Viewer\\Settings: lastAutoUpdate = #0",
      "\\KAVRA Pagora Interactive Viewer\\Settings: updateUri = "
      "https://updates.pagora.invalid/products/updates/pgv.xml",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last File Import = <docs>",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last Sound = <docs>",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last Used VQC = <docs>",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last Used VQK = <docs>",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last Used VQT = <docs>",
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper: Last Used ZDImage = <docs>",
      "\\Position",
      "\\Position: bottom = #575",
      "\\Position: flags = #0",
      "\\Position: left = #5",
      "\\Position: maxx = #0",
      "\\Position: maxy = #0",
      "\\Position: minx = #0",
      "\\Position: miny = #0",
      "\\Position: right = #775",
      "\\Position: showcmd = #0",
      "\\Position: top = #10",
  };
  EXPECT_EQ(SavedStore(), expected);
}

TEST_F(AppSettingsTest, ASharedComputerKeepsOnlyTheExportOptionsFoldersAndColours) {
  platform::CRegKey key;
  // The switch is read from the machine's hive, so it holds for every user of the computer; the
  // user's hive stays empty until Save.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVRA Technologies Inc.\\PGIViewer", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, u"SharedComputer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  settings.Load(&app, {});
  ASSERT_TRUE(settings.sharedComputer);
  ASSERT_EQ(settings.Save(), 1);
  std::vector<std::string> sections;
  for (const std::string& line : SavedStore()) {
    // Only key lines lack a colon, since a value line has one after the key's path. This leaves
    // the list of sections that Save created.
    if (line.find(':') == std::string::npos) sections.push_back(line);
  }
  // Neither Position key is there, nor the Saving section, so window placement and the auto-save
  // choice are not kept for the next user.
  const std::vector<std::string> expected = {
      "",
      "\\KAVRA Pagora Interactive Viewer",
      "\\KAVRA Pagora Interactive Viewer\\ExportOptions",
      "\\KAVRA Pagora Interactive Viewer\\Settings",  // the colours only
      "\\KAVRA Pagora Interactive Viewer\\WorkingDirHelper",
  };
  EXPECT_EQ(sections, expected);
  for (const std::string& line : SavedStore()) {
    // The colon after the name picks the values of the Settings section and skips the line of the
    // key itself.
    if (line.find("\\Settings:") != std::string::npos) {
      EXPECT_NE(line.find("CustomColor"), std::string::npos) << line;
    }
  }
}

// The converter programs report their mask on their standard output.
class ConverterQueryTest : public ::testing::Test {
 protected:
  // Writes a shell script into a folder of its own and returns its path. The blanks in the file
  // name make sure that the query starts the program by its whole path and does not split it into
  // arguments.
  QString Script(const std::string& body) {
    const std::string path = MakeTempFolder("converter") + "/converter with blanks";
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    // The script can be started only with its execute bits set.
    chmod(path.c_str(), 0755);
    return QString::fromStdString(path);
  }
};

TEST_F(ConverterQueryTest, TheMaskComesFromTheOutputOfAProgramThatEndsWell) {
  struct Case {
    const char* body;
    DWORD mask;
  };
  // Decimal and 0x notation are both accepted: 196608 is 3 * 65536, or 0x30000. The third script
  // prints the same number but ends with code 3, so its output is discarded.
  const Case cases[] = {
      {"echo 196608", 0x30000},   {"echo 0x70000", 0x70000},
      {"echo 196608; exit 3", 0},  // a failure reports nothing
      {"echo not a number", 0},   {"exit 0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryConverterFormats(Script(c.body)), c.mask) << c.body;
  // A program that cannot be started counts as one without formats, not as an error for the
  // caller.
  EXPECT_EQ(QueryConverterFormats(QStringLiteral("/nonexistent/Wavelorn")), 0u);
}

TEST_F(ConverterQueryTest, AConverterStillRunningAfterTheLimitIsEnded) {
  const std::string marker = MakeTempFolder("marker") + "/alive";
  // The shell first stores its own process number, then sleeps for 30 seconds before printing a
  // valid mask. An answer of 0 therefore means that the query gave up before the script was done.
  const QString script = Script("echo $$ > '" + marker + "'; sleep 30; echo 196608");
  EXPECT_EQ(QueryConverterFormats(script), 0u);
  const std::string pid = ReadFile(marker);
  // Shows that the script really started; without a number the check below would look at /proc/
  // itself.
  ASSERT_FALSE(pid.empty());
  // A process keeps its entry in /proc until its parent has collected it, so the query must both
  // end the converter and wait for it before returning.
  EXPECT_NE(access(("/proc/" + pid.substr(0, pid.find('\n'))).c_str(), F_OK), 0) << "the converter still runs";
}

}  // namespace
