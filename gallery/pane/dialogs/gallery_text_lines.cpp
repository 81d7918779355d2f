// The lines of a multi-line edit.
#include "gallery/pane/dialogs/gallery_text_lines.h"

#include <QRegularExpression>

// Splits the text at line breaks, skips empty lines and cuts the rest to the limit in UTF-16
// units, keeping their order.
std::vector<std::u16string> GalleryTextLines(const QString& text, int limit) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
  std::vector<std::u16string> lines;
  for (const QString& line : text.split(kBreak)) {
    if (line.isEmpty()) continue;
    lines.push_back(line.left(limit).toStdU16String());
  }
  return lines;
}
