/*
 * Answers questions about files, modules, drives and processes by calling Win32 and copying the
 * results out. The version queries share one path: a file's version block is read into memory,
 * values are looked up inside it, and they are copied before the block is freed. The icon and
 * module queries first turn their text, a path or a CLSID, into a file path. The share-name
 * functions work in both directions, and the way back, from share to drive, is built on the
 * forward query for the network drives. Some queries choose their method by platform, so the same
 * call can match by different rules on NT and elsewhere.
 */
#include "core/win/file_queries.h"

#include <cstring>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/win/library_loader.h"
#include "core/win/registry_values.h"
#include "core/win/system_facts.h"
#include "core/win/window_layer_calls.h"
#include "platform/com/hresult.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/modules.h"
#include "platform/win/network.h"
#include "platform/win/numbers.h"
#include "platform/win/process.h"
#include "platform/win/process_list.h"
#include "platform/win/text.h"
#include "platform/win/window_constants.h"

using platform::QStr;
using platform::WStr;

namespace {

// A returned length equal to this size means the path was cut, so the longest path accepted is
// 4095 characters.
constexpr DWORD kModulePathChars = 4096;
// A CLSID in text form has 32 hex digits, 4 hyphens and 2 braces: 38 characters.
constexpr qsizetype kMaxClsidChars = 38;
// Only a first guess: GetUniversalName grows the buffer when the system asks for more.
constexpr DWORD kUniversalNameBytes = 1024;
constexpr qsizetype kConnectionPathChars = 1024;
constexpr size_t kEnumBufferBytes = 16384;

// The file's version block; empty when it has none.
std::vector<BYTE> ReadVersionBlock(const QString& path) {
  DWORD handle = 0;
  // A size of 0 means the file has no version resource or cannot be read.
  const DWORD size = GetFileVersionInfoSizeW(WStr(path), &handle);
  std::vector<BYTE> block(size);
  // A failed read clears the block, so callers need to test only for an empty one and never parse
  // a half-filled buffer.
  if (size == 0 || !GetFileVersionInfoW(WStr(path), handle, size, block.data())) block.clear();
  return block;
}

// The path of a module's file; empty when it cannot be told.
QString ModuleFilePath(HMODULE module) {
  std::vector<WCHAR> buffer(kModulePathChars);
  const DWORD length = GetModuleFileNameW(module, buffer.data(), kModulePathChars);
  // GetModuleFileNameW fills the buffer and returns its full size when the path does not fit, so
  // that length is refused instead of passing on a cut path.
  return length > 0 && length < kModulePathChars ? QString::fromUtf16(buffer.data(), length) : QString();
}

// A CLSID text ("{...}") becomes the path of its COM server; any other text must name an existing
// file. Empty when neither holds.
QString ResolveModulePath(const QString& text) {
  // The opening brace alone decides that the text is a CLSID. The server path found for it is not
  // checked for existence here, whereas a plain path is.
  if (text.startsWith(u'{')) {
    QString server;
    if (text.size() > kMaxClsidChars || !GetComServerPath(text, server)) return {};
    return NormalizeFolderPath(server);
  }
  return !text.isEmpty() && FileExists(CFilePath(text)) ? text : QString();
}

// Two version halves of the file's fixed information; both 0 when it has none.
bool VersionNumbers(const QString& path, DWORD VS_FIXEDFILEINFO::*most, DWORD VS_FIXEDFILEINFO::*least,
                    DWORD& mostSignificant, DWORD& leastSignificant) {
  // Both outputs are cleared before anything can fail, so a caller that ignores the result reads
  // version 0. The member pointers let the file and product versions share this code.
  mostSignificant = leastSignificant = 0;
  VS_FIXEDFILEINFO info;
  if (!GetFixedFileInfo(path, info)) return false;
  mostSignificant = info.*most;
  leastSignificant = info.*least;
  return true;
}

bool IsDriveLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

// ---- versions and module information -------------------------------------------------------------

bool GetFixedFileInfo(const QString& path, VS_FIXEDFILEINFO& info) {
  // VerQueryValueW hands back a pointer into the block, not a copy, so the structure is copied out
  // while the block still lives. A value shorter than the structure is refused, as copying it
  // would read past its end.
  std::vector<BYTE> block = ReadVersionBlock(path);
  LPVOID fixed = nullptr;
  UINT length = 0;
  if (block.empty() || !VerQueryValueW(block.data(), u"\\", &fixed, &length) || length < sizeof info) return false;
  std::memcpy(&info, fixed, sizeof info);
  return true;
}

// For version 5.2.3790.1 the outputs are 0x00050002 and 0x0ECE0001.
bool GetFileVersionNumbers(const QString& path, DWORD& mostSignificant, DWORD& leastSignificant) {
  return VersionNumbers(path, &VS_FIXEDFILEINFO::dwFileVersionMS, &VS_FIXEDFILEINFO::dwFileVersionLS, mostSignificant,
                        leastSignificant);
}

bool GetProductVersionNumbers(const QString& path, DWORD& mostSignificant, DWORD& leastSignificant) {
  return VersionNumbers(path, &VS_FIXEDFILEINFO::dwProductVersionMS, &VS_FIXEDFILEINFO::dwProductVersionLS,
                        mostSignificant, leastSignificant);
}

// Goes through the module's file on disk, not its loaded image; a module whose path cannot be told
// gives an empty path.
bool GetModuleVersionFromResource(HMODULE module, DWORD& mostSignificant, DWORD& leastSignificant) {
  return GetFileVersionNumbers(ModuleFilePath(module), mostSignificant, leastSignificant);
}

// Asks the module's own code for its version. Whichever outputs are given are zeroed even when the
// other is missing, but the query needs both.
bool GetDllVersion(HMODULE module, DWORD* mostSignificant, DWORD* leastSignificant) {
  if (mostSignificant) *mostSignificant = 0;
  if (leastSignificant) *leastSignificant = 0;
  if (!mostSignificant || !leastSignificant || !module) return false;
  using DllGetVersionFunction = HRESULT (*)(DLLVERSIONINFO*);
  auto* dllGetVersion = reinterpret_cast<DllGetVersionFunction>(GetProcAddress(module, "DllGetVersion"));
  if (!dllGetVersion) return false;
  // The callee reads the size field to learn which form of the structure it was given, so it must
  // be set before the call. Version 6.10 build 2600 yields 0x0006000A and 2600: the build fills
  // the whole second output, unlike a file version, where it sits in the upper half.
  DLLVERSIONINFO info{sizeof(DLLVERSIONINFO), 0, 0, 0, 0};
  if (FAILED(dllGetVersion(&info))) return false;
  *mostSignificant = (info.dwMajorVersion << 16) + info.dwMinorVersion;
  *leastSignificant = info.dwBuildNumber;
  return true;
}

bool GetFileDescription(const QString& path, QString& description) {
  std::vector<BYTE> block = ReadVersionBlock(path);
  LPVOID translation = nullptr;
  UINT length = 0;
  // The translation value is an array of language and code page pairs, two WORDs each. At least
  // one full pair must be there, and only the first is used.
  if (block.empty() || !VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &translation, &length) ||
      length < 2 * sizeof(WORD))
    return false;
  WORD language, codePage;
  std::memcpy(&language, translation, sizeof language);
  std::memcpy(&codePage, static_cast<const BYTE*>(translation) + sizeof language, sizeof codePage);
  // The string table's name is the pair in hex, four digits each: language 0x0409 with code page
  // 0x04B0 gives \StringFileInfo\040904B0\FileDescription.
  const std::u16string query = platform::CFormatW("\\StringFileInfo\\%04X%04X\\FileDescription", language, codePage);
  LPVOID text = nullptr;
  if (!VerQueryValueW(block.data(), query.c_str(), &text, &length)) return false;
  description = QStr(static_cast<LPCWSTR>(text));
  return true;
}

