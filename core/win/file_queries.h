// Questions about files, modules, drives and processes: version information and descriptions,
// COM servers and file icons, long path forms, file-name tests, mapped network drives and their
// share names, and running programs.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/com/variant_time.h"
#include "platform/win/types.h"
#include "platform/win/version.h"

// ---- versions and module information -------------------------------------------------------------

// The fixed file information of the file's version block; false when it has none.
bool GetFixedFileInfo(const QString& path, VS_FIXEDFILEINFO& info);
// The file and product versions (major << 16 | minor, build << 16 | revision); both outputs are
// 0 first, and false when the file has no version.
bool GetFileVersionNumbers(const QString& path, DWORD& mostSignificant, DWORD& leastSignificant);
bool GetProductVersionNumbers(const QString& path, DWORD& mostSignificant, DWORD& leastSignificant);
// The file version of the module's file.
bool GetModuleVersionFromResource(HMODULE module, DWORD& mostSignificant, DWORD& leastSignificant);

// What a module's exported DllGetVersion fills in.
struct DLLVERSIONINFO {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
// The version the module's DllGetVersion tells: major << 16 | minor, and the build number.
// False (outputs 0) without outputs or module, without the export, or when it fails.
bool GetDllVersion(HMODULE module, DWORD* mostSignificant, DWORD* leastSignificant);

// The file's description from the string information of its version block, in its first
// language; false when it has none.
bool GetFileDescription(const QString& path, QString& description);
// The default value of HKEY_CLASSES_ROOT\CLSID\<clsid>\InprocServer32.
bool GetComServerPath(const QString& clsid, QString& path);
// The shell's icon of a file, or of a COM server named by its CLSID ("{...}", at most 38
// characters); the caller destroys it. False for an empty text, a missing file, or when the
// window layer gives no icon.
bool GetFileIcon(const QString& pathOrClsid, HICON& icon, bool large);

// A date with its validity.
struct CDateValue {
  enum Status { kValid, kInvalid };
  DATE date = 0;
  Status status = kInvalid;
};
CDateValue FileTimeToDate(const FILETIME& fileTime);

// The module's description (from its version block, else its file name in lower case), version
// (from DllGetVersion, else its version block), and, when a date is asked for, the last-write
// date and the low 32 bits of the size. The file is loaded as a library for this and freed again.
// False when the file (or the COM server a CLSID names) does not exist.
bool GetModuleInfo(const QString& pathOrClsid, QString& description, DWORD& mostSignificant,
                   DWORD& leastSignificant, CDateValue* date, DWORD& size);

// ---- paths and drives --------------------------------------------------------------------------

// The name of the first entry that folder/pattern finds (an empty folder searches the pattern as
// it is); empty when none is found or the name is "." or "..".
QString FindFileName(const QString& folder, const QString& pattern);
// The form of an existing absolute path (at most 260 characters) with each component named as
// the file system has it; the length of that form, or 0 with the last error:
// ERROR_INVALID_PARAMETER for a missing or too long path, ERROR_INVALID_DATA for a relative
// path with a folder part, ERROR_INSUFFICIENT_BUFFER for a result of more than 260 characters.
// The form is copied into the output when one is given.
DWORD ExpandToLongPath(const QString& shortPath, QString* longPath);
// False when the name holds any of < > : " / \ | ? *.
bool IsPlainFileName(const QString& name);
bool IsRemoteDrive(const QString& root);
// Appends "X:\" for each drive letter whose drive is remote.
void ListNetworkDrives(QStringList& drives);
// The share name of a path on a mapped drive: on the NT platform the error of the query (0 with
// the name, else the output empty); elsewhere 0, with the share name from the connected drives or
// the path itself.
DWORD GetUniversalName(const QString& path, QString& universalName);
// For a path "X:\..." on a connected drive: the share's name followed by the path from its first
// backslash on, all in upper case; false when no connected drive has the letter.
bool GetUniversalNameFromConnections(QString& universalName, const QString& path);
// The drive form of a share path ("\\srv\share\x" → "Q:\x"), from the network drives in letter
// order; empty when none matches or a drive has no share name.
QString ReplaceUncWithDrive(const QString& path);
// True when the text, in lower case, starts with a non-empty entry of the list in lower case.
bool MatchesAnyPrefix(const QStringList& prefixes, const QString& text);

// ---- processes and windows ---------------------------------------------------------------------------

// Non-zero when a process runs whose executable path holds the text (on the NT platform), or
// whose executable file is named so (elsewhere).
int IsProcessRunning(const QString& name);
// The number of processes whose executable's path holds the text (compared with case); the
// path of a process whose executable cannot be read is empty.
int CountProcessesByModulePath(const QString& text);
// True when a process's executable file has that name (compared without case).
bool FindProcessByExeName(const std::string& name);
// Posts WM_CLOSE to a window (through the window layer).
void PostCloseToWindow(HWND window);
