/*
 * Settles whether usage is logged, opens the log with a block of start events, and later zips it
 * and passes it on. The consent answer and the install identifier are kept in the settings; the
 * prompt and the uploader are function pointers held here, null until installed. StartUsageLogging
 * does not look at the consent, so QueryUsageLoggingConsent has to be asked first. The upload
 * needs a recording collector and ends by deleting it, so a log is handed on at most once.
 */
#include "core/stats/usage_logging.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "core/lang/program_file.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/win/system_facts.h"
#include "platform/com/guid.h"
#include "platform/win/clock.h"
#include "platform/win/numbers.h"

namespace {

const QString kViewerKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
const QString kLoggingOffered = QStringLiteral("UELogging");
const QString kUserAnswer = QStringLiteral("QueryLogUE");
const QString kInstallIdentifier = QStringLiteral("UEGUID");

UsageConsentPrompt g_prompt = nullptr;
UsageLogUploader g_uploader = nullptr;

// Four decimal numbers of a new UUID: its first field (signed), its second and third, and one
// number folded from its last eight bytes.
QString NewInstallIdentifier() {
  const GUID guid = platform::NewGuid();
  DWORD folded = 0;
  // Bytes 0 and 4 share the lowest eight bits, 1 and 5 the next eight, and so on. The bytes 01 02
  // 03 04 05 06 07 08 fold to 0x0C040404.
  for (int i = 0; i < 8; ++i) folded ^= static_cast<DWORD>(guid.Data4[i]) << (8 * (i % 4));
  return QString::fromStdString(platform::CFormat("%d%u%u%d", static_cast<int>(guid.Data1), guid.Data2,
                                                  guid.Data3, static_cast<int>(folded)));
}

// The last six bytes of a new GUID as "XX-XX-XX-XX-XX-XX".
QString NewGuidTail() {
  const GUID guid = platform::NewGuid();
  const BYTE* b = guid.Data4;
  return QString::fromStdString(
      platform::CFormat("%02X-%02X-%02X-%02X-%02X-%02X", b[2], b[3], b[4], b[5], b[6], b[7]));
}

// Null while the silent collector is in use. GetStatCollector installs a silent one when there is
// none, so a call before StartUsageLogging would make the later install do nothing.
CPGStatCollector* RecordingCollector() { return dynamic_cast<CPGStatCollector*>(GetStatCollector()); }

}  // namespace

void SetUsageConsentPrompt(UsageConsentPrompt prompt) { g_prompt = prompt; }
void SetUsageLogUploader(UsageLogUploader uploader) { g_uploader = uploader; }

bool QueryUsageLoggingConsent() {
  if (GetSettingInt(0, kViewerKey, kLoggingOffered, 0) == 0) return false;
  // The default of -1 keeps a missing answer apart from a stored 0.
  const int answer = GetSettingInt(1, kViewerKey, kUserAnswer, -1);
  if (answer == 1 || answer == 0) return answer == 1;
  const int asked = g_prompt ? g_prompt() : -1;
  if (asked == 1 || asked == 0) SetSettingInt(1, kViewerKey, kUserAnswer, asked);
  return asked == 1;
}

void StartUsageLogging(const QString& applicationKey) {
  const std::string time = FormatLogTime();
  const std::string date = FormatLogDate();
  QString identifier = GetSettingString(1, kViewerKey, kInstallIdentifier, QString());
  if (identifier.isEmpty()) {
    identifier = NewInstallIdentifier();
    SetSettingString(1, kViewerKey, kInstallIdentifier, identifier);
  }
  QString logName = identifier + u'.' + applicationKey + QStringLiteral(".win.") + QString::fromStdString(date) +
                    u'.' + QString::fromStdString(time);
  // Windows allows neither character in a file name. The date 3/7/2025 and the time 9:5 end the
  // name as "3.7.2025.9.5".
  logName.replace(u'/', u'.').replace(u':', u'.');
  InstallStatCollector(true, logName);

  IStatCollector* collector = GetStatCollector();
  collector->Log(2, "i", GetTickCount());
  collector->Log(2, "s", time);
  collector->Log(2, "s", date);
  collector->Log(18, "u", u"KAVRA Pagora Interactive Viewer");
  collector->Log(17, "iu", 0, NewGuidTail());
  collector->Log(17, "iu", 1, identifier);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Qt gives the size in device-independent pixels; 1280 x 720 at a ratio of 1.5 is logged as 1920
  // x 1080.
  const QSize pixels = screen ? screen->size() * screen->devicePixelRatio() : QSize(0, 0);
  collector->Log(0, "si", "hres", pixels.width());
  collector->Log(0, "si", "vres", pixels.height());
  const CSystemFacts& system = GetSystemFacts();
  if (system.versionReadable)
    collector->Log(0, "siii", "OS", system.platformId, system.majorVersion, system.minorVersion);
  collector->Log(0, "ss", "pg", GetModuleVersionString().toStdString());
}

void UploadUsageLog() {
  CPGStatCollector* collector = RecordingCollector();
  if (!collector) return;
  const CFilePath log = collector->GetLogPath();
  const CFilePath zip = MakeUniqueTempPath(QStringLiteral(".zip"), log.GetTitle());
  // This has to run before the collector goes, because its destructor deletes the log. The zip is
  // deleted right after the call, so the uploader must be done with it when it returns.
  if (ZipSingleFile(log, zip) && g_uploader) g_uploader(zip);
  DeleteFileForced(zip);
  DeleteStatCollector();
}

void UploadUsageLogAtExit() {
  if (RecordingCollector() && GetSettingInt(1, kViewerKey, kUserAnswer, 0) == 1) UploadUsageLog();
}

std::string FormatLogDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return platform::CFormat("%d/%d/%d", now.wMonth, now.wDay, now.wYear);
}

std::string FormatLogTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return platform::CFormat("%d:%d", now.wHour, now.wMinute);
}
