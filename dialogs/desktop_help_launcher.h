// CDesktopHelpLauncher: opens the program's help and tutorial pages, in the user's interface
// language where a translated copy is installed, with the desktop's opener.
//
// Rules: the help folder comes from the board software's install information in the settings
// store ("HelpFilePath", else "Board Directory"); an empty folder is refused, never joined into a
// path from the file system's root. A language's page is looked for with its language-and-country
// code first, then its two-letter code, then the untranslated page. The desktop's opener cannot
// open a topic by context number, so the help page itself opens; the context is not used.
#pragma once

#include <QString>

#include "dialogs/help_launcher.h"
#include "platform/win/types.h"

class CDesktopHelpLauncher final : public IHelpLauncher {
 public:
  // The interface language (0: none chosen) the pages are looked up for.
  explicit CDesktopHelpLauncher(LANGID language) : m_language(language) {}

  void ShowHelp(HWND, DWORD contextId, UINT command) override { OpenHelp(contextId, command); }
  // 1 when a help page opened, 0 when none exists or the opener failed.
  int OpenHelp(DWORD data, UINT command);
  int OpenTutorial(DWORD data, UINT command);

  // The page that would open, or empty.
  QString HelpPage() const;
  QString TutorialPage() const;

 private:
  LANGID m_language;
};
