// Drive types and network drive connections, in the manner of GetDriveTypeW and the WNet calls.
//
// This system has no drive letters, so it connects none: drive-letter roots are no drives and
// every native folder is a fixed drive. Tests put connections of drive letters to network shares
// in place for a scope; the calls then answer for them as Windows answers for mapped drives.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD ERROR_NO_NETWORK = 1222;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;

constexpr DWORD UNIVERSAL_NAME_INFO_LEVEL = 1;
constexpr DWORD RESOURCE_CONNECTED = 1;
constexpr DWORD RESOURCETYPE_ANY = 0;
constexpr DWORD RESOURCETYPE_DISK = 1;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;
constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;

struct UNIVERSAL_NAME_INFOW {
  LPWSTR lpUniversalName;
};

struct NETRESOURCEW {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPWSTR lpLocalName;
  LPWSTR lpRemoteName;
  LPWSTR lpComment;
  LPWSTR lpProvider;
};

// DRIVE_REMOTE for the root ("Q:\") of a connected drive letter, DRIVE_NO_ROOT_DIR for any other
// drive-letter root and for a folder that does not exist, DRIVE_FIXED for an existing folder.
UINT GetDriveTypeW(LPCWSTR root);

// The share path of a path on a connected drive letter ("Q:\Data" → "\\srv\share\Data") as a
// UNIVERSAL_NAME_INFOW followed by its text. ERROR_MORE_DATA (and the size needed) when the
// buffer is too small, ERROR_NOT_CONNECTED for a path on no connected drive, ERROR_INVALID_PARAMETER
// for another level.
DWORD WNetGetUniversalNameW(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize);

// Lists the connected disk resources (RESOURCE_CONNECTED only). Each call of WNetEnumResourceW
// fills the buffer with as many NETRESOURCEW records (their texts after them) as fit, at most
// *count (0xFFFFFFFF: no limit), and sets *count; ERROR_MORE_DATA (and the size needed for the next
// record) when not even one fits, ERROR_NO_MORE_ITEMS at the end.
DWORD WNetOpenEnumW(DWORD scope, DWORD type, DWORD usage, NETRESOURCEW* container, HANDLE* enumeration);
DWORD WNetEnumResourceW(HANDLE enumeration, LPDWORD count, LPVOID buffer, LPDWORD bufferSize);
DWORD WNetCloseEnum(HANDLE enumeration);

namespace platform {

struct CNetworkConnection {
  std::u16string localName;   // "Q:"
  std::u16string remoteName;  // "\\srv\share"
};

// Puts connections in place for the lifetime of the scope (scopes nest).
class CNetworkConnectionsScope {
 public:
  explicit CNetworkConnectionsScope(std::vector<CNetworkConnection> connections);
  ~CNetworkConnectionsScope();
  CNetworkConnectionsScope(const CNetworkConnectionsScope&) = delete;
  CNetworkConnectionsScope& operator=(const CNetworkConnectionsScope&) = delete;

 private:
  std::vector<CNetworkConnection> m_previous;
};

}  // namespace platform
