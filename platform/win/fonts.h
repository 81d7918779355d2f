// The faces that stand in for the Windows faces the program asks for by name. The Liberation
// faces have the metrics of Arial, Times New Roman and Courier New, so text measures the same on
// every machine with the project's packages.
#pragma once

#include <QString>

namespace platform {

// "Liberation Sans" for "Arial", "Liberation Serif" for "Times New Roman", "Liberation Mono" for
// "Courier New", "DejaVu Sans" for "Lucida Sans Unicode" (names compared without case); every
// other name as it is.
QString SubstituteFontFamily(const QString& family);

// Makes Qt use the stand-ins wherever widgets or documents ask for the Windows names.
void InstallFontSubstitutions();

}  // namespace platform
