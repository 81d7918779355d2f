// Ink from the strokes of a single-stroke vector font (the Hershey font files of
// hershey-fonts-data): each glyph's pen strokes become ink strokes, laid out along a line.
#pragma once

#include <QFile>
#include <QString>
#include <map>
#include <vector>

#include "core/zd/zd_types.h"

namespace recognition_test {

using Stroke = std::vector<Gdiplus::PointF>;

struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<Stroke> strokes;
};

// The glyphs of a font file for the printable ASCII characters, which the files hold in order
// from the space on. Coordinates are letters offset from 'R'; " R" lifts the pen.
inline std::map<char, HersheyGlyph> LoadHersheyFont(const QString& path) {
  std::map<char, HersheyGlyph> glyphs;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return glyphs;
  const QByteArray all = file.readAll();
  QList<QByteArray> lines = all.split('\n');
  char next = ' ';
  for (int i = 0; i < lines.size() && next <= '~'; ++i) {
    QByteArray record = lines[i];
    if (record.trimmed().isEmpty() || record.size() < 8) continue;
    const int vertices = record.mid(5, 3).trimmed().toInt();
    // A long glyph goes on over the following lines.
    while (record.size() < 8 + 2 * vertices - 2 && i + 1 < lines.size()) record += lines[++i];
    HersheyGlyph glyph;
    glyph.left = record[8] - 'R';
    glyph.right = record[9] - 'R';
    Stroke stroke;
    for (int v = 1; v < vertices; ++v) {
      const int at = 8 + 2 * v;
      if (at + 1 >= record.size()) break;
      if (record[at] == ' ' && record[at + 1] == 'R') {
        if (!stroke.empty()) glyph.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.emplace_back(static_cast<float>(record[at] - 'R'), static_cast<float>(record[at + 1] - 'R'));
    }
    if (!stroke.empty()) glyph.strokes.push_back(stroke);
    glyphs[next++] = glyph;
  }
  return glyphs;
}

// The word's strokes at the given scale, starting at (x, y) in page units.
inline std::vector<Stroke> HersheyWord(const std::map<char, HersheyGlyph>& font, const QString& word, float scale,
                                       float x = 50, float y = 100) {
  std::vector<Stroke> strokes;
  for (QChar c : word) {
    auto found = font.find(static_cast<char>(c.unicode()));
    if (found == font.end()) continue;
    const HersheyGlyph& glyph = found->second;
    for (const Stroke& source : glyph.strokes) {
      Stroke& target = strokes.emplace_back();
      for (const Gdiplus::PointF& p : source) target.emplace_back(x + (p.X - glyph.left) * scale, y + p.Y * scale);
    }
    x += (glyph.right - glyph.left) * scale;
  }
  return strokes;
}

}  // namespace recognition_test
