// The application settings: load, save, the installation's paths and media masks.
#include "Source/Main Executable/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <charconv>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/win/file_queries.h"
#include "core/win/registry_values.h"
#include "platform/ui/app.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"

// Fills the one settings object at start-up from the profile, the registry, the program's own
// version and the installation folder, and writes the user's part back in Save. Load stores the
// profile first, because its helper steps read through it, then settles the installation folder,
// from which the converter and player paths follow. Converters found there are run once to learn
// their format masks, and those masks later decide which extensions count as convertible and which
// file patterns are offered. Without a profile Load falls back to defaults and Save writes
// nothing.
const char* const kDefaultUpdateAddress = "https://updates.pagora.invalid/products/updates/pgv.xml";

namespace {

// The limit holds for each converter run. LoadInstallPaths probes up to two programs one after the
// other, so start-up can wait about five seconds if both hang.
constexpr DWORD kConverterTimeLimitMs = 2500;
const QString kSettings = QStringLiteral("Settings");
const QString kSaving = QStringLiteral("Saving");
const QString kPosition = QStringLiteral("Position");
const QString kExportOptions = QStringLiteral("ExportOptions");

// The extensions of each mask bit, in the order the file patterns list them.
struct CMediaType {
  DWORD bit;
  // A type with one extension has null in the second slot, so loops over this array must skip
  // null.
  const char16_t* extensions[2];
};
// GetSoundFilePatterns picks these entries by index (0 AIFF, 1 WAV, 2 WMA), so a change of order
// here must be made there too.
constexpr CMediaType kSoundTypes[] = {
    {media_bits::kAiff, {u".aif", u".aiff"}},
    {media_bits::kWav, {u".wav", nullptr}},
    {media_bits::kWma, {u".wma", nullptr}},
};
constexpr CMediaType kVideoTypes[] = {
    {media_bits::kAsf, {u".asf", nullptr}},   {media_bits::kAvi, {u".avi", nullptr}},
    {media_bits::kMov, {u".mov", nullptr}},   {media_bits::kMp4, {u".mp4", nullptr}},
    {media_bits::kMpeg, {u".mpeg", u".mpg"}}, {media_bits::kWmv, {u".wmv", nullptr}},
};

// The extension is expected with its dot: ".AIFF" matches, "aiff" does not.
bool HasExtension(const CMediaType& type, const QString& extension) {
  for (const char16_t* candidate : type.extensions) {
    if (candidate && extension.compare(QString::fromUtf16(candidate), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool IsConvertible(const CMediaType* begin, const CMediaType* end, DWORD mask, const QString& extension) {
  for (const CMediaType* type = begin; type != end; ++type) {
    // The first type that lists the extension decides. With only the kWav bit set, ".wav" gives
    // true, while ".wma" is found but gives false.
    if (HasExtension(*type, extension)) return (mask & type->bit) != 0;
  }
  return false;
}

// "*.aif;*.aiff" for the bit's extensions.
QString Patterns(const CMediaType& type) {
  QStringList patterns;
  for (const char16_t* extension : type.extensions) {
    if (extension) patterns << u'*' + QString::fromUtf16(extension);
  }
  return patterns.join(u';');
}

// An empty path counts as missing, so the empty result of Join can be passed in without a check of
// its own.
bool ExistingFile(const QString& path) { return !path.isEmpty() && FileExists(CFilePath(path)); }

QString Join(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return QString();  // never the root's "/name"
  return QDir(folder).filePath(name);
}

QString InstallValue(const QString& name) { return GetSettingString(0, kInstallInformationKey, name, QString()); }

// A mask read from the converter's output: decimal or 0x hexadecimal, blanks around it.
DWORD ParseMask(const std::string& output) {
  std::string_view text(output);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  int base = 10;
  // std::from_chars takes no "0x" prefix, even in base 16, so it is cut off first. "0x30000"
  // becomes "30000" in base 16, which is 196608, the AIFF and WAV bits together.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  DWORD mask = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mask, base);
  // The number must fill the whole text and fit a DWORD. "196608 ok", "-1", an empty text and a
  // value too large all give 0, which reads as no formats.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return mask;
}

void Log(int event, const char* letters, const char* name, int value) {
  // Without a collector the event is dropped, so callers need no check.
  if (IStatCollector* collector = GetStatCollector()) collector->Log(event, letters, name, value);
}

}  // namespace

DWORD QueryConverterFormats(const QString& programPath) {
  if (programPath.isEmpty()) return 0;
  const platform::CProgramRun run = platform::RunProgram({programPath.toStdU16String()}, kConverterTimeLimitMs, 256);
  // Output of a run that failed or was cut short is not parsed, even if it holds a number.
  if (!run.started || run.timedOut || run.exitCode != 0) return 0;
  return ParseMask(run.output);
}

bool IsImageExtension(const QString& extension) {
  static const QStringList images = {".bmp", ".jpg", ".jpeg", ".png", ".tiff", ".tif", ".gif", ".wmf", ".emf", ".dib"};
  // The list entries carry the dot, so ".JPG" is found and "jpg" is not.
  return images.contains(extension, Qt::CaseInsensitive);
}

// The other fields start with the values from the class definition, some of which differ from
// Load's fallbacks: printerPages is 6 here but 1 after a Load that finds no stored value. Save
// does not store these starting values, as it waits for loaded.
CAppSettings::CAppSettings() : updateAddress(kDefaultUpdateAddress) {}

void CAppSettings::Load(CWinApp* profile, const QStringList& arguments) {
  m_profile = profile;
  lastUsedFolders.SetProfile(profile);
  // A path set beforehand is kept. It must be known before LoadInstallPaths, which falls back to
  // it when no configured viewer exists.
  if (runningProgram.isEmpty()) runningProgram = QCoreApplication::applicationFilePath();

  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  userFolder = Join(documents, kViewerName);
  // userFolder is empty when the system names no documents folder; nothing is created then.
  if (!userFolder.isEmpty()) CreateFolderTree(CFolderPath(userFolder));
  loaded = true;
  LoadInstallPaths();
  LoadPosition();
  LoadSharedComputer();
  LoadExportOptions();
  LoadLastUsedFolders();
  // With an empty folder the first pass had only empty program paths and ran no converter, so one
  // Load probes each converter at most once.
  if (installFolder.isEmpty()) LoadInstallPaths();
  LoadCustomColors();

  auto readInt = [&](const QString& section, const QString& name, int fallback) {
    return m_profile ? static_cast<int>(m_profile->GetProfileInt(section, name, fallback)) : fallback;
  };
  auto readText = [&](const QString& section, const QString& name, const QString& fallback) {
    return m_profile ? m_profile->GetProfileString(section, name, fallback) : fallback;
  };
  printerPages = readInt(kSettings, QStringLiteral("Printer Pages"), 1);
  printerCopies = readInt(kSettings, QStringLiteral("Printer Copies"), 1);
  startInFullScreen = readInt(kSettings, QStringLiteral("StartInFullScreen"), 0);
  useAutoSave = readInt(kSaving, QStringLiteral("UseAutoSave"), 1);
  dockedOnRight = readInt(kSettings, QStringLiteral("DockedWndOnRight"), 1);
  toolbarOnBottom = readInt(kSettings, QStringLiteral("ToolBarOnBottom"), 0) != 0;
  startInDualPage = readInt(kSettings, QStringLiteral("StartInDualPage"), 0) != 0;
  autoHideSideBar = readInt(kSettings, QStringLiteral("AutoHideSideBar"), 0) != 0;
  updateAddress =
      readText(kSettings, QStringLiteral("updateUri"), QString::fromUtf8(kDefaultUpdateAddress)).toStdString();

  DWORD high = 0;
  DWORD low = 0;
  GetModuleVersionFromResource(nullptr, high, low);
  currentVersion =
      QStringLiteral("%1.%2.%3.%4").arg(high >> 16).arg(high & 0xFFFF).arg(low >> 16).arg(low & 0xFFFF).toStdString();

  lastUpdateCheck = readInt(kSettings, QStringLiteral("lastAutoUpdate"), 0);
  // A negative stored size is replaced by the fallback, while 0 is kept: for the gallery width, -1
  // gives 258 and 0 stays 0.
  auto paneSize = [&](const char* name, int fallback) {
    const int value = readInt(kSettings, QString::fromLatin1(name), fallback);
    return value < 0 ? fallback : value;
  };
  galleryWidth = paneSize("GalleryWidth", 258);
  galleryTreeHeight = paneSize("GalleryTreeHeight", 150);
  pageSorterWidth = paneSize("PageSorterWidth", 100);
  attachmentsWidth = paneSize("AttachmentsWidth", 258);
  lastZoom = readInt(kSettings, QStringLiteral("LastZoom"), -1);

  const QString languages = InstallValue(QStringLiteral("Language Files"));
  if (!languages.isEmpty()) languageFolder = CFolderPath(languages).ToString();
  for (const QString& argument : arguments) {
    // The whole argument must match, in either case: "/ADMIN" counts, "/admin=1" does not. Nothing
    // here resets the flag to false.
    if (argument.compare(QStringLiteral("/admin"), Qt::CaseInsensitive) == 0) admin = true;
  }
  // Comes last so that the logged values are those just read.
  LogStartFacts();
}

void CAppSettings::LogStartFacts() const {
  Log(1, "sb", "Started Safely", loaded);
  Log(1, "sb", "Docked Wnd On Right", dockedOnRight);
  Log(1, "sb", "Tool bar on Bottom", toolbarOnBottom);
  Log(1, "sb", "Auto Hide Side bar", autoHideSideBar);
  Log(1, "si", "Gallery Width", galleryWidth);
  Log(1, "si", "Page Sorter Width", pageSorterWidth);
  Log(1, "si", "Attachment Width", attachmentsWidth);
}

// A configured path is returned as it stands, without a look at the disk, and leaves the mask
// untouched. The path in the installation folder is also returned when no such file exists, so a
// result that is not empty does not prove the program is there.
QString CAppSettings::FindConverter(const QString& valueName, const QString& programName, DWORD* mask,
                                    const char* eventName) {
  const QString configured = InstallValue(valueName);
  if (!configured.isEmpty()) return configured;
  const QString beside = Join(installFolder, programName);
  // The address of the mask tells which kind is asked for, so callers must pass &soundMask for the
  // sound converter. An answer of 0x430000 from it is cut to 0x30000, as bit 22 belongs to video.
  if (mask && ExistingFile(beside) && queryConverterFormats) {
    *mask = queryConverterFormats(beside);
    // Only the defined bits of the converter's kind carry meaning.
    *mask &= mask == &soundMask ? media_bits::kSoundBits : media_bits::kVideoBits;
    Log(16, "si", eventName, static_cast<int>(*mask));
  }
  return beside;
}

void CAppSettings::LoadInstallPaths() {
  const QString configuredFolder = InstallValue(QStringLiteral("PagoraExePath"));
  const QString configuredProgram = Join(configuredFolder, QStringLiteral("Pagora"));
  // The configured viewer counts only if its file exists. installFolder comes from this choice, so
  // both lines must stay ahead of the FindConverter calls and the player paths, which build on
  // that folder.
  viewerProgram = ExistingFile(configuredProgram) ? configuredProgram : runningProgram;
  installFolder = FolderOfPath(viewerProgram);
  // With no mask to fill, FindConverter neither runs the program nor uses the event name.
  legacyConverter = FindConverter(QStringLiteral("VQKConverterPath"), QStringLiteral("PGRFileConverter"), nullptr, "");
  soundConverter =
      FindConverter(QStringLiteral("SoundConverterPath"), QStringLiteral("Wavelorn"), &soundMask, "Sound Support");
  videoConverter =
      FindConverter(QStringLiteral("VideoConverterPath"), QStringLiteral("Framelith"), &videoMask, "Video Support");
  otherVendorConverter =
      FindConverter(QStringLiteral("BoardmereConverterPath"), QStringLiteral("Boardmere"), nullptr, "");
  powerPointImporter = FindConverter(QStringLiteral("PPTConverterPath"), QStringLiteral("Slidequill"), nullptr, "");
  const QString movie = Join(installFolder, QStringLiteral("VideoPlayer/videoplayer.swf"));
  const QString skin = Join(installFolder, QStringLiteral("VideoPlayer/videoplayerskin.swf"));
  videoPlayerMovie = ExistingFile(movie) ? movie : QString();
  // The skin is kept only along with the movie; a skin file on its own leaves both paths empty.
  videoPlayerSkin = !videoPlayerMovie.isEmpty() && ExistingFile(skin) ? skin : QString();
}

void CAppSettings::LoadPosition() {
  const RECT defaultRect{5, 10, 775, 575};
  placement = WINDOWPLACEMENT{};
  // The window placement functions of Windows expect the structure's size in length, and zeroing
  // the structure has just cleared it.
  placement.length = sizeof(WINDOWPLACEMENT);
  placement.rcNormalPosition = defaultRect;
  ClampWindowRectToWorkArea(HKEY_CURRENT_USER, kViewerUserKey, placement, 200, 200, 200, defaultRect);

  QRect monitor;
  if (QGuiApplication::primaryScreen()) monitor = QGuiApplication::primaryScreen()->geometry();
  const int defaultX = monitor.left() + 25;
  // On a 1920 by 1080 screen at the origin the defaults are 25 and 955. Without a screen the
  // rectangle is empty, y comes to -125, and the limit below raises it to 0.
  const int defaultY = monitor.top() + monitor.height() - 125;
  if (m_profile) {
    fullScreenX =
        std::max(0, static_cast<int>(m_profile->GetProfileInt(kPosition, QStringLiteral("FullScreenX"), defaultX)));
    fullScreenY =
        std::max(0, static_cast<int>(m_profile->GetProfileInt(kPosition, QStringLiteral("FullScreenY"), defaultY)));
    wasZoomed = static_cast<int>(m_profile->GetProfileInt(kPosition, QStringLiteral("WasMainWindowZoomed"), 0));
  } else {
    fullScreenX = std::max(0, defaultX);
    fullScreenY = std::max(0, defaultY);
  }
}

void CAppSettings::LoadSharedComputer() {
  // Read from the machine's registry and not from the profile, so it holds for all users. A
  // missing value means not shared, and Save depends on the result.
  sharedComputer = RegQueryDWordValue(HKEY_LOCAL_MACHINE, kViewerUserKey, QStringLiteral("SharedComputer"), 0) != 0;
}

void CAppSettings::LoadExportOptions() {
  // Without a profile the export fields keep the values they had.
  if (!m_profile) return;
  lastExportType = static_cast<int>(m_profile->GetProfileInt(kExportOptions, QStringLiteral("LastExportType"), 1));
  const QString folder = m_profile->GetProfileString(kExportOptions, QStringLiteral("LastExportPath"), QString());
  lastExportFolder = CFolderPath(folder).ToString();
  imageWidth = static_cast<int>(m_profile->GetProfileInt(kExportOptions, QStringLiteral("ImageWidth"), -1));
  imageHeight = static_cast<int>(m_profile->GetProfileInt(kExportOptions, QStringLiteral("ImageHeight"), -1));
}

void CAppSettings::LoadLastUsedFolders() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!folder.isEmpty()) CreateFolderTree(CFolderPath(folder));
  // The result of CreateFolderTree is not looked at, so this test decides whether the documents
  // folder can be used. Otherwise the temporary folder serves, or the root when that path has 260
  // characters or more.
  if (folder.isEmpty() || !IsDirectoryPath(CFilePath(folder))) {
    folder = QDir::tempPath();
    if (folder.size() >= 260) folder = QStringLiteral("/");
  }
  // Every key starts with a folder that ends in one slash; the root "/" stays as it is.
  if (!folder.endsWith(u'/')) folder += u'/';
  for (const char* key :
       {"Last Used VQK", "Last Used ZDImage", "Last File Import", "Last Used VQC", "Last Used VQT", "Last Sound"}) {
    lastUsedFolders.AddKey(QString::fromLatin1(key), folder, false);
  }
}

// Reads CustomColor0 to CustomColor15, the same names Save writes; a missing colour becomes 1.
void CAppSettings::LoadCustomColors() {
  for (int i = 0; i < 16; ++i) {
    customColors[static_cast<size_t>(i)] =
        m_profile ? static_cast<int>(m_profile->GetProfileInt(kSettings, QStringLiteral("CustomColor%1").arg(i), 1))
                  : 1;
  }
}

// Returns 0 when nothing was written and 1 once all values were handed over. The 1 does not vouch
// for the single writes, whose results are not looked at.
int CAppSettings::Save() {
  if (!loaded || !m_profile) return 0;
  // Some forty values, most of them new on a first start: one save of the key store for all.
  platform::CRegistryBatch batch;
  // The names given to these helpers must match the ones Load reads; otherwise the value silently
  // returns to its fallback at the next start.
  auto writeInt = [&](const QString& section, const char* name, int value) {
    m_profile->WriteProfileInt(section, QString::fromLatin1(name), value);
  };
  auto writeText = [&](const QString& section, const char* name, const QString& value) {
    m_profile->WriteProfileString(section, QString::fromLatin1(name), value);
  };
  // This block also holds the printer counts, the auto-save flag and the update check's values. On
  // a shared computer changes to them last only for the current run, even when
  // CAppUpdateSettings::Save is called.
  if (!sharedComputer) {
    SaveWindowPlacementToRegistry(HKEY_CURRENT_USER, kViewerUserKey, placement);
    writeInt(kSaving, "UseAutoSave", useAutoSave);
    writeInt(kPosition, "WasMainWindowZoomed", wasZoomed);
    writeInt(kPosition, "FullScreenX", fullScreenX);
    writeInt(kPosition, "FullScreenY", fullScreenY);
    writeInt(kSettings, "Printer Pages", printerPages);
    writeInt(kSettings, "Printer Copies", printerCopies);
    writeInt(kSettings, "DockedWndOnRight", dockedOnRight);
    writeInt(kSettings, "ToolBarOnBottom", toolbarOnBottom);
    writeInt(kSettings, "StartInDualPage", startInDualPage);
    writeInt(kSettings, "AutoHideSideBar", autoHideSideBar);
    writeInt(kSettings, "GalleryWidth", galleryWidth);
    writeInt(kSettings, "GalleryTreeHeight", galleryTreeHeight);
    writeInt(kSettings, "PageSorterWidth", pageSorterWidth);
    writeInt(kSettings, "AttachmentsWidth", attachmentsWidth);
    writeInt(kSettings, "LastZoom", lastZoom);
    writeText(kSettings, "updateUri", QString::fromStdString(updateAddress));
    writeText(kSettings, "currentVersionId", QString::fromStdString(currentVersion));
    writeInt(kSettings, "lastAutoUpdate", lastUpdateCheck);
  }
  writeInt(kExportOptions, "LastExportType", lastExportType);
  writeText(kExportOptions, "LastExportPath", lastExportFolder);
  writeInt(kExportOptions, "ImageWidth", imageWidth);
  writeInt(kExportOptions, "ImageHeight", imageHeight);
  lastUsedFolders.SaveAll();
  for (int i = 0; i < 16; ++i) {
    m_profile->WriteProfileInt(kSettings, QStringLiteral("CustomColor%1").arg(i), customColors[static_cast<size_t>(i)]);
  }
  return 1;
}

// With a mask of 0, as before Load, every extension gives false.
bool CAppSettings::IsConvertibleSoundExtension(const QString& extension) const {
  return IsConvertible(std::begin(kSoundTypes), std::end(kSoundTypes), soundMask, extension);
}

bool CAppSettings::IsConvertibleVideoExtension(const QString& extension) const {
  return IsConvertible(std::begin(kVideoTypes), std::end(kVideoTypes), videoMask, extension);
}

// MP3 depends on the caller and not on the mask, and has its fixed place after AIFF. With the AIFF
// and WMA bits and withMp3 the result is "*.aif;*.aiff;*.mp3;*.wma".
QString CAppSettings::GetSoundFilePatterns(bool withMp3) const {
  QStringList patterns;
  if (soundMask & media_bits::kAiff) patterns << Patterns(kSoundTypes[0]);
  if (withMp3) patterns << QStringLiteral("*.mp3");
  if (soundMask & media_bits::kWav) patterns << Patterns(kSoundTypes[1]);
  if (soundMask & media_bits::kWma) patterns << Patterns(kSoundTypes[2]);
  return patterns.join(u';');
}

QString CAppSettings::GetVideoFilePatterns(bool withFlv) const {
  QStringList patterns;
  for (const CMediaType& type : kVideoTypes) {
    // FLV takes its place just before MOV, whether or not the MOV bit is set. With the AVI and MP4
    // bits and withFlv the result is "*.avi;*.flv;*.mp4".
    if (type.bit == media_bits::kMov && withFlv) patterns << QStringLiteral("*.flv");
    if (videoMask & type.bit) patterns << Patterns(type);
  }
  return patterns.join(u';');
}

// Created on the first call, with nothing loaded yet; the caller at start-up still has to run
// Load.
CAppSettings& AppSettings() {
  static CAppSettings settings;
  return settings;
}

DWORD GetSoundFormatMask() { return AppSettings().soundMask; }
DWORD GetVideoFormatMask() { return AppSettings().videoMask; }
