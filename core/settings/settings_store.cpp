/*
 * Keeps named settings in the Windows registry or, for keys under the maker's root, in a
 * private-profile INI file. A provider-layer call turns its scope into a root and a cleaned key
 * and, except for the listing of subkeys, hands them to the redirection layer, which asks
 * IniFileFor where the value lives. The choice of file is one decision shared by the whole
 * process, and it is made with direct registry reads. Tree deletion in the registry layer calls
 * back into the redirection layer for the subkeys it finds.
 */
#include "core/settings/settings_store.h"

#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "core/win/system_facts.h"
#include "platform/win/errors.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

const QString kIniFileValue = QStringLiteral("Board_INI_Settings_File");
const QString kBoardInstallKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kBoardDirectoryValue = QStringLiteral("Board Directory");

// The INI string buffer of the private-profile calls, in characters.
constexpr DWORD kIniBufferChars = 255;

// The redirection, decided at the first call that needs it.
struct IniDecision {
  // Kept apart from the file because an empty file name is itself a decision: use the registry.
  bool undecided = true;
  QString file;
};
IniDecision& Decision() {
  // Handed out by reference, so the first decision and a later reset change the same object.
  static IniDecision decision;
  return decision;
}

// Slashes become backslashes; leading and trailing backslashes go.
QString CleanKey(const QString& key) {
  QString cleaned = key;
  cleaned.replace(u'/', u'\\');
  // "/Software/Foo/" becomes "Software\Foo". The second loop stops at begin, so a key of nothing
  // but separators comes out empty instead of with a negative length. Doubled separators inside
  // the key stay.
  qsizetype begin = 0, end = cleaned.size();
  while (begin < end && cleaned[begin] == u'\\') ++begin;
  while (end > begin && cleaned[end - 1] == u'\\') --end;
  return cleaned.mid(begin, end - begin);
}

struct Target {
  HKEY root;
  QString key;
};

// The root and cleaned key of a provider-layer call; nothing for a scope other than 0 and 1.
std::optional<Target> Resolve(int scope, const QString& key, const QString& provider) {
  // Joined before cleaning, so an empty key with provider "X" gives "\X" and then just "X".
  QString full = provider == kDefaultSettingsProvider ? key : key + u'\\' + provider;
  if (scope == 0) return Target{HKEY_LOCAL_MACHINE, CleanKey(full)};
  if (scope == 1) return Target{HKEY_CURRENT_USER, CleanKey(full)};
  return std::nullopt;
}

// The INI file that takes the call, or empty when the registry does.
QString IniFileFor(HKEY root, const QString& key) {
  QString file = GetIniSettingsFile();
  // The tree deletion passes an opened key as root; such a root matches neither predefined one and
  // stays with the registry.
  if (file.isEmpty() || (root != HKEY_LOCAL_MACHINE && root != HKEY_CURRENT_USER)) return {};
  if (key.left(kMakerRegistryRoot.size()).compare(kMakerRegistryRoot, Qt::CaseInsensitive) != 0) return {};
  return file;
}

