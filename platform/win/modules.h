// The file of a loaded module, in the manner of GetModuleFileNameW.
#pragma once

#include "platform/win/types.h"

// The full path of the module's file: the program's for null or GetModuleHandleW(nullptr), else
// the file LoadLibraryW loaded. Copies at most size - 1 characters and a null and answers the
// characters copied; a path that does not fit is cut, the answer is size and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 (with the last error) when the path cannot be told.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
