/*
 * Translates English texts with hash tables filled from the UI language's .strings files.
 * SetResourceLanguage only records what to load; the first GetResourceManager after it creates the
 * translator and calls Load, which reads the language folder, then the country folder, then builds
 * the mnemonic table from a special entry. Lookups fall back to the text they were given, so
 * missing tables leave the program in English. The process-wide instance is owned here, and
 * callers only borrow the pointer.
 */
#include "core/lang/resource_manager.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#include "core/lang/language_ids.h"
#include "core/lang/strings_file.h"

namespace {

const QString kHotkeysKey = QStringLiteral("@@HOTKEYS");
// Comma-separated pairs of a plain text and the same text with its mnemonic, used when the tables
// have no entry for kHotkeysKey.
const QString kDefaultHotkeys = QStringLiteral("Save As=Save &As,Exit=E&xit,Cut=Cu&t");
constexpr char16_t kByteOrderMark = 0xFEFF;

struct TranslatorSettings {
  LANGID language = 0;
  QString tablesFolder;
  QString tableName;
  std::unique_ptr<CResourceManagerWin32> instance;
};
// A local static is built on first use, so the translator may be asked for during static
// initialization elsewhere.
TranslatorSettings& Settings() {
  static TranslatorSettings settings;
  return settings;
}

// Requires an absolute path, since QDir would resolve a relative one against the current
// directory.
bool IsFolder(const QString& path) { return QDir::isAbsolutePath(path) && QDir(path).exists(); }

}  // namespace

// ---- loading ------------------------------------------------------------------------------------

bool CResourceManagerWin32::Load(LANGID language, const QString& tablesFolder, const QString& tableName) {
  // Set before anything else, because TranslateString, used below for the mnemonics, tests it for
  // the pseudo-language.
  m_language = language;
  bool found = false;
  if (!tablesFolder.isEmpty()) {
    m_languageCode = GetLanguageCode(language);
    m_languageCountryCode = GetLanguageCodeWithCountry(language);
    m_languageFolder = tablesFolder + u'/' + m_languageCode;
    m_countryFolder = tablesFolder + u'/' + m_languageCountryCode;
    found = IsFolder(m_languageFolder) || IsFolder(m_countryFolder);
    // The order gives the country its precedence: the first call empties the tables, the second
    // adds to them and replaces equal keys. The results are ignored because either file may be
    // absent; the return value of Load speaks only of folders.
    LoadStringsFile(m_languageFolder, tableName, false);
    LoadStringsFile(m_countryFolder, tableName, true);
  }
  QString hotkeys = TranslateString(kHotkeysKey);
  // An untranslated key comes back unchanged, which signals that the tables have no such entry.
  // The pseudo-language returns a decorated key instead, which holds no "=", so it ends up with no
  // mnemonics.
  if (hotkeys == kHotkeysKey) hotkeys = kDefaultHotkeys;
  m_hotkeys.clear();
  for (const QString& item : hotkeys.split(u',')) {
    const qsizetype equals = item.indexOf(u'=');
    // "Exit=E&xit" splits at index 4 into the key "Exit" and the value "E&xit". Items without "="
    // are skipped.
    if (equals >= 0) m_hotkeys.insert(item.left(equals), item.mid(equals + 1));
  }
  return found;
}

HRESULT CResourceManagerWin32::LoadStringsFile(const QString& folder, const QString& tableName, bool append) {
  QFile file(folder + u'/' + tableName + QStringLiteral(".strings"));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // Returns before the tables are cleared, so a failed read leaves them as they were.
  if (bytes.isEmpty()) return E_INVALIDARG;
  if (!append) {
    m_forward.clear();
    m_reverse.clear();
  }
  auto* raw = reinterpret_cast<BYTE*>(bytes.data());
  // FE FF marks big-endian UTF-16, which is swapped to little-endian; any other content is taken
  // as little-endian already. The size test comes first and, with empty content already excluded,
  // guarantees the two bytes that are looked at.
  if (bytes.size() % 2 == 0 && raw[0] == 0xFE && raw[1] == 0xFF) SwapUtf16Bytes(raw, static_cast<size_t>(bytes.size()));
  std::vector<char16_t> text(static_cast<size_t>(bytes.size() / 2));
  // Units are put together byte by byte, so the result does not depend on the machine's byte
  // order. An odd last byte is dropped.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));

  const int end = static_cast<int>(text.size());
  // The byte order mark is skipped; otherwise it would become part of the first key.
  int index = !text.empty() && text[0] == kByteOrderMark ? 1 : 0;
  char16_t key[kStringsTokenCapacity];
  char16_t value[kStringsTokenCapacity];
  while (index >= 0) {
    index = TokenizeStringsFile(text.data(), index, end, key, kStringsTokenCapacity, kStringsFileDelimiters,
                                kStringsFileDelimiterCount);
    if (index < 0) break;
    // A negative index here does not discard the pair: the last value of a file may lack a closing
    // delimiter. The pair is stored and the loop then ends.
    index = TokenizeStringsFile(text.data(), index, end, value, kStringsTokenCapacity, kStringsFileDelimiters,
                                kStringsFileDelimiterCount);
    // A key whose translation is missing at the end of the file is left out.
    if (value[0] == 0) break;
    const QString english = QString::fromUtf16(key);
    const QString translation = QString::fromUtf16(value);
    m_forward.insert(english, translation);
    // When two English texts share a translation, the later one wins in this direction. A
    // translation replaced by the country file still leads back to its English text.
    m_reverse.insert(translation, english);
  }
  return S_OK;
}

