// Version information of files, in the manner of GetFileVersionInfo and VerQueryValue.
//
// A file's version information is a block of fixed file information that our binaries carry in
// their ELF section "pagora_version", filled from the build's project version. Every binary that
// links the platform layer carries it. Other files (and binaries of other makers) have none. The
// block holds no string information, so only the root query "\" answers.
#pragma once

#include "platform/win/types.h"

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major << 16 | minor
  DWORD dwFileVersionLS;  // build << 16 | revision
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the file's version block; 0 (with the last error: ERROR_FILE_NOT_FOUND or
// another file error, ERROR_RESOURCE_TYPE_NOT_FOUND when the file has no version block) when
// there is none. The handle is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
// Copies the version block (at most size bytes) into the buffer.
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
// "\" answers the block's VS_FIXEDFILEINFO (a pointer into the block) and its size; every other
// query answers FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