bool GetComServerPath(const QString& clsid, QString& path) {
  return RegQueryStringValue(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid), QString(),
                             path);
}

// The icon is null after every failure, so the caller has something to destroy only when this
// returns true.
bool GetFileIcon(const QString& pathOrClsid, HICON& icon, bool large) {
  icon = nullptr;
  const QString path = ResolveModulePath(pathOrClsid);
  const auto& getFileIcon = WindowLayerCalls().getFileIcon;
  if (path.isEmpty() || !getFileIcon) return false;
  icon = getFileIcon(WStr(path), large ? TRUE : FALSE);
  return icon != nullptr;
}

// The result is in UTC, as the file time is; nothing converts it to local time. When either
// conversion fails, the date is put back to 0 and the status stays kInvalid.
CDateValue FileTimeToDate(const FILETIME& fileTime) {
  SYSTEMTIME time;
  CDateValue date;
  if (FileTimeToSystemTime(&fileTime, &time) && SystemTimeToVariantTime(&time, &date.date))
    date.status = CDateValue::kValid;
  else
    date.date = 0;
  return date;
}

bool GetModuleInfo(const QString& pathOrClsid, QString& description, DWORD& mostSignificant, DWORD& leastSignificant,
                   CDateValue* date, DWORD& size) {
  // The outputs are reset before the path is resolved, so an early return leaves no values from an
  // earlier call.
  description.clear();
  mostSignificant = leastSignificant = size = 0;
  if (date) *date = CDateValue();
  const QString path = ResolveModulePath(pathOrClsid);
  if (path.isEmpty()) return false;

  // Loading may fail, for instance for a file that is no library. The work then goes on with the
  // given path and the version block.
  HMODULE module = LoadLibraryW(WStr(path));
  QString name = module ? ModuleFilePath(module) : QString();
  if (name.isEmpty()) name = path;
  if (!GetFileDescription(name, description)) description = CFilePath(name).GetFileNamePart().toLower();

  bool found = false;
  WIN32_FIND_DATAW data;
  // The search serves as the existence test and also delivers the write time and size without
  // opening the file.
  HANDLE find = FindFirstFileW(WStr(path), &data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    if (date) {
      *date = FileTimeToDate(data.ftLastWriteTime);
      size = data.nFileSizeLow;
    }
    // GetDllVersion returns false for a null module too, so a file that could not be loaded falls
    // through to its version block.
    if (!GetDllVersion(module, &mostSignificant, &leastSignificant))
      GetFileVersionNumbers(path, mostSignificant, leastSignificant);
    found = true;
  }
  // Freed only now, because GetDllVersion above calls code inside the module.
  if (module) FreeLibrary(module);
  return found;
}

