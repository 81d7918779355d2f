// Single registry values, a window's placement under a registry key, and the registry entries
// that associate a file type with the program. These work on the registry itself, never on the
// settings store's INI file.
#pragma once

#include <QString>

#include "platform/win/registry.h"
#include "platform/win/types.h"

// ---- single values (root key, key path, value name, ...) ---------------------------------------

// Up to four bytes of the value, whatever its type; the default when the key or value cannot be
// read.
DWORD RegQueryDWordValue(HKEY root, const QString& key, const QString& name, DWORD defaultValue);
// Write a REG_DWORD, or a REG_SZ with its terminating null, into an existing key (it is not
// created). 0 on success, else the error of the open or of the write.
LONG RegSetDWordValue(HKEY root, const QString& key, const QString& name, DWORD value);
LONG RegSetStringValue(HKEY root, const QString& key, const QString& name, const QString& text);
// A REG_SZ or REG_EXPAND_SZ value (not expanded) of at most 1024 characters with its terminator.
// False, and the text unchanged, when the key or value is missing, the type differs, or the data
// is not a whole, null-terminated string that fits.
bool RegQueryStringValue(HKEY root, const QString& key, const QString& name, QString& text);

// ---- window placement ----------------------------------------------------------------------------

// Writes the ten values of the placement into the subkey "Position" of the key (created when
// missing): "flags", "showcmd", "minx", "miny", "maxx", "maxy", "bottom", "left", "right" and
// "top". True when the key could be opened, whatever the writes report.
bool SaveWindowPlacementToRegistry(HKEY root, const QString& key, const WINDOWPLACEMENT& placement);
// Clears the placement (length 44, the default normal rectangle), then reads the ten values of
// "Position" in the order above, each a four-byte REG_DWORD, stopping at the first that fails.
// True only when the key opens and all ten were read.
bool LoadWindowPlacementFromRegistry(HKEY root, const QString& key, const RECT& defaultRect,
                                     WINDOWPLACEMENT& placement);
// Loads the placement (false when it is not stored) and keeps it on screen: the normal rectangle
// grows to the minimum width and height (taken as absolute values); when it shows less than the
// minimum visible size in either direction on its nearest monitor, it moves, keeping its size, to
// the default rectangle's corner when that rectangle shows enough on its nearest monitor, else 5
// pixels inside that monitor's top-left corner. True.
bool ClampWindowRectToWorkArea(HKEY root, const QString& key, WINDOWPLACEMENT& placement, int minimumWidth,
                               int minimumHeight, int minimumVisible, const RECT& defaultRect);

// ---- file association ------------------------------------------------------------------------------

// How a CRegistryKey creates its key and writes its value.
struct CRegistryKeyParameters {
  QString keyClass;
  DWORD options = REG_OPTION_NON_VOLATILE;
  // Subkeys are created below the key by the register operations, so the key may create them.
  REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  void* securityAttributes = nullptr;
  DWORD valueType = REG_SZ;
};

// One registry key (null when not open) and the entries that associate a file type with the
// program: its icon and its Open, Print and PrintTo commands.
class CRegistryKey {
 public:
  CRegistryKey() = default;
  ~CRegistryKey() { Close(); }
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Creates or opens the subkey of the parent (RegCreateKeyExW with the parameters; the default
  // parameters when asked or when none are given) and, when the value text is not empty, writes
  // it under the value name (empty: the default value) with the parameters' value type. On any
  // failure the key is null. An empty subkey name leaves the key null.
  bool Create(HKEY parent, const QString& subkey, const QString& valueName, const QString& valueText,
              bool useDefaultParameters = true, const CRegistryKeyParameters* parameters = nullptr);
  // False for an empty name or text; else whether the value was written.
  bool SetString(const QString& name, const QString& text, DWORD type = REG_SZ);

  // "DefaultIcon" with the default value "<icon file>,<index>" (index 1 when none is given).
  bool RegisterDefaultIcon(const QString& iconFile, int index);
  bool RegisterDefaultIcon(const QString& iconFile);
  // "Shell\<verb>\Command" with the command as its default value; true when "Command" was
  // created and written.
  bool RegisterShellCommand(const QString& verb, const QString& command);
  // The verbs "Open" (program "%1"), "Print" (program /p "%1") and "PrintTo"
  // (program /pt "%1" "%2" "%3" "%4"); false for an empty program path.
  bool RegisterOpenCommand(const QString& programPath);
  bool RegisterPrintCommand(const QString& programPath);
  bool RegisterPrintToCommand(const QString& programPath);

  HKEY GetKey() const { return m_key; }
  void Close();

 private:
  HKEY m_key = nullptr;
};
