// The converter's command line and folder walk.
#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

// The arguments include the program name; the result of the run.
HRESULT ParseCommandLine(const std::vector<QString>& arguments);
// Converts every legacy file under the source folder into the destination folder; two files of
// one folder that would write the same package write two (the later one numbered).
void ConvertLegacyFolder(const CFolderPath& source, const CFolderPath& destination);
// The 8-bit process status of a result.
int ExitStatusOfResult(HRESULT result);
