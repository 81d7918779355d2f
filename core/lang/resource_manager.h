// The translator: every user-visible text is written in English and looked up in the tables of
// the UI language at run time. The tables are ".strings" files named by the table name, in the
// subfolders of the tables folder named by the language code and by the language-and-country
// code (Languages/fr/Pagora.strings, then Languages/fr_FR/Pagora.strings, whose entries win).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

// The pseudo-language, in which every text becomes "Bork" + text + " BorkBork".
constexpr LANGID kPseudoLanguage = 0xFFFF;

class IKavraResourceManager {
 public:
  virtual ~IKavraResourceManager() = default;
  // The translation of an English text (UTF-8).
  virtual QString Translate(std::string_view english) = 0;
  // When the part of the text before its first tab has a preferred mnemonic, the text becomes the
  // text with that mnemonic, followed by the tab and the rest, and the answer is true.
  virtual bool ApplyHotkeyText(QString& text) = 0;
  // The East-Asian form of a menu item: its parts (the text with its mnemonic, then up to two
  // further parts) end at the first empty part; the translation carries the mnemonic as " (&X)".
  virtual QString TranslateMenuText(const QStringList& parts) = 0;
  // The English text whose translation the text is, or the text itself.
  virtual QString ReverseTranslate(const QString& text) = 0;
  // An accelerator text such as "Ctrl+Shift+Del" with every part before a "+" translated; the key
  // itself stays.
  virtual QString TranslateKeyNames(const QString& accelerator) = 0;
  virtual LANGID GetLanguageId() = 0;
};

class CResourceManagerWin32 final : public IKavraResourceManager {
 public:
  QString Translate(std::string_view english) override;
  bool ApplyHotkeyText(QString& text) override;
  QString TranslateMenuText(const QStringList& parts) override;
  QString ReverseTranslate(const QString& text) override;
  QString TranslateKeyNames(const QString& accelerator) override;
  LANGID GetLanguageId() override { return m_language; }

  // Reads the tables of the language from the folder; true when a table folder of the language
  // exists. An empty folder leaves the tables empty.
  bool Load(LANGID language, const QString& tablesFolder, const QString& tableName);
  // Reads one table file (the folder's "<table name>.strings"); without append both tables are
  // emptied first. E_INVALIDARG when the file cannot be read or is empty.
  HRESULT LoadStringsFile(const QString& folder, const QString& tableName, bool append);
  // The translation; the English text itself when it has none (or an empty one).
  QString TranslateString(const QString& english) const;
  // True when every space-separated word of the text is a product name.
  bool IsOnlyProductWords(const QString& text) const;

 private:
  QString m_languageCode;
  QString m_languageCountryCode;
  LANGID m_language = 0;
  QString m_countryFolder;
  QString m_languageFolder;
  QHash<QString, QString> m_forward;
  QHash<QString, QString> m_reverse;
  QHash<QString, QString> m_hotkeys;
};

// Sets the language, tables folder and table name of the translator. The same language again
// changes nothing (a new folder or name is then ignored); another one drops the current instance,
// so the next GetResourceManager reads the new tables.
void SetResourceLanguage(LANGID language, const QString& tablesFolder, const QString& tableName);
// The process-wide translator, made and loaded on first use.
IKavraResourceManager* GetResourceManager();
// Deletes the translator (at exit).
void ReleaseResourceManager();
