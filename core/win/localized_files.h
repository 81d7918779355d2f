// Files and libraries that ship per language in the board software's install folder, under
// "Languages" with one subfolder per language code: the tips text, the licence text, the legal
// notice, help files and language resource libraries. Each lookup falls back from the
// language-and-country folder to the language folder and then to the unlocalised file.
//
// Everything is looked for by absolute path inside the install folder only: with no absolute
// install folder nothing is found (texts and help files are empty, no library loads). A language
// folder, file or library that is a symbolic link counts only when it resolves to a place inside
// the install folder; a library is loaded from its resolved path.
#pragma once

#include <QString>

#include "platform/win/types.h"

// The language of the UI (the language settings' language), and setting it without announcing.
LANGID GetUILanguageId();
void SetUILanguageId(LANGID language);

// True when FindFirstFileW finds the path (wildcards allowed).
bool FindFileExists(const QString& path);
// Makes the module the one the framework takes its resources from.
void SetResourceHandle(HMODULE module);
// Loads the library into the resource loader and makes it the resource module; false (the
// previous module stays) when it does not load.
bool LoadResourceLibrary(const QString& path);
// The program's own resources become the resource module; the resource loader lets go of any
// language library.
void UseProgramResources();

// For a language (0: none), the first that exists of
// <install>/Languages/<language_COUNTRY>/tips<id>.txt and <install>/Languages/<language>/tips<id>.txt
// (the identifier as four lower-case hexadecimal digits), else <install>/tips.txt, whether or not
// that exists. The same for "license" and "IntellectualProperty".
QString GetLocalizedTipsPath(LANGID language);
QString GetLocalizedLicenseTextPath(LANGID language);
QString GetLocalizedLegalNoticePath(LANGID language);

// The first library that loads of <install>/Languages/<language_COUNTRY>/<name><id>.so,
// <install>/Languages/<language>/<name><id>.so and <install>/<name>.so (only the last for
// language 0); null when none does. The caller frees it.
HMODULE LoadLanguageDll(LANGID language, const QString& baseName);
// Makes the language's resource library (<install>/Languages/<language_COUNTRY or language>/
// <name><id>.so) the resource module, else the program's own resources. The name defaults to the
// program's base name.
void LoadLanguageResources(LANGID language, const QString& baseName = QString());
// Sets the application's help file: <install>/Languages/<language_COUNTRY or language>/
// <name><id>.hlp when one exists, else <install>/<name>.hlp. The name defaults to the program's
// base name.
void SetHelpFileForLanguage(LANGID language, const QString& baseName = QString());
// The application's help file; empty until one is set.
QString GetApplicationHelpFile();

// The same for the UI language.
QString GetTipsPathForUILanguage();
QString GetLicenseTextPathForUILanguage();
HMODULE LoadLanguageDllForUILanguage(const QString& baseName);
void LoadLanguageResourceDll(const QString& baseName = QString());
void SetLocalizedHelpFile(const QString& baseName = QString());