// ---- paths and drives --------------------------------------------------------------------------

QString FindFileName(const QString& folder, const QString& pattern) {
  QString search = pattern;
  // Exactly one slash joins the parts: both "/a" and "/a/" with "b*" search for "/a/b*".
  if (!folder.isEmpty()) search = folder.endsWith(u'/') ? folder + pattern : folder + u'/' + pattern;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(WStr(search), &data);
  if (find == INVALID_HANDLE_VALUE) return {};
  // Only the first match counts, so the search handle is closed before the name is looked at.
  FindClose(find);
  const QString name = QStr(data.cFileName);
  return name == u"." || name == u".." ? QString() : name;
}

DWORD ExpandToLongPath(const QString& shortPath, QString* longPath) {
  // The path must exist before its parts are looked up; a missing file and a too long path give
  // the same error.
  if (shortPath.isEmpty() || shortPath.size() > static_cast<qsizetype>(MAX_PATH) ||
      GetFileAttributesW(WStr(shortPath)) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  QString result;
  // A bare name is searched as it is, which means in the current folder.
  if (!shortPath.contains(u'/')) {
    result = FindFileName(QString(), shortPath);
  } else if (shortPath.startsWith(u'/')) {
    // Rebuilds the path from the root, searching each component in the folder found so far. For
    // "/Data/file.txt" it looks up "Data" in "/", then "file.txt" in "/Data". Empty parts from
    // doubled slashes are dropped.
    for (const QString& component : shortPath.split(u'/', Qt::SkipEmptyParts)) {
      // "." and ".." name no entry of their own and stay as they are.
      QString found = FindFileName(result.isEmpty() ? QStringLiteral("/") : result, component);
      result += u'/' + (found.isEmpty() ? component : found);
    }
    // A path made only of slashes has no components and stands for the root.
    if (result.isEmpty()) result = QStringLiteral("/");
  } else {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  if (result.size() > static_cast<qsizetype>(MAX_PATH)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The output is written only past this point, so it keeps its old value on every failure.
  SetLastError(ERROR_SUCCESS);
  if (longPath) *longPath = result;
  return static_cast<DWORD>(result.size());
}

// An empty name holds none of the characters and therefore passes.
bool IsPlainFileName(const QString& name) {
  for (QChar c : name)
    if (QStringView(u"<>:\"/\\|?*").contains(c)) return false;
  return true;
}

bool IsRemoteDrive(const QString& root) { return GetDriveTypeW(WStr(root)) == DRIVE_REMOTE; }

// Goes from A to Z and keeps what the list already holds; ReplaceUncWithDrive takes its search
// order from here.
void ListNetworkDrives(QStringList& drives) {
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    const QString root = QChar(letter) + QStringLiteral(":\\");
    if (IsRemoteDrive(root)) drives.append(root);
  }
}

DWORD GetUniversalName(const QString& path, QString& universalName) {
  universalName.clear();
  if (IsWinNTPlatform()) {
    std::vector<BYTE> buffer(kUniversalNameBytes);
    DWORD size = kUniversalNameBytes;
    DWORD result = WNetGetUniversalNameW(WStr(path), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    // When the buffer is too small, the call has stored the needed size, so one retry with that
    // size follows. The structure and the text it points to both lie in this buffer, which must
    // outlive the reading of the name.
    if (result == ERROR_MORE_DATA) {
      buffer.resize(size);
      result = WNetGetUniversalNameW(WStr(path), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    }
    if (result == NO_ERROR)
      universalName = QStr(reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer.data())->lpUniversalName);
    return result;
  }
  const QString copy = path.left(kConnectionPathChars);
  // Without a matching connection the path itself, cut to 1024 characters, is the answer, so this
  // branch reports no error.
  if (!GetUniversalNameFromConnections(universalName, copy)) universalName = copy;
  return 0;
}

// With Q: connected to \\srv\share, "q:\docs\a.txt" becomes "\\SRV\SHARE\DOCS\A.TXT". Paths that
// do not begin with a letter, a colon and a backslash are refused before the network is asked.
bool GetUniversalNameFromConnections(QString& universalName, const QString& path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return false;
  HANDLE enumeration = nullptr;
  if (WNetOpenEnumW(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &enumeration) != NO_ERROR) return false;
  const QChar letter = path[0].toUpper();
  std::vector<BYTE> buffer(kEnumBufferBytes);
  bool found = false;
  while (!found) {
    // All ones asks for as many entries as fit. The call overwrites both count and size, so they
    // are set anew in every round.
    DWORD count = 0xFFFFFFFF;
    DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD result = WNetEnumResourceW(enumeration, &count, buffer.data(), &size);
    // Not even one entry fitted; the buffer grows to the size reported and the same request is
    // repeated.
    if (result == ERROR_MORE_DATA) {
      buffer.resize(size);
      continue;
    }
    // The end of the list also arrives as a result other than NO_ERROR, so this is the normal way
    // out when nothing matches.
    if (result != NO_ERROR) break;
    const auto* resources = reinterpret_cast<const NETRESOURCEW*>(buffer.data());
    for (DWORD i = 0; i < count && !found; ++i) {
      const QString local = QStr(resources[i].lpLocalName);
      // Connections made without a drive letter have no local name and are passed over.
      if (local.isEmpty() || local[0].toUpper() != letter) continue;
      universalName = (QStr(resources[i].lpRemoteName) + path.mid(2)).toUpper();
      found = true;
    }
  }
  // Reached from both the found and the not-found exit, so the enumeration handle does not leak.
  WNetCloseEnum(enumeration);
  return found;
}

// If the share name of "Q:\" comes back as "\\srv\share\", the path "\\srv\share\x" loses those 12
// characters and "x" is appended to "Q:\". Lower case serves only the comparison; the rest of the
// path keeps its own case.
QString ReplaceUncWithDrive(const QString& path) {
  if (path.size() <= 2 || !path.startsWith(QStringLiteral("\\\\"))) return {};
  QStringList drives;
  ListNetworkDrives(drives);
  const QString lowerPath = path.toLower();
  for (const QString& drive : drives) {
    QString universal;
    GetUniversalName(drive, universal);
    if (universal.isEmpty()) return {};
    universal = universal.toLower();
    if (lowerPath.startsWith(universal)) return drive + path.mid(universal.size());
  }
  return {};
}

// Empty entries are skipped because every text starts with an empty prefix, and one of them would
// make all texts match.
bool MatchesAnyPrefix(const QStringList& prefixes, const QString& text) {
  const QString lower = text.toLower();
  for (const QString& prefix : prefixes)
    if (!prefix.isEmpty() && lower.startsWith(prefix.toLower())) return true;
  return false;
}

// ---- processes and windows -----------------------------------------------------------------------

int IsProcessRunning(const QString& name) {
  // The two branches read the name differently: here it is any part of the full path, compared
  // with case, and the result is a count; below it must be the whole file name, and the result is
  // 0 or 1.
  if (IsWindowsNT4OrLater()) return CountProcessesByModulePath(name);
  return FindProcessByExeName(platform::Utf16ToAnsi(platform::U16(name))) ? 1 : 0;
}

// An empty text is contained in every path, so it counts all listed processes.
int CountProcessesByModulePath(const QString& text) {
  int count = 0;
  for (const platform::CProcessEntry& process : platform::ListProcesses())
    if (QStr(process.executablePath).contains(text, Qt::CaseSensitive)) ++count;
  return count;
}

bool FindProcessByExeName(const std::string& name) {
  const QString wanted = QStr(platform::AnsiToUtf16(name));
  for (const platform::CProcessEntry& process : platform::ListProcesses())
    if (QStr(process.executableName).compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The message is posted, not sent: this returns before the window has handled it, and the window
// may still decline to close. Nothing happens for a null window or when the window layer offers no
// call.
void PostCloseToWindow(HWND window) {
  const auto& postMessage = WindowLayerCalls().postMessage;
  if (window && postMessage) postMessage(window, WM_CLOSE, 0, 0);
}
