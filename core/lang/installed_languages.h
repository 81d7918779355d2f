// The languages installed with the board software, listed in "languages.xml": a root element with
// one child per language, its attributes "ID" (hexadecimal), "Code", "NativeName" and
// "EnglishName".
#pragma once

#include <QList>
#include <QString>

#include "platform/win/types.h"

struct CInstalledLanguage {
  LANGID id = 0;
  // A table of the language ("<code>.xml") is installed beside "languages.xml".
  bool available = false;
  QString displayName;
  QString code;
};

// An attribute of the language in the installation's "languages.xml", else in the board
// software's; empty when the language is not listed, its identifier as "%.4X" when neither file
// can be read.
QString GetInstalledLanguageName(LANGID language, const QString& attribute);
// The name shown for a language: the system's name of it, else the installed name.
QString GetLanguageDisplayName(LANGID language);
// Adds the languages of the folder's "Languages/languages.xml" to the list.
void LoadInstalledLanguages(const QString& folder, QList<CInstalledLanguage>& languages);
// Fills the list with the installed languages that are available; answers their number, -1
// without a list.
int GetAvailableLanguages(const QString& folder, QList<CInstalledLanguage>* languages);
