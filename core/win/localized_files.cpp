#include "core/win/localized_files.h"

#include <QFileInfo>
#include <QStringList>

#include "core/lang/language_ids.h"
#include "core/lang/language_settings.h"
#include "core/lang/program_file.h"
#include "core/win/board_tools_launcher.h"
#include "core/win/library_loader.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/files.h"
#include "platform/win/numbers.h"
#include "platform/win/process.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

QString g_helpFile;

// The board software's install folder when it is an absolute path; empty otherwise, so that
// nothing is looked for relative to the working folder or the file system's root.
QString InstallFolder() {
  const QString folder = CBoardToolsLauncher().GetBoardInstallDirectory();
  return folder.startsWith(u'/') ? folder : QString();
}

QString LanguageNumber(LANGID language) { return QString::fromStdString(platform::CFormat("%.4x", language)); }

// <install>/Languages/<code>/<file> for the language-and-country code, then the language code.
QStringList LanguageFolderCandidates(const QString& install, LANGID language, const QString& file) {
  if (install.isEmpty()) return {};
  const QString languages = install + QStringLiteral("/Languages/");
  return {languages + GetLanguageCodeWithCountry(language) + u'/' + file,
          languages + GetLanguageCode(language) + u'/' + file};
}

// The path of the entry FindFirstFileW finds for the path, with the entry's name as the file
// system has it; empty when none is found.
QString FindExistingFile(const QString& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(WStr(path), &data);
  if (find == INVALID_HANDLE_VALUE) return {};
  FindClose(find);
  return path.left(path.lastIndexOf(u'/') + 1) + platform::QStr(data.cFileName);
}

// The path with every symbolic link resolved, when it exists and lies inside the install folder
// (itself resolved); empty otherwise. A language folder or file that links elsewhere is not
// followed out of the installation.
QString ResolvedInsideInstall(const QString& install, const QString& path) {
  const QString root = QFileInfo(install).canonicalFilePath();
  const QString resolved = QFileInfo(path).canonicalFilePath();
  if (root.isEmpty() || resolved.isEmpty()) return {};
  const QString prefix = root.endsWith(u'/') ? root : root + u'/';
  return resolved.startsWith(prefix) ? resolved : QString();
}

// The first candidate that exists inside the install folder, as FindExistingFile names it.
QString FirstExistingInside(const QString& install, const QStringList& candidates) {
  for (const QString& candidate : candidates) {
    const QString found = FindExistingFile(candidate);
    if (!found.isEmpty() && !ResolvedInsideInstall(install, found).isEmpty()) return found;
  }
  return {};
}

// The localized text file of the stem ("tips") for the language, else the unlocalised one.
QString LocalizedTextPath(LANGID language, const QString& stem) {
  const QString install = InstallFolder();
  if (install.isEmpty()) return {};
  if (language != 0) {
    const QString file = stem + LanguageNumber(language) + QStringLiteral(".txt");
    if (QString found = FirstExistingInside(install, LanguageFolderCandidates(install, language, file));
        !found.isEmpty())
      return found;
  }
  return install + u'/' + stem + QStringLiteral(".txt");
}

QString LanguageLibraryName(const QString& baseName, LANGID language) {
  return baseName + LanguageNumber(language) + QStringLiteral(".so");
}

QString BaseNameOrProgram(const QString& baseName) { return baseName.isEmpty() ? GetModuleBaseName() : baseName; }

}  // namespace

LANGID GetUILanguageId() { return GetLanguageSettings().GetLanguageId(); }

void SetUILanguageId(LANGID language) { GetLanguageSettings().SetLanguageId(language, false); }

bool FindFileExists(const QString& path) { return !FindExistingFile(path).isEmpty(); }

void SetResourceHandle(HMODULE module) {
  const auto& setResourceHandle = WindowLayerCalls().setResourceHandle;
  if (setResourceHandle) setResourceHandle(module);
}

bool LoadResourceLibrary(const QString& path) {
  CLibraryLoader& loader = GetResourceLoader();
  if (loader.Load(WStr(path)) != 0) return false;
  loader.MakeResourceHandle();
  return true;
}

void UseProgramResources() {
  GetResourceLoader().Unload();
  SetResourceHandle(GetModuleHandleW(nullptr));
}

QString GetLocalizedTipsPath(LANGID language) { return LocalizedTextPath(language, QStringLiteral("tips")); }

QString GetLocalizedLicenseTextPath(LANGID language) { return LocalizedTextPath(language, QStringLiteral("license")); }

QString GetLocalizedLegalNoticePath(LANGID language) {
  return LocalizedTextPath(language, QStringLiteral("IntellectualProperty"));
}

HMODULE LoadLanguageDll(LANGID language, const QString& baseName) {
  const QString install = InstallFolder();
  if (install.isEmpty()) return nullptr;
  QStringList candidates;
  if (language != 0) candidates = LanguageFolderCandidates(install, language, LanguageLibraryName(baseName, language));
  candidates.append(install + u'/' + baseName + QStringLiteral(".so"));
  for (const QString& candidate : candidates) {
    const QString library = ResolvedInsideInstall(install, candidate);
    if (HMODULE module = library.isEmpty() ? nullptr : LoadLibraryW(WStr(library))) return module;
  }
  return nullptr;
}

void LoadLanguageResources(LANGID language, const QString& baseName) {
  if (language != 0) {
    const QString install = InstallFolder();
    const QString name = LanguageLibraryName(BaseNameOrProgram(baseName), language);
    for (const QString& candidate : LanguageFolderCandidates(install, language, name)) {
      const QString library = ResolvedInsideInstall(install, candidate);
      if (!library.isEmpty() && LoadResourceLibrary(library)) return;
    }
  }
  UseProgramResources();
}

void SetHelpFileForLanguage(LANGID language, const QString& baseName) {
  const QString install = InstallFolder();
  const QString name = BaseNameOrProgram(baseName);
  QString help;
  if (language != 0)
    help = FirstExistingInside(
        install, LanguageFolderCandidates(install, language, name + LanguageNumber(language) + QStringLiteral(".hlp")));
  if (help.isEmpty() && !install.isEmpty()) help = install + u'/' + name + QStringLiteral(".hlp");
  g_helpFile = help;
}

QString GetApplicationHelpFile() { return g_helpFile; }

QString GetTipsPathForUILanguage() { return GetLocalizedTipsPath(GetUILanguageId()); }

QString GetLicenseTextPathForUILanguage() { return GetLocalizedLicenseTextPath(GetUILanguageId()); }

HMODULE LoadLanguageDllForUILanguage(const QString& baseName) { return LoadLanguageDll(GetUILanguageId(), baseName); }

void LoadLanguageResourceDll(const QString& baseName) { LoadLanguageResources(GetUILanguageId(), baseName); }

void SetLocalizedHelpFile(const QString& baseName) { SetHelpFileForLanguage(GetUILanguageId(), baseName); }
