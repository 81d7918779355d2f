// The running program's own file: its path, folder, names and version.
#pragma once

#include <QString>

#include "platform/win/types.h"

// The full path of the program's executable; a test may put another in its place (empty
// restores it).
QString GetModuleFilePath();
void SetModuleFilePath(const QString& path);
// The path up to, not including, its last "/"; the whole path when it has none.
QString GetModuleFolder();
// The text after the last "/".
QString GetModuleFileName();
// The file name up to, not including, its last "."; the whole name when it has none.
QString GetModuleBaseName();
// The two halves of the program's file version (major << 16 | minor, build << 16 | revision);
// both 0 when the program has no version information.
void GetModuleFileVersion(DWORD& mostSignificant, DWORD& leastSignificant);
// "major.minor.build.revision".
QString GetModuleVersionString();
