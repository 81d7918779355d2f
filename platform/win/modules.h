// The file of a loaded module, in the manner of GetModuleFileNameW.
#pragma once

#include "platform/win/types.h"

// The full path of the module's file: the program's for null or GetModuleHandleW(nullptr), else
// the file LoadLibraryW loaded. Copies at most size - 1 characters and a null and answers the
// characters copied; a path that does not fit is cut, the answer is size and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 (with the last error) when the path cannot be told.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

// The module that holds the address given in place of a name (only FLAG_FROM_ADDRESS is
// supported): the program's handle for the program, else the handle LoadLibraryW gives for that
// library. Without FLAG_UNCHANGED_REFCOUNT the library gains a reference that FreeLibrary
// releases. FALSE (ERROR_MOD_NOT_FOUND) for an address outside every module.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
