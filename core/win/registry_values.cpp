/*
 * Reads and writes registry values with Win32 calls. Each single-value function opens the key
 * afresh, so nothing is carried from one call to the next. Saving and loading a window placement
 * run over the same table of names and field pointers, and the clamp loads first and then corrects
 * the rectangle it got. CRegistryKey works differently: it holds one open handle between calls, so
 * Create has to succeed before the Register functions can build their subkeys below that handle,
 * which they do through short-lived CRegistryKey objects.
 */
#include "core/win/registry_values.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/win/display_facts.h"
#include "platform/win/text.h"

using platform::CRegKey;
using platform::WStr;

namespace {

constexpr DWORD kMaxStringChars = 1024;

const QString kPositionKey = QStringLiteral("\\Position");

// The placement's values in the order they are written and read.
std::array<std::pair<const char16_t*, LONG*>, 10> PlacementValues(WINDOWPLACEMENT& p) {
  // The pointers lead into the caller's structure, so the array must not outlive it. The flags and
  // the show command are unsigned, hence the casts; each value is 32 bits wide, which lets the
  // save and load loops treat them all alike.
  return {{
      {u"flags", reinterpret_cast<LONG*>(&p.flags)},
      {u"showcmd", reinterpret_cast<LONG*>(&p.showCmd)},
      {u"minx", &p.ptMinPosition.x},
      {u"miny", &p.ptMinPosition.y},
      {u"maxx", &p.ptMaxPosition.x},
      {u"maxy", &p.ptMaxPosition.y},
      {u"bottom", &p.rcNormalPosition.bottom},
      {u"left", &p.rcNormalPosition.left},
      {u"right", &p.rcNormalPosition.right},
      {u"top", &p.rcNormalPosition.top},
  }};
}

// The rectangle of the monitor nearest to the rectangle.
RECT NearestMonitor(const RECT& rect) {
  MONITORINFO info;
  GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

// Whether the rectangle shows at least the size in both directions on its nearest monitor.
bool ShowsEnough(const RECT& rect, int size) {
  const RECT area = NearestMonitor(rect);
  // Extent of the overlap with the monitor. Without an overlap it is negative: a right edge at 100
  // against a monitor that starts at 200 gives 100 - 200 = -100, which fails for any size from 0
  // up.
  const LONG width = std::min(rect.right, area.right) - std::max(rect.left, area.left);
  const LONG height = std::min(rect.bottom, area.bottom) - std::max(rect.top, area.top);
  return width >= size && height >= size;
}

}  // namespace

// ---- single values --------------------------------------------------------------------------------

DWORD RegQueryDWordValue(HKEY root, const QString& key, const QString& name, DWORD defaultValue) {
  CRegKey opened;
  if (RegOpenKeyExW(root, WStr(key), 0, KEY_READ, &opened) != 0) return defaultValue;
  // Starting from zero matters because a value shorter than four bytes fills only the low-order
  // ones: the two bytes 34 12 (hex) read as 0x1234. Data longer than four bytes makes the query
  // fail, which gives the default.
  DWORD value = 0;
  DWORD bytes = sizeof value;
  if (RegQueryValueExW(opened, WStr(name), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &bytes) != 0)
    return defaultValue;
  return value;
}

LONG RegSetDWordValue(HKEY root, const QString& key, const QString& name, DWORD value) {
  CRegKey opened;
  if (LONG r = RegOpenKeyExW(root, WStr(key), 0, KEY_READ | KEY_WRITE, &opened)) return r;
  return RegSetValueExW(opened, WStr(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG RegSetStringValue(HKEY root, const QString& key, const QString& name, const QString& text) {
  CRegKey opened;
  if (LONG r = RegOpenKeyExW(root, WStr(key), 0, KEY_READ | KEY_WRITE, &opened)) return r;
  // The length is in bytes and includes the terminator: "abc" is written as (3 + 1) * 2 = 8 bytes.
  return RegSetValueExW(opened, WStr(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(WStr(text)),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

bool RegQueryStringValue(HKEY root, const QString& key, const QString& name, QString& text) {
  CRegKey opened;
  if (RegOpenKeyExW(root, WStr(key), 0, KEY_READ, &opened) != 0) return false;
  std::vector<WCHAR> buffer(kMaxStringChars);
  DWORD type = REG_NONE;
  // Goes in as the capacity of the buffer, 1024 * 2 = 2048 bytes, and comes back as the length of
  // the data.
  DWORD bytes = kMaxStringChars * sizeof(WCHAR);
  if (RegQueryValueExW(opened, WStr(name), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) != 0)
    return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The registry does not guarantee a terminator, and fromUtf16 below reads up to one. For "abc"
  // the length is 8, so buffer[3] must be null. Data of zero bytes is refused first, which keeps
  // the index from going below zero.
  if (bytes < sizeof(WCHAR) || bytes % sizeof(WCHAR) != 0 || buffer[bytes / sizeof(WCHAR) - 1] != 0) return false;
  text = QString::fromUtf16(buffer.data());
  return true;
}

// ---- window placement -----------------------------------------------------------------------------

bool SaveWindowPlacementToRegistry(HKEY root, const QString& key, const WINDOWPLACEMENT& placement) {
  CRegKey opened;
  // The class parameter of RegCreateKeyExW is not const, so it gets a writable empty string.
  WCHAR noClass[1] = {0};
  if (RegCreateKeyExW(root, WStr(key + kPositionKey), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                      nullptr, &opened, nullptr) != 0)
    return false;
  // The table hands out non-const pointers, so it is built over a copy of the const placement.
  WINDOWPLACEMENT copy = placement;
  for (const auto& [name, value] : PlacementValues(copy))
    RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof(DWORD));
  return true;
}

bool LoadWindowPlacementFromRegistry(HKEY root, const QString& key, const RECT& defaultRect,
                                     WINDOWPLACEMENT& placement) {
  // The reset comes before anything can fail, so a caller that gets false still has a placement
  // with the default rectangle.
  placement = WINDOWPLACEMENT{};
  placement.length = sizeof(WINDOWPLACEMENT);
  placement.rcNormalPosition = defaultRect;
  CRegKey opened;
  if (RegOpenKeyExW(root, WStr(key + kPositionKey), 0, KEY_READ, &opened) != 0) return false;
  // Values are stored as they arrive. When "left" is the one that fails, "bottom" already holds
  // the registry's number while left, right and top are still the default ones.
  for (const auto& [name, value] : PlacementValues(placement)) {
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD bytes = sizeof data;
    if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &bytes) != 0 ||
        type != REG_DWORD || bytes != sizeof data)
      return false;
    *value = static_cast<LONG>(data);
  }
  return true;
}

bool ClampWindowRectToWorkArea(HKEY root, const QString& key, WINDOWPLACEMENT& placement, int minimumWidth,
                               int minimumHeight, int minimumVisible, const RECT& defaultRect) {
  if (!LoadWindowPlacementFromRegistry(root, key, defaultRect, placement)) return false;
  RECT& r = placement.rcNormalPosition;
  minimumWidth = std::abs(minimumWidth);
  minimumHeight = std::abs(minimumHeight);
  // Only the right and bottom edges move, so the top-left corner stays. With left 100, right 250
  // and a minimum of 200, right becomes 300. A rectangle stored with right before left is widened
  // the same way.
  if (r.right - r.left < minimumWidth) r.right = r.left + minimumWidth;
  if (r.bottom - r.top < minimumHeight) r.bottom = r.top + minimumHeight;
  // Tested after the growth, since a larger rectangle may show enough where the stored one did
  // not.
  if (ShowsEnough(r, minimumVisible)) return true;
  POINT corner{defaultRect.left, defaultRect.top};
  if (!ShowsEnough(defaultRect, minimumVisible)) {
    const RECT area = NearestMonitor(defaultRect);
    corner = POINT{area.left + 5, area.top + 5};
  }
  // The size has to be taken before the assignment below overwrites the rectangle.
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  r = RECT{corner.x, corner.y, corner.x + width, corner.y + height};
  return true;
}

// ---- CRegistryKey ---------------------------------------------------------------------------------

bool CRegistryKey::Create(HKEY parent, const QString& subkey, const QString& valueName, const QString& valueText,
                          bool useDefaultParameters, const CRegistryKeyParameters* parameters) {
  // Lets one object be used again for another key. The parent must therefore not be this object's
  // own handle, which would be closed before it is used.
  Close();
  // A named local, because p may refer to it until the function ends.
  const CRegistryKeyParameters defaults;
  const CRegistryKeyParameters& p = useDefaultParameters || !parameters ? defaults : *parameters;
  if (subkey.isEmpty()) return false;
  QString keyClass = p.keyClass;
  if (RegCreateKeyExW(parent, WStr(subkey), 0, const_cast<LPWSTR>(WStr(keyClass)), p.options, p.access,
                      p.securityAttributes, &m_key, nullptr) != 0) {
    m_key = nullptr;
    return false;
  }
  // A failed write closes the handle, so the result below is false, but the key itself stays in
  // the registry.
  if (!valueText.isEmpty() &&
      RegSetValueExW(m_key, WStr(valueName), 0, p.valueType, reinterpret_cast<const BYTE*>(WStr(valueText)),
                     static_cast<DWORD>((valueText.size() + 1) * sizeof(WCHAR))) != 0)
    Close();
  return m_key != nullptr;
}

bool CRegistryKey::SetString(const QString& name, const QString& text, DWORD type) {
  if (name.isEmpty() || text.isEmpty()) return false;
  return RegSetValueExW(m_key, WStr(name), 0, type, reinterpret_cast<const BYTE*>(WStr(text)),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == 0;
}

bool CRegistryKey::RegisterDefaultIcon(const QString& iconFile, int index) {
  CRegistryKey icon;
  return icon.Create(m_key, QStringLiteral("DefaultIcon"), QString(), iconFile + u',' + QString::number(index));
}

bool CRegistryKey::RegisterDefaultIcon(const QString& iconFile) { return RegisterDefaultIcon(iconFile, 1); }

bool CRegistryKey::RegisterShellCommand(const QString& verb, const QString& command) {
  // Each level is created below the handle of the one before, so all three stay open until the
  // end. The && chain stops at the first failure, and the destructors close whatever was opened;
  // levels already created are not removed.
  CRegistryKey shell, verbKey, commandKey;
  return shell.Create(m_key, QStringLiteral("Shell"), QString(), QString()) &&
         verbKey.Create(shell.GetKey(), verb, QString(), QString()) &&
         commandKey.Create(verbKey.GetKey(), QStringLiteral("Command"), QString(), command);
}

bool CRegistryKey::RegisterOpenCommand(const QString& programPath) {
  // The shell replaces %1 with the document's path; the quotes keep a path with spaces together as
  // one argument.
  return !programPath.isEmpty() &&
         RegisterShellCommand(QStringLiteral("Open"), programPath + QStringLiteral(" \"%1\""));
}

bool CRegistryKey::RegisterPrintCommand(const QString& programPath) {
  return !programPath.isEmpty() &&
         RegisterShellCommand(QStringLiteral("Print"), programPath + QStringLiteral(" /p \"%1\""));
}

bool CRegistryKey::RegisterPrintToCommand(const QString& programPath) {
  return !programPath.isEmpty() &&
         RegisterShellCommand(QStringLiteral("PrintTo"),
                              programPath + QStringLiteral(" /pt \"%1\" \"%2\" \"%3\" \"%4\""));
}

// Setting the handle to null makes a second call harmless, which the destructor relies on after an
// explicit Close.
void CRegistryKey::Close() {
  if (m_key) RegCloseKey(m_key);
  m_key = nullptr;
}
