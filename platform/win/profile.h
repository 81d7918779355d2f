// INI files read and written with the private-profile rules of the system:
// sections "[name]" and entries "key=value", names compared without regard to case and trimmed
// of surrounding blanks (in the file, and as the calls are given them, both to write and to look
// up), values trimmed of surrounding white space and of one pair of enclosing quotes when read,
// comments (";" lines) and the file's layout kept when it is rewritten. A file name without a folder
// lives in the program's configuration folder, as such names live in the system folder on Windows.
// Files keep their encoding, as Windows programs that share them read it: UTF-16 (with byte-order
// mark) and UTF-8 stay so, and ANSI (Windows-1252) files and new files are written in ANSI while
// every character fits the code page, else in UTF-16LE with a byte-order mark. A file without a
// mark is read as UTF-8 when it is valid UTF-8 beyond ASCII, else as ANSI.
// Lines end as they do in the file; a new file (or one without line ends) gets CRLF, as Windows
// writes them, so that the Windows programs that share it find it as their own.
// Every call reads the file afresh; every change replaces the file in one step
// (platform::CFileReplacer): through a symbolic link to the file it names, and never a read-only
// file, which fails with ERROR_ACCESS_DENIED, also for root.
#pragma once

#include "platform/win/types.h"

// With a null section: the names of all sections; with a null key: the keys of the section;
// each name null-terminated and the list ended by a second null. Otherwise the value, or the
// default (trailing blanks removed) when the entry is missing. The result is the number of
// characters copied without the terminator: at most size - 1 for a value (the text is cut),
// size - 2 for a cut list.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                               LPCWSTR file);
// The value read as a decimal integer (a "0x" prefix reads hexadecimal); the default when the
// entry is missing or empty; parsing stops at the first character that is not part of the number.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file);
// Sets an entry (creating the section and the file as needed); a null text deletes the entry and a
// null key deletes the whole section. FALSE with the last error when the file cannot be written.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file);
// The entries of a section as "key=value" strings, each null-terminated, ended by a second null.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR file);
// Replaces a section's entries by the given null-separated "key=value" list; a null list deletes
// the section.
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR file);
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR file);