// Any root but HKEY_LOCAL_MACHINE is written as the user's; that holds because IniFileFor gives a
// file for the two predefined roots alone. A machine-wide key "Software\Foo" becomes the section
// "HKEY_LM\Software\Foo".
QString Section(HKEY root, const QString& key) {
  return (root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LM\\") : QStringLiteral("HKEY_CU\\")) + key;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }
using platform::HasLineBreak;

// Whether an entry of the INI form reads back as it was written. A line break in the key, the
// name or the text would start lines of its own (another key's section, another entry); a "]" in
// the key would end the section's name early; an "=" in the name would read back as a shorter
// name holding the rest in its text, a name beginning with "[" or ";" as a section or a comment,
// and blanks around the key or the name are trimmed away on reading.
bool IniHolds(const QString& key, const QString& name, const QString* text) {
  // Only the key's last character is tested for a blank: its first one follows "HKEY_LM\" or
  // "HKEY_CU\" in the section name and so is not at the edge.
  if (HasLineBreak(key) || key.contains(u']') || (!key.isEmpty() && IsBlank(key.back()))) return false;
  if (HasLineBreak(name) || name.contains(u'=')) return false;
  const bool readsAsOther = !name.isEmpty() && (name.front() == u'[' || name.front() == u';');
  if (readsAsOther || (!name.isEmpty() && (IsBlank(name.front()) || IsBlank(name.back())))) return false;
  return !text || !HasLineBreak(*text);
}

// A null text deletes the entry, as the profile call defines it. The key and name are checked for
// deletions too, since a name that cannot be written could otherwise match a different entry.
// Whatever goes wrong, the caller gets ERROR_BADKEY.
DWORD IniWrite(HKEY root, const QString& key, const QString& name, const QString* text, const QString& file) {
  if (!IniHolds(key, name, text)) return ERROR_BADKEY;
  BOOL ok = WritePrivateProfileStringW(WStr(Section(root, key)), WStr(name), text ? WStr(*text) : nullptr, WStr(file));
  return ok ? 0 : ERROR_BADKEY;
}

void SetError(DWORD* error, DWORD code) {
  if (error) *error = code;
}

}  // namespace

// ---- provider layer -----------------------------------------------------------------------------

QString GetSettingString(int scope, const QString& key, const QString& name, const QString& defaultText, DWORD* error,
                         const QString& provider) {
  auto target = Resolve(scope, key, provider);
  if (!target) {
    SetError(error, ERROR_INVALID_PARAMETER);
    return defaultText;
  }
  return ReadStringSetting(target->root, target->key, name, defaultText, error);
}

int GetSettingInt(int scope, const QString& key, const QString& name, int defaultValue, DWORD* error,
                  const QString& provider) {
  auto target = Resolve(scope, key, provider);
  if (!target) {
    SetError(error, ERROR_INVALID_PARAMETER);
    return defaultValue;
  }
  return ReadIntSetting(target->root, target->key, name, defaultValue, error);
}

DWORD SetSettingString(int scope, const QString& key, const QString& name, const QString& text,
                       const QString& provider) {
  auto target = Resolve(scope, key, provider);
  return target ? WriteStringSetting(target->root, target->key, name, text) : ERROR_INVALID_PARAMETER;
}

DWORD SetSettingInt(int scope, const QString& key, const QString& name, int value, const QString& provider) {
  auto target = Resolve(scope, key, provider);
  return target ? WriteIntSetting(target->root, target->key, name, value) : ERROR_INVALID_PARAMETER;
}

DWORD DeleteSettingKey(int scope, const QString& key, const QString& provider) {
  auto target = Resolve(scope, key, provider);
  return target ? DeleteSettingsKey(target->root, target->key) : ERROR_INVALID_PARAMETER;
}

DWORD DeleteSetting(int scope, const QString& key, const QString& name, const QString& provider) {
  auto target = Resolve(scope, key, provider);
  return target ? DeleteSettingValue(target->root, target->key, name) : ERROR_INVALID_PARAMETER;
}

void EnumSettingSubkeys(int scope, const QString& key, QStringList& subkeys, const QString& provider) {
  // Folding other scopes into 1 means Resolve always gives a target, so it is used below without a
  // test. The INI file is not consulted.
  auto target = Resolve(scope == 0 ? 0 : 1, key, provider);
  platform::CRegKey opened;
  // A key that cannot be opened adds nothing to the list, and the caller is not told.
  if (RegOpenKeyExW(target->root, WStr(target->key), 0, KEY_READ, &opened) != 0) return;
  constexpr DWORD kNameChars = 4095;
  auto name = std::make_unique<WCHAR[]>(kNameChars);
  for (DWORD index = 0;; ++index) {
    // The call takes the buffer's size here and puts the name's length in its place, so it is set
    // again for each name. Otherwise a 5-character name would leave too little room for a longer
    // one after it, and the loop would end early.
    DWORD chars = kNameChars;
    if (RegEnumKeyExW(opened, index, name.get(), &chars, nullptr, nullptr, nullptr, nullptr) != 0) break;
    subkeys.append(QString::fromUtf16(name.get(), chars));
  }
}

// ---- redirection layer --------------------------------------------------------------------------

QString GetIniSettingsFile() {
  IniDecision& decision = Decision();
  if (decision.undecided) {
    // This must stay a registry-layer read: ReadStringSetting would ask IniFileFor, which calls
    // this function again while the decision is still open.
    decision.file = ReadRegistryString(HKEY_CURRENT_USER, kMakerRegistryRoot, kIniFileValue, QString());
    // With the board software installed the registry is used, and the request for a file is erased.
    if (!decision.file.isEmpty() &&
        !ReadRegistryString(HKEY_LOCAL_MACHINE, kBoardInstallKey, kBoardDirectoryValue, QString()).isEmpty()) {
      decision.file.clear();
      WriteRegistryString(HKEY_CURRENT_USER, kMakerRegistryRoot, kIniFileValue, QString());
    }
    decision.undecided = false;
  }
  return decision.file;
}

void ResetIniSettingsDecision() { Decision() = IniDecision(); }

QString ReadStringSetting(HKEY root, const QString& key, const QString& name, const QString& defaultText,
                          DWORD* error) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return ReadRegistryString(root, key, name, defaultText, error);
  WCHAR buffer[kIniBufferChars];
  // At most 254 characters come back, as the terminator takes one of the 255. The count is 0 for
  // an empty stored text as well as for a missing entry with an empty default, and both report
  // ERROR_BADKEY; a missing entry with a non-empty default gives that default and reports 0.
  DWORD chars = GetPrivateProfileStringW(WStr(Section(root, key)), WStr(name), WStr(defaultText), buffer,
                                         kIniBufferChars, WStr(file));
  SetError(error, chars == 0 ? ERROR_BADKEY : 0);
  return QString::fromUtf16(buffer, chars);
}

