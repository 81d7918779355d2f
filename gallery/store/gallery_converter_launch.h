// Converting one legacy gallery file with the converter program: the gallery's legacy collections
// and items are opened, and saved back, through it.
//
// Rules: the program is PGRFileConverter beside the running program, else in the default board
// software folder; it is started from the argument vector (program, source, destination), never
// through a shell, and waited for while the caller's events keep running. Success is judged by the
// destination alone: a file at the destination before the run is removed first, so only what the
// converter writes counts; its exit code is not read. The converter gives each run a temporary
// folder of its own, so the viewer's and the gallery's runs never share work files.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

inline constexpr char16_t kGalleryConverterProgram[] = u"PGRFileConverter";

// The converter program that would run; empty when there is none.
CFilePath FindGalleryConverter();
// S_OK when the destination exists after the run; E_FAIL when there is no converter, it cannot be
// started, or it wrote nothing.
HRESULT RunGalleryConverter(const CFilePath& source, const CFilePath& destination);
