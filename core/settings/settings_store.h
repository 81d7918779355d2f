// The settings store: named string and integer values under registry keys, machine-wide (scope 0,
// HKEY_LOCAL_MACHINE) or per user (scope 1, HKEY_CURRENT_USER).
//
// When "Board_INI_Settings_File" under the maker's root in HKEY_CURRENT_USER names an INI file and
// the board software is not installed, the values under the maker's root are kept in that file
// instead, in the sections "HKEY_LM\<key>" and "HKEY_CU\<key>"; the process decides this once, at
// the first call that needs it. The INI form refuses (1010) what it could not read back as it was
// written: line breaks in a key, a value name or a text, a "]" in a key, an "=" in a value name,
// a value name beginning with "[" or ";", and blanks around a key or a value name. The registry
// keeps such names and texts as they are.
//
// Results are Win32 error codes: 0 success, 2 a missing registry string, 14 no memory for one,
// 1010 (ERROR_BADKEY) every failure of the INI form, a registry key that cannot be opened for a
// value's deletion and an empty key given to the tree deletion; other codes come from the registry.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/win/registry.h"
#include "platform/win/types.h"

// The provider that means the registry (or its INI form) itself. Any other provider name is one
// more key component below the caller's key.
inline const QString kDefaultSettingsProvider = QStringLiteral("com.kavratech.Registry");
// The maker's root; only keys below it (and the root itself) move to the INI file.
inline const QString kMakerRegistryRoot = QStringLiteral("Software\\KAVRA Technologies Inc.");

// ---- provider layer: what callers use ------------------------------------------------------------
// Keys may be written with "/"; leading and trailing separators are dropped. Scopes other than 0
// and 1 touch nothing: reads give the default, writes and deletions answer ERROR_INVALID_PARAMETER.
// The optional error receives the result of the underlying read.

QString GetSettingString(int scope, const QString& key, const QString& name, const QString& defaultText,
                         DWORD* error = nullptr, const QString& provider = kDefaultSettingsProvider);
int GetSettingInt(int scope, const QString& key, const QString& name, int defaultValue, DWORD* error = nullptr,
                  const QString& provider = kDefaultSettingsProvider);
DWORD SetSettingString(int scope, const QString& key, const QString& name, const QString& text,
                       const QString& provider = kDefaultSettingsProvider);
DWORD SetSettingInt(int scope, const QString& key, const QString& name, int value,
                    const QString& provider = kDefaultSettingsProvider);
// Deletes the key with everything below it.
DWORD DeleteSettingKey(int scope, const QString& key, const QString& provider = kDefaultSettingsProvider);
DWORD DeleteSetting(int scope, const QString& key, const QString& name,
                    const QString& provider = kDefaultSettingsProvider);
// Appends the names of the key's direct subkeys, always from the registry (scope 0 is
// HKEY_LOCAL_MACHINE, any other HKEY_CURRENT_USER).
void EnumSettingSubkeys(int scope, const QString& key, QStringList& subkeys,
                        const QString& provider = kDefaultSettingsProvider);

// ---- redirection layer: the INI file or the registry ---------------------------------------------

// The INI file in use, or empty when the registry is used.
QString GetIniSettingsFile();
QString ReadStringSetting(HKEY root, const QString& key, const QString& name, const QString& defaultText,
                          DWORD* error);
DWORD WriteStringSetting(HKEY root, const QString& key, const QString& name, const QString& text);
int ReadIntSetting(HKEY root, const QString& key, const QString& name, int defaultValue, DWORD* error);
DWORD WriteIntSetting(HKEY root, const QString& key, const QString& name, int value);
DWORD DeleteSettingsKey(HKEY root, const QString& key);
DWORD DeleteSettingValue(HKEY root, const QString& key, const QString& name);

// Forgets the redirection decision, so the next call decides again as a new process would.
void ResetIniSettingsDecision();

// ---- registry layer ----------------------------------------------------------------------------

QString ReadRegistryString(HKEY root, const QString& key, const QString& name, const QString& defaultText,
                           DWORD* error = nullptr);
DWORD WriteRegistryString(HKEY root, const QString& key, const QString& name, const QString& text);
int ReadRegistryDword(HKEY root, const QString& key, const QString& name, int defaultValue, DWORD* error = nullptr);
DWORD WriteRegistryDword(HKEY root, const QString& key, const QString& name, int value);
// 0 when the value is gone (also when it did not exist), 1010 when the key cannot be opened,
// else the registry's error.
DWORD DeleteRegistryValue(HKEY root, const QString& key, const QString& name);
// Deletes the key and its subkeys, deepest first.
DWORD DeleteRegistryKeyTree(HKEY root, const QString& key);

// ---- per-product data folder ---------------------------------------------------------------------

// The folder where a product of the maker keeps per-user data: the user's data folder, then
// "KAVRA Technologies Inc" and the product's folder; empty on systems that keep no per-user data.
QString GetProductDataFolder(const QString& product);