DWORD WriteStringSetting(HKEY root, const QString& key, const QString& name, const QString& text) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return WriteRegistryString(root, key, name, text);
  return IniWrite(root, key, name, &text, file);
}

int ReadIntSetting(HKEY root, const QString& key, const QString& name, int defaultValue, DWORD* error) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return ReadRegistryDword(root, key, name, defaultValue, error);
  // The profile call has no way to report failure, so 0 is reported even when the default is
  // returned. The cast brings a negative default back: -1 returns as 0xFFFFFFFF and becomes -1
  // again.
  SetError(error, 0);
  return static_cast<int>(GetPrivateProfileIntW(WStr(Section(root, key)), WStr(name), defaultValue, WStr(file)));
}

DWORD WriteIntSetting(HKEY root, const QString& key, const QString& name, int value) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return WriteRegistryDword(root, key, name, value);
  // The INI form holds text, so the number goes in as decimal digits and passes the same checks as
  // a string.
  const QString text = QString::number(value);
  return IniWrite(root, key, name, &text, file);
}

DWORD DeleteSettingsKey(HKEY root, const QString& key) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return DeleteRegistryKeyTree(root, key);
  // Only the key's own section goes; the sections of its subkeys stay.
  const QString section = Section(root, key);
  // Enough to tell whether the section has entries: one that does not fit answers the size less
  // two, 3 - 2 = 1. A missing or empty section answers 0, which is reported as ERROR_BADKEY.
  WCHAR probe[3];
  if (GetPrivateProfileSectionW(WStr(section), probe, 3, WStr(file)) == 0) return ERROR_BADKEY;
  return WritePrivateProfileSectionW(WStr(section), nullptr, WStr(file)) ? 0 : ERROR_BADKEY;
}

DWORD DeleteSettingValue(HKEY root, const QString& key, const QString& name) {
  QString file = IniFileFor(root, key);
  if (file.isEmpty()) return DeleteRegistryValue(root, key, name);
  return IniWrite(root, key, name, nullptr, file);
}

// ---- registry layer -----------------------------------------------------------------------------

QString ReadRegistryString(HKEY root, const QString& key, const QString& name, const QString& defaultText,
                           DWORD* error) {
  platform::CRegKey opened;
  if (LONG r = RegOpenKeyExW(root, WStr(key), 0, KEY_QUERY_VALUE, &opened)) {
    SetError(error, static_cast<DWORD>(r));
    return defaultText;
  }
  DWORD bytes = 0;
  // Asks for the size alone. A missing value leaves 0 bytes and is treated like one with no data,
  // so the default is returned. An empty string stored by WriteRegistryString has 2 bytes for its
  // terminator and is therefore read as empty, not replaced by the default.
  RegQueryValueExW(opened, WStr(name), nullptr, nullptr, nullptr, &bytes);
  if (bytes == 0) {
    SetError(error, ERROR_FILE_NOT_FOUND);
    return defaultText;
  }
  // Room for the data and a terminator the value may lack; the type is not checked.
  const size_t chars = bytes / 2 + 1;
  // The parentheses zero the buffer. "abc" stored without a terminator has 6 bytes and gets 6 / 2
  // + 1 = 4 characters, the last one null.
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[chars]());
  if (!buffer) {
    SetError(error, ERROR_OUTOFMEMORY);
    return defaultText;
  }
  // bytes now states the room available. If the value has grown since the size was asked, the call
  // fails and the default is returned.
  LONG r = RegQueryValueExW(opened, WStr(name), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.get()), &bytes);
  SetError(error, static_cast<DWORD>(r));
  if (r) return defaultText;
  std::u16string_view text(buffer.get(), bytes / 2);
  // The text ends at its first null: 8 bytes of "abc" with a terminator give 4 characters, cut to
  // 3. Without a null, find answers npos and the whole text is taken.
  return platform::QStr(text.substr(0, text.find(u'\0')));
}

DWORD WriteRegistryString(HKEY root, const QString& key, const QString& name, const QString& text) {
  platform::CRegKey created;
  WCHAR noClass[1] = {0};
  // Creates the key, with any missing parents, or opens the one that exists.
  if (LONG r = RegCreateKeyExW(root, WStr(key), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &created,
                               nullptr))
    return static_cast<DWORD>(r);
  // The size counts the terminator, in bytes: "abc" takes (3 + 1) * 2 = 8.
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * 2);
  return static_cast<DWORD>(
      RegSetValueExW(created, WStr(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(WStr(text)), bytes));
}

