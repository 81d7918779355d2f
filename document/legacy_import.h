// Running the legacy document converter: a separate program that turns a legacy file into a
// package at a destination path.
//
// Rules: the program is found through the machine setting "VQKConverterPath" under the install
// key, else as "PGRFileConverter" beside the running program; it is started from an argument
// vector (program, source, destination), never through a shell, so no file name can change what
// runs. The conversion counted as done only when the program ended with exit code 0 and the
// destination exists. UI thread; the call blocks until the program ends.
#pragma once

#include <QString>

#include "core/files/path.h"

// The converter program's path; empty when neither the setting nor the file beside the program
// names an existing file.
CFilePath FindLegacyConverter();

enum class ConverterResult { Converted, NotFound, CannotStart, Failed };

// Runs the converter on the source; the destination is replaced by what it writes. The exit code
// of the program, when it ran, goes to exitCode.
ConverterResult RunLegacyConverter(const CFilePath& converter, const CFilePath& source, const CFilePath& destination,
                                   int* exitCode = nullptr);
