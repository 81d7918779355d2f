// Choosing and opening the help and tutorial pages.
#include "dialogs/desktop_help_launcher.h"

#include <QFileInfo>

#include "core/lang/language_ids.h"
#include "core/win/registry_values.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/window_constants.h"

namespace {
// Finds the help and tutorial pages in the installation folders recorded in the registry and opens
// them through the shell. Each public opener picks a page with InstallFolder and PageFor, then
// hands it to Open; an empty string passed along means nothing was found and ends as result 0.
const QString kInstallKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kHelpFolderValue = QStringLiteral("HelpFilePath");
const QString kBoardFolderValue = QStringLiteral("Board Directory");
constexpr char kHelpPage[] = "Help/HelpCenterSplash.htm";
constexpr char kTutorialPage[] = "Pagora Tutorial/Pagora-Tutorial.htm";

// The folder of the install information's value, without trailing separators; empty when unset.
QString InstallFolder(const QString& value) {
  QString folder;
  if (!RegQueryStringValue(HKEY_LOCAL_MACHINE, kInstallKey, value, folder)) return {};
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

// The translated page of the language if one exists, else the untranslated one when it exists.
QString PageFor(const QString& folder, const QString& page, LANGID language) {
  // Without this test the page would be looked for from the root of the current drive.
  if (folder.isEmpty()) return {};
  const QString plain = folder + QLatin1Char('/') + page;
  if (language != 0) {
    // The code with the country is tried before the plain language code. With folder C:/Board, a
    // code of de would give C:/Board/Languages/de/Help/HelpCenterSplash.htm.
    for (const QString& code : {GetLanguageCodeWithCountry(language), GetLanguageCode(language)}) {
      if (code.isEmpty()) continue;
      const QString translated = folder + QStringLiteral("/Languages/") + code + QLatin1Char('/') + page;
      if (QFileInfo(translated).isFile()) return translated;
    }
  }
  return QFileInfo(plain).isFile() ? plain : QString();
}

int Open(const QString& page) {
  if (page.isEmpty()) return 0;
  // The local copy keeps the text alive while ShellExecuteW reads it through the pointer.
  const std::u16string file = page.toStdU16String();
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", reinterpret_cast<LPCWSTR>(file.c_str()), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; smaller ones are error codes, such as 2
  // for a file not found.
  return result > 32 ? 1 : 0;
}
}  // namespace

QString CDesktopHelpLauncher::HelpPage() const {
  QString folder = InstallFolder(kHelpFolderValue);
  // The board folder is used only when the help folder is unset or empty, not when the page is
  // missing from it.
  if (folder.isEmpty()) folder = InstallFolder(kBoardFolderValue);
  return PageFor(folder, QLatin1String(kHelpPage), m_language);
}

QString CDesktopHelpLauncher::TutorialPage() const {
  return PageFor(InstallFolder(kBoardFolderValue), QLatin1String(kTutorialPage), m_language);
}

int CDesktopHelpLauncher::OpenHelp(DWORD, UINT) { return Open(HelpPage()); }

int CDesktopHelpLauncher::OpenTutorial(DWORD, UINT) { return Open(TutorialPage()); }
