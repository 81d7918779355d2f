/*
 * Builds the list of installed languages from languages.xml and gives each one a readable name.
 * LoadInstalledLanguages makes a record for each child element with a nonzero ID and takes its
 * text from GetLanguageDisplayName, which asks the system first and turns to
 * GetInstalledLanguageName when the system has no name. That fallback parses the XML again on
 * every call, since nothing is cached here. Display names also depend on the current language
 * settings, so a list built before a change of UI direction keeps its old texts.
 */
#include "core/lang/installed_languages.h"

#include <tinyxml.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

#include "core/lang/language_settings.h"
#include "core/lang/ui_language.h"
#include "core/settings/settings_store.h"
#include "core/win/system_facts.h"
#include "core/xml/xml_reader.h"
#include "platform/win/locale.h"
#include "platform/win/numbers.h"
#include "platform/win/text.h"

namespace {

const QString kLanguagesFile = QStringLiteral("languages.xml");

// A document without a root element counts as a failure, which is why callers use RootElement()
// without testing it.
bool LoadXml(const QString& path, TiXmlDocument& document) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  return SUCCEEDED(ParseXmlString(document, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) &&
         document.RootElement();
}

// The "ID" attribute, read as "%x" reads it.
LANGID IdOf(const TiXmlElement& element) {
  // Base 16 turns "040C" into 1036. A missing attribute or a text that is not hexadecimal gives 0,
  // which LoadInstalledLanguages takes as no language.
  const char* id = element.Attribute("ID");
  return id ? static_cast<LANGID>(std::strtoul(id, nullptr, 16)) : 0;
}

QString LocaleText(LANGID language, LCTYPE item) { return platform::QStr(platform::LocaleText(language, item)); }

QString BoardDirectory() {
  QString folder = GetSettingString(
      0, QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information"),
      QStringLiteral("Board Directory"), QString());
  folder.replace(u'\\', u'/');
  // Only an absolute path is accepted, so a relative setting cannot be resolved against the
  // current directory. Callers treat the empty result as no board folder.
  return QDir::isAbsolutePath(folder) ? folder : QString();
}

}  // namespace

QString GetInstalledLanguageName(LANGID language, const QString& attribute) {
  TiXmlDocument document;
  const QString board = BoardDirectory();
  const QString languages = GetLanguagesFolder();
  // The board's file is opened only when the first one cannot be loaded. A language absent from a
  // readable first file is therefore not looked up in the second.
  if ((languages.isEmpty() || !LoadXml(languages + u'/' + kLanguagesFile, document)) &&
      (board.isEmpty() || !LoadXml(board + QStringLiteral("/Languages/") + kLanguagesFile, document)))
    return QString::fromStdString(platform::CFormat("%.4X", static_cast<unsigned>(language)));
  const std::string name = attribute.toStdString();
  for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    // The first matching element decides, even when it lacks the attribute; later duplicates are
    // not consulted.
    if (IdOf(*child) == language) {
      const char* value = child->Attribute(name.c_str());
      return value ? QString::fromUtf8(value) : QString();
    }
  }
  return {};
}

QString GetLanguageDisplayName(LANGID language) {
  QString name;
  if (IsWindowsNT4OrLater()) {
    name = LocaleText(language, LOCALE_SNATIVELANGNAME);
    // English and Portuguese each occur here with two countries (1033 and 2057, 1046 and 2070).
    // The native language name alone would not tell them apart, so the country is added.
    if (!name.isEmpty() && (language == 1033 || language == 1046 || language == 2057 || language == 2070)) {
      const QString country = LocaleText(language, LOCALE_SNATIVECTRYNAME);
      if (!country.isEmpty()) name += QStringLiteral(" (") + country + u')';
    }
    if (name.isEmpty()) name = GetInstalledLanguageName(language, QStringLiteral("NativeName"));
  } else {
    name = LocaleText(language, LOCALE_SLANGUAGE | LOCALE_USE_CP_ACP);
    static const LANGID kKeepCountry[] = {1028, 1033, 1044, 1046, 2052, 2057, 2070};
    const bool keepCountry =
        std::find(std::begin(kKeepCountry), std::end(kKeepCountry), language) != std::end(kKeepCountry);
    // This system name carries its country in parentheses. In "French (France)" open is 7 and
    // close is 14, so eight characters go. The languages in kKeepCountry keep theirs.
    if (!name.isEmpty() && !keepCountry) {
      const qsizetype open = name.indexOf(u'(');
      const qsizetype close = name.indexOf(u')');
      if (open >= 0 && close >= open) name.remove(open, close - open + 1);
    }
    if (name.isEmpty())
      name = language == 1033 || language == 4105 ? QStringLiteral("English (United States)")
                                                  : GetInstalledLanguageName(language, QStringLiteral("EnglishName"));
  }
  // U+200E is the invisible left-to-right mark. It keeps a closing parenthesis in place in a
  // right-to-left UI, but it also makes the text unequal to the plain name.
  if (GetLanguageSettings().IsRightToLeft() && !name.isEmpty()) name += QChar(0x200E);
  return name;
}

void LoadInstalledLanguages(const QString& folder, QList<CInstalledLanguage>& languages) {
  const QString languagesFolder = folder + QStringLiteral("/Languages/");
  TiXmlDocument document;
  if (!LoadXml(languagesFolder + kLanguagesFile, document)) return;
  for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    CInstalledLanguage record;
    record.id = IdOf(*child);
    // An ID of 0 means that the attribute was missing or unreadable, so the element is skipped.
    if (record.id == 0) continue;
    const char* code = child->Attribute("Code");
    record.code = code ? QString::fromUtf8(code) : QString();
    record.available = QFileInfo::exists(languagesFolder + record.code + QStringLiteral(".xml"));
    record.displayName = GetLanguageDisplayName(record.id);
    languages.append(record);
  }
}

// The list is emptied before loading, so an unreadable languages.xml gives 0 and an empty list,
// not the previous content.
int GetAvailableLanguages(const QString& folder, QList<CInstalledLanguage>* languages) {
  if (!languages) return -1;
  languages->clear();
  QList<CInstalledLanguage> installed;
  LoadInstalledLanguages(folder, installed);
  for (const CInstalledLanguage& language : installed)
    if (language.available) languages->append(language);
  return static_cast<int>(languages->size());
}
