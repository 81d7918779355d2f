// The registry: a key store with the Windows calls and result codes.
//
// HKEY_CURRENT_USER lives in the user's configuration folder ($PAGORA_USER_REGISTRY, else
// $XDG_CONFIG_HOME/pagora/registry, else ~/.config/pagora/registry); HKEY_LOCAL_MACHINE in
// $PAGORA_MACHINE_REGISTRY, else /etc/pagora/registry, and it is read-only to a user whose write
// bit that folder does not grant (judged from its mode bits, so also for root); HKEY_CLASSES_ROOT
// is HKEY_CURRENT_USER\Software\Classes. Each store is one file, replaced in one step after every
// change, or once for a batch of changes (CRegistryBatch), through platform::CFileReplacer: a
// store file that is a symbolic link is written through it, and a read-only one refuses every
// change with ERROR_ACCESS_DENIED. A store is re-read when another process has changed it.
//
// Key and value names are compared without regard to case and keep the case they were created
// with. Subkeys enumerate in name order (without case), values in the order they were created.
// Handles name a key by its path: a handle whose key was deleted answers ERROR_KEY_DELETED.
// A store file that holds two keys (or two values) of one name, as a file edited by hand may, is
// read as holding one: what the first holds wins, and the rest of the later one's contents join it.
#pragma once

#include <string>

#include "platform/win/types.h"

using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The results are Win32 error codes: 0 success, 2 missing key or value, 5 access denied (also a
// key with subkeys given to RegDeleteKeyW), 6 invalid handle, 14 out of memory, 87 invalid
// parameter, 234 buffer too small, 259 no more items, 1018 deleted key.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     void* securityAttributes, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataBytes);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataBytes);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key that has no subkeys; an empty subkey names the key itself, a null one is refused
// (ERROR_INVALID_PARAMETER).
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with everything below it; a null or empty subkey empties the key and keeps it.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classChars, FILETIME* lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD nameChars, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataBytes);
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values, LPDWORD maxValueNameChars,
                      LPDWORD maxValueBytes, LPDWORD securityDescriptorBytes, FILETIME* lastWriteTime);
LONG RegFlushKey(HKEY key);

namespace platform {

// The folder that holds a root's store (HKEY_CLASSES_ROOT shares HKEY_CURRENT_USER's).
std::string RegistryFolder(HKEY root);

// Forgets what this process has loaded, and what open batches have not saved, so the next call
// reads the stores from disk again, as a new process would.
void ForgetLoadedRegistry();

// Many changes saved as one: while a batch is open, the stores take changes in memory and write
// each changed store once, when the last open batch ends. A store stays locked against other
// processes' changes from the batch's first change to its end (their reads see the store as it
// was before the batch), so a batch is kept short and never spans a wait for the user. A failed
// save drops the batch's changes to that store and is what End answers.
class CRegistryBatch {
 public:
  CRegistryBatch();
  ~CRegistryBatch();
  CRegistryBatch(const CRegistryBatch&) = delete;
  CRegistryBatch& operator=(const CRegistryBatch&) = delete;
  LONG End();

 private:
  bool m_ended = false;
};

// A key handle that is closed when it goes out of scope; &key receives a handle from the Reg*
// calls that open or create one.
class CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey() {
    if (m_key) RegCloseKey(m_key);
  }
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;
  PHKEY operator&() { return &m_key; }
  operator HKEY() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

}  // namespace platform
