/*
 * Answers questions about drives from a table of drive-letter connections and, for other paths,
 * from the file system. The table is shared by the whole process and guarded by a mutex; a scope
 * object swaps it and puts the old one back. Lookups and enumerations work on copies of it, so a
 * swap does not disturb a call or a listing under way.
 */
#include "platform/win/network.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/win/errors.h"
#include "platform/win/files.h"

namespace {

std::mutex g_mutex;
std::vector<platform::CNetworkConnection> g_connections;

std::vector<platform::CNetworkConnection> Connections() {
  std::lock_guard lock(g_mutex);
  return g_connections;
}

// Folds ASCII letters only, which is enough for drive letters and independent of the locale.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The connection of the drive letter a path starts with ("Q:..."), or null.
const platform::CNetworkConnection* ConnectionOf(const std::vector<platform::CNetworkConnection>& connections,
                                                 std::u16string_view path) {
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != u':') return nullptr;
  for (const auto& c : connections)
    if (c.localName.size() >= 2 && Upper(c.localName[0]) == Upper(path[0]) && c.localName[1] == u':') return &c;
  return nullptr;
}

// Holds its own copy of the connections; next is the index of the first one not yet handed out.
struct Enumeration {
  std::vector<platform::CNetworkConnection> connections;
  size_t next = 0;
};

// Bytes a record takes with its two texts and their nulls.
DWORD RecordBytes(const platform::CNetworkConnection& c) {
  return static_cast<DWORD>(sizeof(NETRESOURCEW) + (c.localName.size() + 1 + c.remoteName.size() + 1) * 2);
}

}  // namespace

UINT GetDriveTypeW(LPCWSTR root) {
  std::u16string_view path = root ? std::u16string_view(root) : std::u16string_view();
  // Looks only at the first two characters, so a longer path such as "Q:\Data" is answered like
  // its root. The temporary vector lasts to the end of the statement, long enough for the null
  // test.
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':')
    return ConnectionOf(Connections(), path) ? DRIVE_REMOTE : DRIVE_NO_ROOT_DIR;
  struct stat info;
  if (path.empty() || ::stat(platform::FsPath(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return DRIVE_NO_ROOT_DIR;
  return DRIVE_FIXED;
}

DWORD WNetGetUniversalNameW(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize) {
  if (!localPath || !bufferSize || infoLevel != UNIVERSAL_NAME_INFO_LEVEL) return ERROR_INVALID_PARAMETER;
  const std::u16string_view path(localPath);
  const auto connections = Connections();
  const platform::CNetworkConnection* connection = ConnectionOf(connections, path);
  if (!connection) return ERROR_NOT_CONNECTED;
  // Dropping the two characters of "Q:" keeps the backslash: "Q:\Data" on "\\srv\share" becomes
  // "\\srv\share\Data".
  const std::u16string name = connection->remoteName + std::u16string(path.substr(2));
  const DWORD needed = static_cast<DWORD>(sizeof(UNIVERSAL_NAME_INFOW) + (name.size() + 1) * 2);
  if (!buffer || *bufferSize < needed) {
    *bufferSize = needed;
    return ERROR_MORE_DATA;
  }
  auto* info = static_cast<UNIVERSAL_NAME_INFOW*>(buffer);
  // The text follows the structure in the same buffer, so the pointer is good only as long as the
  // caller's buffer.
  info->lpUniversalName = reinterpret_cast<LPWSTR>(info + 1);
  std::memcpy(info->lpUniversalName, name.c_str(), (name.size() + 1) * 2);
  return NO_ERROR;
}

DWORD WNetOpenEnumW(DWORD scope, DWORD, DWORD, NETRESOURCEW*, HANDLE* enumeration) {
  if (!enumeration || scope != RESOURCE_CONNECTED) return ERROR_INVALID_PARAMETER;
  *enumeration = new Enumeration{Connections()};
  return NO_ERROR;
}

DWORD WNetEnumResourceW(HANDLE enumeration, LPDWORD count, LPVOID buffer, LPDWORD bufferSize) {
  auto* e = static_cast<Enumeration*>(enumeration);
  if (!e || !count || !bufferSize) return ERROR_INVALID_PARAMETER;
  if (e->next >= e->connections.size()) {
    *count = 0;
    return ERROR_NO_MORE_ITEMS;
  }
  // Records at the front, texts from the back.
  const DWORD limit = *count;
  auto* bytes = static_cast<BYTE*>(buffer);
  // The back starts at an even offset, so the 16-bit texts stay evenly placed within the buffer. A
  // null buffer counts as having no room, which leads to the answer with the size needed.
  DWORD front = 0, back = buffer ? *bufferSize & ~1u : 0;
  DWORD written = 0;
  while (written < limit && e->next < e->connections.size()) {
    const platform::CNetworkConnection& c = e->connections[e->next];
    // On a 64-bit build "Q:" with "\\srv\share" takes 48 + 6 + 24 = 78 bytes. In a buffer of 100
    // the first record leaves front at 48 and back at 70, and the 22 bytes between cannot hold
    // another like it.
    if (back < front || back - front < RecordBytes(c)) break;
    auto copyText = [&](const std::u16string& text) {
      back -= static_cast<DWORD>((text.size() + 1) * 2);
      std::memcpy(bytes + back, text.c_str(), (text.size() + 1) * 2);
      return reinterpret_cast<LPWSTR>(bytes + back);
    };
    NETRESOURCEW record{RESOURCE_CONNECTED, RESOURCETYPE_DISK, RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE,
                        nullptr, nullptr, nullptr, nullptr};
    record.lpLocalName = copyText(c.localName);
    record.lpRemoteName = copyText(c.remoteName);
    // The record is built aside and copied in as bytes, since the caller's buffer may not be
    // aligned for it.
    std::memcpy(bytes + front, &record, sizeof record);
    front += sizeof record;
    ++written;
    // Moves on only after a record is complete, so one that did not fit comes first in the next
    // call.
    ++e->next;
  }
  if (written == 0) {
    *bufferSize = RecordBytes(e->connections[e->next]);
    return ERROR_MORE_DATA;
  }
  *count = written;
  return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE enumeration) {
  if (!enumeration) return ERROR_INVALID_HANDLE;
  delete static_cast<Enumeration*>(enumeration);
  return NO_ERROR;
}

namespace platform {

// Replaces the whole table rather than adding to it: connections of an outer scope are hidden
// until this one ends.
CNetworkConnectionsScope::CNetworkConnectionsScope(std::vector<CNetworkConnection> connections) {
  std::lock_guard lock(g_mutex);
  m_previous = std::exchange(g_connections, std::move(connections));
}

// Nested scopes must end in the reverse order of their creation, or an older table would be put
// back over a newer one.
CNetworkConnectionsScope::~CNetworkConnectionsScope() {
  std::lock_guard lock(g_mutex);
  g_connections = std::move(m_previous);
}

}  // namespace platform
