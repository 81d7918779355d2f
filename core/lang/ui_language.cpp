#include "core/lang/ui_language.h"

#include <QDir>
#include <QFileInfo>

#include "core/lang/gui_lang.h"
#include "core/lang/language_settings.h"
#include "core/lang/program_file.h"
#include "core/lang/resource_manager.h"
#include "core/settings/settings_store.h"

namespace {

QString g_programFolder;

// An absolute folder of a stored path (written with "\" or "/"); empty for anything else.
QString FolderOfStoredPath(QString path) {
  path.replace(u'\\', u'/');
  if (!QDir::isAbsolutePath(path)) return {};
  return QFileInfo(path).absolutePath();
}

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString GetProgramFolder() { return g_programFolder.isEmpty() ? GetModuleFolder() : g_programFolder; }

void SetProgramFolder(const QString& folder) { g_programFolder = folder; }

QString GetLanguagesFolder() {
  const QString installed =
      GetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer\\Install Information"),
                       QStringLiteral("PagoraExePath"), QString());
  const QString installedFolder = FolderOfStoredPath(installed);
  if (!installedFolder.isEmpty() && IsFolder(installedFolder + QStringLiteral("/Languages")))
    return installedFolder + QStringLiteral("/Languages");
  const QString program = GetProgramFolder();
  if (program.isEmpty()) return {};
  if (IsFolder(program + QStringLiteral("/Languages"))) return program + QStringLiteral("/Languages");
  return QDir::cleanPath(program + QStringLiteral("/../../Languages"));
}

void LoadUILanguage(LANGID language) { SetResourceLanguage(language, GetLanguagesFolder(), QStringLiteral("Pagora")); }

void StartUILanguage() {
  CKAVRALanguageSettingsCache& settings = GetLanguageSettings();
  LoadUILanguage(settings.GetLanguageId());
  SetGUILang(&settings);
}

void ReloadUILanguage() {
  IGUILang* language = GetGUILang();
  language->Reload();
  LoadUILanguage(language->GetLanguageId());
}
