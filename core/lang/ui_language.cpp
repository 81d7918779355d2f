/*
 * Finds the folder of the language tables and points the program's own texts and Qt's texts at one
 * language. Start-up and reload both go through LoadUILanguage: start-up takes the language from
 * the settings cache and makes that cache the current UI language, while a reload asks the current
 * language object. StartUILanguage therefore has to run before ReloadUILanguage can follow its
 * settings.
 */
#include "core/lang/ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/lang/gui_lang.h"
#include "core/lang/language_ids.h"
#include "core/lang/language_settings.h"
#include "core/lang/program_file.h"
#include "core/lang/resource_manager.h"
#include "core/settings/settings_store.h"

namespace {

QString g_programFolder;

// An absolute folder of a stored path (written with "\" or "/"); empty for anything else.
QString FolderOfStoredPath(QString path) {
  // "C:\Apps\Pagora.exe" becomes "C:/Apps/Pagora.exe", whose folder is "C:/Apps"; the last
  // component is dropped without looking at the disk.
  path.replace(u'\\', u'/');
  if (!QDir::isAbsolutePath(path)) return {};
  return QFileInfo(path).absolutePath();
}

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The application object owns Qt's translations; they are found again by this name.
const QString kToolkitTranslations = QStringLiteral("toolkit translations");

}  // namespace

QString GetProgramFolder() { return g_programFolder.isEmpty() ? GetModuleFolder() : g_programFolder; }

void SetProgramFolder(const QString& folder) { g_programFolder = folder; }

QString GetLanguagesFolder() {
  const QString installed =
      GetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer\\Install Information"),
                       QStringLiteral("PagoraExePath"), QString());
  const QString installedFolder = FolderOfStoredPath(installed);
  // A setting left behind by a removed installation does not win: its folder must still hold
  // "Languages".
  if (!installedFolder.isEmpty() && IsFolder(installedFolder + QStringLiteral("/Languages")))
    return installedFolder + QStringLiteral("/Languages");
  const QString program = GetProgramFolder();
  if (program.isEmpty()) return {};
  if (IsFolder(program + QStringLiteral("/Languages"))) return program + QStringLiteral("/Languages");
  // The last resort is not checked for existence: "C:/Pagora/bin/x64" gives "C:/Pagora/Languages".
  return QDir::cleanPath(program + QStringLiteral("/../../Languages"));
}

void LoadUILanguage(LANGID language) {
  SetResourceLanguage(language, GetLanguagesFolder(), QStringLiteral("Pagora"));
  LoadToolkitTranslations(language);
}

void LoadToolkitTranslations(LANGID language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // A translator deleted takes itself out of the application.
  delete app->findChild<QTranslator*>(kToolkitTranslations, Qt::FindDirectChildrenOnly);
  // The old translator is already deleted here, so language 0 leaves Qt with its built-in English.
  if (language == 0) return;
  auto* translator = new QTranslator(app);
  translator->setObjectName(kToolkitTranslations);
  const QLocale locale(GetLanguageCodeWithCountry(language));
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app->installTranslator(translator);
  } else {
    delete translator;
  }
}

void StartUILanguage() {
  CKAVRALanguageSettingsCache& settings = GetLanguageSettings();
  LoadUILanguage(settings.GetLanguageId());
  SetGUILang(&settings);
}

void ReloadUILanguage() {
  IGUILang* language = GetGUILang();
  // Reload comes first, or the tables would follow the language from before the change.
  language->Reload();
  LoadUILanguage(language->GetLanguageId());
}
