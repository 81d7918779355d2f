#include "platform/win/fonts.h"

#include <QFont>

namespace {
struct Substitute {
  const char* windowsFace;
  const char* standIn;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // Not metric-compatible; the Debian face that covers the same symbols and Greek letters.
    {"Lucida Sans Unicode", "DejaVu Sans"},
};
}  // namespace

namespace platform {

QString SubstituteFontFamily(const QString& family) {
  for (const Substitute& s : kSubstitutes)
    if (family.compare(QLatin1String(s.windowsFace), Qt::CaseInsensitive) == 0) return QString::fromLatin1(s.standIn);
  return family;
}

void InstallFontSubstitutions() {
  for (const Substitute& s : kSubstitutes) QFont::insertSubstitution(QString::fromLatin1(s.windowsFace), QString::fromLatin1(s.standIn));
}

}  // namespace platform