// ---- translation --------------------------------------------------------------------------------

QString CResourceManagerWin32::TranslateString(const QString& english) const {
  if (m_language == kPseudoLanguage) return QStringLiteral("Bork") + english + QStringLiteral(" BorkBork");
  const QString translation = m_forward.value(english);
  return translation.isEmpty() ? english : translation;
}

QString CResourceManagerWin32::Translate(std::string_view english) {
  return TranslateString(QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size())));
}

bool CResourceManagerWin32::ApplyHotkeyText(QString& text) {
  const qsizetype tab = text.indexOf(u'\t');
  // With no tab, left(-1) yields the whole text. "Save As\tCtrl+S" is looked up as "Save As" and
  // becomes "Save &As\tCtrl+S".
  auto hotkey = m_hotkeys.constFind(text.left(tab));
  if (hotkey == m_hotkeys.constEnd()) return false;
  text = tab < 0 ? *hotkey : *hotkey + text.mid(tab);
  return true;
}

QString CResourceManagerWin32::TranslateMenuText(const QStringList& parts) {
  qsizetype count = 0;
  while (count < parts.size() && !parts[count].isEmpty()) ++count;
  if (count == 0) return {};
  const QString& text = parts[0];
  const qsizetype ampersand = text.indexOf(u'&');
  // The letter after "&" becomes the mnemonic, or the first letter when there is none: "E&xit"
  // gives "X" and the suffix " (&X)".
  const QString letter = (ampersand < 0 ? text.left(1) : text.mid(ampersand + 1, 1)).toUpper();
  const QString suffix = QStringLiteral(" (&") + letter + u')';
  // A copy, because remove works in place; the tables are searched for the text without its "&".
  QString plain = text;
  const QString translation = TranslateString(plain.remove(u'&'));
  switch (count) {
    case 1: return translation + suffix;
    case 2: return translation + suffix + u'\t' + parts[1];
    // The middle part goes between the translation and the mnemonic, and the last part follows the
    // tab. With more than three parts only the bare translation is returned.
    case 3: return translation + u' ' + parts[1] + suffix + u'\t' + parts[2];
    default: return translation;
  }
}

QString CResourceManagerWin32::ReverseTranslate(const QString& text) {
  const QString english = m_reverse.value(text);
  return english.isEmpty() ? text : english;
}

// In "Ctrl+Shift+Del" the plus signs at 4 and 10 close "Ctrl" and "Shift", which are translated;
// the rest from index 11, "Del", is appended untouched.
QString CResourceManagerWin32::TranslateKeyNames(const QString& accelerator) {
  QString result;
  qsizetype begin = 0;
  for (qsizetype plus = accelerator.indexOf(u'+'); plus >= 0; plus = accelerator.indexOf(u'+', begin)) {
    result += TranslateString(accelerator.mid(begin, plus - begin)) + u'+';
    begin = plus + 1;
  }
  return result + accelerator.mid(begin);
}

// The comparison is case-sensitive. A text that is empty or holds only spaces answers true, as no
// word contradicts it.
bool CResourceManagerWin32::IsOnlyProductWords(const QString& text) const {
  static const QStringList kProducts = {QStringLiteral("Pagora"), QStringLiteral("Polltra"), QStringLiteral("Kinto")};
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
    if (!kProducts.contains(word)) return false;
  return true;
}

// ---- the process-wide translator ----------------------------------------------------------------

void SetResourceLanguage(LANGID language, const QString& tablesFolder, const QString& tableName) {
  TranslatorSettings& settings = Settings();
  // The recorded language starts as 0, so a first call with 0 also returns here and its folder and
  // table name are not kept.
  if (language == settings.language) return;
  settings.language = language;
  settings.tablesFolder = tablesFolder;
  settings.tableName = tableName;
  // Destroys the translator, so pointers obtained earlier from GetResourceManager must not be used
  // after a language change.
  settings.instance.reset();
}

IKavraResourceManager* GetResourceManager() {
  TranslatorSettings& settings = Settings();
  if (!settings.instance) {
    settings.instance = std::make_unique<CResourceManagerWin32>();
    settings.instance->Load(settings.language, settings.tablesFolder, settings.tableName);
  }
  return settings.instance.get();
}

// The recorded language and folder stay, so a later GetResourceManager would load the same tables
// again.
void ReleaseResourceManager() { Settings().instance.reset(); }