int ReadRegistryDword(HKEY root, const QString& key, const QString& name, int defaultValue, DWORD* error) {
  platform::CRegKey opened;
  if (LONG r = RegOpenKeyExW(root, WStr(key), 0, KEY_QUERY_VALUE, &opened)) {
    SetError(error, static_cast<DWORD>(r));
    return defaultValue;
  }
  // Starting from zero leaves the upper bytes clear when the stored data is shorter than four
  // bytes. Longer data does not fit, so the call fails and the default is returned. The type is
  // not checked.
  DWORD data = 0;
  DWORD bytes = sizeof data;
  LONG r = RegQueryValueExW(opened, WStr(name), nullptr, nullptr, reinterpret_cast<LPBYTE>(&data), &bytes);
  SetError(error, static_cast<DWORD>(r));
  return r ? defaultValue : static_cast<int>(data);
}

DWORD WriteRegistryDword(HKEY root, const QString& key, const QString& name, int value) {
  platform::CRegKey created;
  WCHAR noClass[1] = {0};
  if (LONG r = RegCreateKeyExW(root, WStr(key), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &created,
                               nullptr))
    return static_cast<DWORD>(r);
  // Negative values keep their bits: -1 is stored as 0xFFFFFFFF and ReadRegistryDword casts it
  // back to -1.
  const DWORD data = static_cast<DWORD>(value);
  return static_cast<DWORD>(
      RegSetValueExW(created, WStr(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data));
}

DWORD DeleteRegistryValue(HKEY root, const QString& key, const QString& name) {
  platform::CRegKey opened;
  if (RegOpenKeyExW(root, WStr(key), 0, KEY_SET_VALUE, &opened) != 0) return ERROR_BADKEY;
  const LONG r = RegDeleteValueW(opened, WStr(name));
  return r == 0 || r == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? 0 : static_cast<DWORD>(r);
}

DWORD DeleteRegistryKeyTree(HKEY root, const QString& key) {
  const QString cleaned = CleanKey(key);
  // An empty key would open the root itself, and the loop below would then delete everything under
  // it. The test follows the cleaning so that "\" is refused too.
  if (cleaned.isEmpty()) return ERROR_BADKEY;
  {
    // The inner block ends this object's life before the key itself is deleted below.
    platform::CRegKey opened;
    if (LONG r = RegOpenKeyExW(root, WStr(cleaned), 0, DELETE | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &opened))
      return static_cast<DWORD>(r);
    DWORD subkeyChars = 0;
    // Gives the length of the longest subkey name without its terminator, hence the + 1 for the
    // buffer and for chars.
    if (LONG r = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, &subkeyChars, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr))
      return static_cast<DWORD>(r);
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[subkeyChars + 1]);
    if (!name) return ERROR_OUTOFMEMORY;
    // Subkeys go first, one at a time, always the first that is left.
    for (;;) {
      DWORD chars = subkeyChars + 1;
      // Index 0 each time, because a deletion moves the rest up: with A, B and C, once A is gone B
      // is at 0, and index 1 would skip to C.
      LONG r = RegEnumKeyExW(opened, 0, name.get(), &chars, nullptr, nullptr, nullptr, nullptr);
      if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
      if (r) return static_cast<DWORD>(r);
      // With the opened key as root this comes back to DeleteRegistryKeyTree, which empties the
      // subkey first. A failure must end the loop, since the same subkey would be found at index 0
      // again. Subkeys deleted before it stay deleted.
      if (DWORD deleted = DeleteSettingsKey(opened, QString::fromUtf16(name.get(), chars))) return deleted;
    }
  }
  // RegDeleteKeyW refuses a key that still has subkeys, so this has to come last.
  return static_cast<DWORD>(RegDeleteKeyW(root, WStr(cleaned)));
}

// ---- per-product data folder ---------------------------------------------------------------------

QString GetProductDataFolder(const QString& product) {
  // Pairs a product name, compared without regard to case, with its folder: "LINKORA" gives
  // "Linkra". A name that is not listed is used as it was passed.
  static const std::pair<const char*, const char*> kFolders[] = {
      {"linkora", "Linkra"},
      {"Shared", "Shared"},
      {"KAVRA Board Software", "KAVRA Board Software"},
      {"Mindora", "Mindora"},
      {"KAVRA Pagora", "KAVRA Pagora"},
  };
  QString folder = product;
  for (const auto& [name, component] : kFolders)
    if (product.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) folder = QLatin1String(component);
  // Every NT system and Windows 98 and later keep per-user data; Windows 95 has no profiles.
  if (!IsWinNTPlatform() && !IsWindows98OrLater()) return {};
  // The path is only put together here; the folder is not created.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KAVRA Technologies Inc/" + folder;
}
