// Where the installation's language files are, and loading the translation tables for the UI
// language: at start-up and again when another program announces a language change.
#pragma once

#include <QString>

#include "platform/win/types.h"

// The folder of the running program; a test may put another in its place (empty restores it).
QString GetProgramFolder();
void SetProgramFolder(const QString& folder);

// The installation's "Languages" folder, which holds the translation tables and "languages.xml":
// beside the program named by the setting "PagoraExePath" (machine-wide, under
// "Software\KAVRA Technologies Inc.\PGIViewer\Install Information"), else in the running
// program's folder, else two folders above it. Only absolute folders are taken.
QString GetLanguagesFolder();

// Points the translator at the language's tables: SetResourceLanguage(language, the languages
// folder, "Pagora"), and Qt's own texts (its file dialogs, standard buttons, edit menus) at Qt's
// translations for the language. No failure is reported.
void LoadUILanguage(LANGID language);

// Qt's translations of itself for the language ("qtbase" in Qt's translations folder), replacing
// those loaded before; with language 0, or none installed for it, Qt speaks English. Nothing
// without an application object.
void LoadToolkitTranslations(LANGID language);

// Start-up: the language settings are loaded, the tables of their language are loaded, and the
// settings become the current UI language.
void StartUILanguage();

// What a main window does first with the language-change message: the current language reads its
// settings again and the tables follow its language. The caller then renews its own texts and
// tells its observers (NotifyGUILangChange).
void ReloadUILanguage();
