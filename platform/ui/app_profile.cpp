// The application profile, its standard settings (the recent-file list) and the program's
// command line.
//
// With a registry key (SetRegistryKey) a value lives in HKEY_CURRENT_USER under
// "Software\<key>\<profile name>\<section>", numbers as REG_DWORD and texts as REG_SZ; without
// one, in the INI file "<profile name>.INI" of the configuration folder. The profile name is the
// application name, else the executable's.
#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "platform/ui/app.h"
#include "platform/ui/command_line.h"
#include "platform/ui/recent_files.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

// These two names go to CRecentFileList in LoadStdProfileSettings. A list already saved under the
// old names is not read once either of them changes.
constexpr const char* kRecentSection = "Recent File List";
constexpr const char* kRecentEntry = "File%d";

// Change and Create both ask for full access and differ in what a missing key means. Change yields
// null, so a deletion doesn't create the key it was to remove something from, while Create makes
// the key along with its missing parents.
enum class Open { Read, Change, Create };

// The key of a section, opened to read or change it, or created; null when there is none.
HKEY SectionKey(const QString& path, Open how) {
  HKEY key = nullptr;
  LONG rc = how == Open::Create
                ? RegCreateKeyExW(HKEY_CURRENT_USER, WStr(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, WStr(path), 0, how == Open::Read ? KEY_READ : KEY_ALL_ACCESS, &key);
  // A key that isn't null belongs to the caller, who must close it with RegCloseKey on every path.
  return rc == 0 ? key : nullptr;
}

}  // namespace

void CWinApp::SetRegistryKey(const QString& key) {
  m_pszRegistryKey = key;
  // The name is fixed here on the first call, so a later change of m_appName doesn't move the
  // profile to another place.
  if (m_pszProfileName.isEmpty()) m_pszProfileName = m_appName;
}

QString CWinApp::ProfileKeyPath(const QString& section) const {
  // With key "Vendor", name "App" and section "View" this gives "Software\Vendor\App\View". An
  // empty section gives "Software\Vendor\App", the parent from which WriteProfileString deletes a
  // section.
  QString path = QStringLiteral("Software\\") + m_pszRegistryKey + QLatin1Char('\\') + ProfileName();
  return section.isEmpty() ? path : path + QLatin1Char('\\') + section;
}

QString CWinApp::ProfileName() const {
  if (!m_pszProfileName.isEmpty()) return m_pszProfileName;
  // Without a name of its own the program's executable names the profile, never an empty name.
  if (!m_appName.isEmpty()) return m_appName;
  const QString program = QCoreApplication::applicationName();
  // The last fallback keeps the registry path from ending in a bare backslash and the INI file
  // from being called just ".INI".
  return program.isEmpty() ? QStringLiteral("Program") : program;
}

QString CWinApp::IniFile() const { return ProfileName() + QStringLiteral(".INI"); }

UINT CWinApp::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
  if (m_pszRegistryKey.isEmpty())
    return GetPrivateProfileIntW(WStr(section), WStr(entry), defaultValue, WStr(IniFile()));
  HKEY key = SectionKey(ProfileKeyPath(section), Open::Read);
  // A negative default wraps in the unsigned result: -1 comes back as 4294967295 and becomes -1
  // again when the caller stores it in an int.
  if (!key) return static_cast<UINT>(defaultValue);
  DWORD type = 0;
  DWORD value = 0;
  // On input this is the room in value, on output the length of the stored data, which is why it
  // is checked again below.
  DWORD size = sizeof(value);
  LONG rc = RegQueryValueExW(key, WStr(entry), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // Data of another type or length counts as absent, so a number stored as REG_SZ gives the
  // default.
  return rc == 0 && type == REG_DWORD && size == sizeof(value) ? value : static_cast<UINT>(defaultValue);
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const {
  if (m_pszRegistryKey.isEmpty()) {
    std::vector<WCHAR> buffer(4096);
    DWORD n = GetPrivateProfileStringW(WStr(section), WStr(entry), WStr(defaultValue), buffer.data(),
                                       static_cast<DWORD>(buffer.size()), WStr(IniFile()));
    // The count leaves out the terminating null and bounds the text taken from the buffer.
    return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(n));
  }
  HKEY key = SectionKey(ProfileKeyPath(section), Open::Read);
  if (!key) return defaultValue;
  DWORD type = 0;
  DWORD size = 0;
  QString result = defaultValue;
  // The first query passes no buffer and only fetches the type and the size in bytes; anything but
  // REG_SZ keeps the default.
  if (RegQueryValueExW(key, WStr(entry), nullptr, &type, nullptr, &size) == 0 && type == REG_SZ) {
    // One zeroed character more than the data needs ends the text even if it was stored without
    // its null: 6 bytes give a buffer of 4 characters.
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, WStr(entry), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) == 0)
      result = QString::fromUtf16(buffer.data());
  }
  RegCloseKey(key);
  return result;
}

