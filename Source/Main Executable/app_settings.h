// CAppSettings: the viewer's one application settings object — the user's preferences, the
// window's place, the last-used folders and what the viewer found out about its installation
// (its folder, the converter programs and the media types they convert).
//
// Rules: one instance for the whole run (AppSettings()); Load runs once at start-up before any
// window exists, Save at shutdown and after the update check or printing changed a value. Save
// before Load writes nothing. On a shared computer (machine value "SharedComputer") the window's
// place and the pane sizes are not written; the export options, the folders and the colours are.
// "StartInFullScreen" is read, never written. The profile values live in the application
// object's profile; the placement under the user key "Software\KAVRA Technologies Inc.\PGIViewer"
// and the installation values under the machine key's "Install Information". UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "Source/Main Executable/working_dir_helper.h"
#include "platform/win/types.h"
#include "services/interfaces/update_check.h"

class CWinApp;

// The media types the converters report, one bit each.
namespace media_bits {
constexpr DWORD kAiff = 0x10000;
constexpr DWORD kWav = 0x20000;
constexpr DWORD kWma = 0x40000;
constexpr DWORD kSoundBits = kAiff | kWav | kWma;
constexpr DWORD kAsf = 1u << 22;
constexpr DWORD kAvi = 1u << 23;
constexpr DWORD kMov = 1u << 24;
constexpr DWORD kMp4 = 1u << 25;
constexpr DWORD kMpeg = 1u << 26;
constexpr DWORD kWmv = 1u << 27;
constexpr DWORD kVideoBits = kAsf | kAvi | kMov | kMp4 | kMpeg | kWmv;
}  // namespace media_bits

inline const QString kViewerUserKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
inline const QString kInstallInformationKey = kViewerUserKey + QStringLiteral("\\Install Information");
inline const QString kViewerName = QStringLiteral("KAVRA Pagora Interactive Viewer");

// Runs a converter program without arguments and answers the media mask it reports on its
// standard output (a number, decimal or 0x hexadecimal); 0 when it cannot start, ends with a
// status other than 0, reports nothing readable or is still running after 2,500 ms (it is then
// ended). The argument vector carries the path as it is, so blanks need no quoting.
DWORD QueryConverterFormats(const QString& programPath);

bool IsImageExtension(const QString& extension);

class CAppSettings {
 public:
  CAppSettings();

  // How the installation is probed; tests put fakes here.
  std::function<DWORD(const QString& program)> queryConverterFormats = QueryConverterFormats;
  // The running program's file (default: the application's file path).
  QString runningProgram;

  void Load(CWinApp* profile, const QStringList& arguments);
  int Save();
  void LoadInstallPaths();
  void LoadPosition();
  void LoadSharedComputer();
  void LoadExportOptions();
  void LoadLastUsedFolders();
  void LoadCustomColors();

  bool IsConvertibleSoundExtension(const QString& extension) const;
  bool IsConvertibleVideoExtension(const QString& extension) const;
  QString GetSoundFilePatterns(bool withMp3) const;
  QString GetVideoFilePatterns(bool withFlv) const;

  // The fields, in their order.
  int useAutoSave = 0;
  int dockedOnRight = 1;
  bool toolbarOnBottom = false;
  bool startInDualPage = false;
  bool autoHideSideBar = false;
  WINDOWPLACEMENT placement{};
  std::string currentVersion;
  std::string updateAddress;
  int lastUpdateCheck = 0;
  int startInFullScreen = 0;
  QString userFolder;
  int wasZoomed = 0;
  bool sharedComputer = false;
  int fullScreenX = 0;
  int fullScreenY = 0;
  int galleryWidth = 258;
  int galleryTreeHeight = 150;
  int pageSorterWidth = 100;
  int attachmentsWidth = 258;
  int lastZoom = 0;
  QString languageFolder;
  QString installFolder;
  QString viewerProgram;
  QString soundConverter;
  QString videoConverter;
  QString legacyConverter;
  QString powerPointImporter;
  QString otherVendorConverter;
  QString videoPlayerMovie;
  QString videoPlayerSkin;
  CWorkingDirHelper lastUsedFolders;
  int lastExportType = 0;
  QString lastExportFolder;
  int imageWidth = 0;
  int imageHeight = 0;
  int printerPages = 6;
  int printerCopies = 1;
  std::array<int, 16> customColors{};
  bool admin = false;
  DWORD soundMask = 0;
  DWORD videoMask = 0;
  bool loaded = false;

 private:
  void LogStartFacts() const;
  // The converter of one install value, else the named program in the installation folder;
  // only the second way asks it for its mask.
  QString FindConverter(const QString& valueName, const QString& programName, DWORD* mask, const char* eventName);

  CWinApp* m_profile = nullptr;
};

// The one instance.
CAppSettings& AppSettings();

// The update check's three values of the settings, and their saving.
class CAppUpdateSettings final : public IUpdateCheckSettings {
 public:
  explicit CAppUpdateSettings(CAppSettings& settings) : m_settings(settings) {}
  std::string UpdateUri() const override { return m_settings.updateAddress; }
  std::string CurrentVersionId() const override { return m_settings.currentVersion; }
  void SetCurrentVersionId(const std::string& versionId) override { m_settings.currentVersion = versionId; }
  int LastAutoUpdate() const override { return m_settings.lastUpdateCheck; }
  void SetLastAutoUpdate(int day) override { m_settings.lastUpdateCheck = day; }
  void Save() override { m_settings.Save(); }

 private:
  CAppSettings& m_settings;
};
DWORD GetSoundFormatMask();
DWORD GetVideoFormatMask();

// The default update manifest address.
extern const char* const kDefaultUpdateAddress;