BOOL CWinApp::WriteProfileInt(const QString& section, const QString& entry, int value) {
  if (m_pszRegistryKey.isEmpty())
    return WritePrivateProfileStringW(WStr(section), WStr(entry), WStr(QString::number(value)), WStr(IniFile()));
  HKEY key = SectionKey(ProfileKeyPath(section), Open::Create);
  if (!key) return FALSE;
  // The cast keeps the bit pattern of a negative number, which GetProfileInt hands back unchanged.
  DWORD data = static_cast<DWORD>(value);
  LONG rc = RegSetValueExW(key, WStr(entry), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(key);
  return rc == 0;
}

BOOL CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  // The deletions test isNull, not isEmpty: an empty value that isn't null is stored as an empty
  // text.
  if (m_pszRegistryKey.isEmpty())
    return WritePrivateProfileStringW(WStr(section), entry.isNull() ? nullptr : WStr(entry),
                                      value.isNull() ? nullptr : WStr(value), WStr(IniFile()));
  if (entry.isNull()) {  // the whole section goes
    // The section is deleted through its parent, so the profile's own key is opened here and stays
    // in place.
    HKEY profile = SectionKey(ProfileKeyPath(QString()), Open::Change);
    // Without a profile key there is nothing to remove, which counts as success; the missing
    // section of a single value is treated alike below.
    if (!profile) return TRUE;
    LONG rc = RegDeleteTreeW(profile, WStr(section));
    if (rc == 0) rc = RegDeleteKeyW(profile, WStr(section));
    RegCloseKey(profile);
    return rc == 0 || rc == 2;
  }
  if (value.isNull()) {
    HKEY key = SectionKey(ProfileKeyPath(section), Open::Change);
    if (!key) return TRUE;
    LONG rc = RegDeleteValueW(key, WStr(entry));
    RegCloseKey(key);
    return rc == 0 || rc == 2;
  }
  HKEY key = SectionKey(ProfileKeyPath(section), Open::Create);
  if (!key) return FALSE;
  // REG_SZ data is measured in bytes with its terminating null, so "abc" is written as 8 bytes.
  LONG rc = RegSetValueExW(key, WStr(entry), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.utf16()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return rc == 0;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
  // The old list goes first, so a maximum of 0 leaves none, and SaveStdProfileSettings and
  // AddToRecentFileList then do nothing.
  m_pRecentFileList.reset();
  if (maxRecentFiles == 0) return;
  m_pRecentFileList = std::make_unique<CRecentFileList>(
      0, QString::fromLatin1(kRecentSection), QString::fromLatin1(kRecentEntry), static_cast<int>(maxRecentFiles));
  m_pRecentFileList->ReadList(this);
}

void CWinApp::SaveStdProfileSettings() {
  // Without a list nothing is written, and entries already in the profile stay as they are.
  if (m_pRecentFileList) m_pRecentFileList->WriteList(this);
}

void CWinApp::AddToRecentFileList(const QString& path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
  QStringList arguments = QCoreApplication::arguments();
  // The first argument is the program's name. The check is needed because removeFirst must not be
  // called on an empty list.
  if (!arguments.isEmpty()) arguments.removeFirst();
  // The qualified name is needed, since an unqualified call would find this member function
  // instead of the parser.
  platform::ui::ParseCommandLine(info, arguments);
}
