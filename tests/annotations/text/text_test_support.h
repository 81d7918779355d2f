// Small builders of rich text for the text tests: runs, lines and paragraphs by value.
#pragma once

#include <initializer_list>

#include "annotations/text/text_properties.h"

namespace text_test {

// Builds the text model from the inside out, with runs passed to lines, lines to paragraphs and
// paragraphs to a text, each returned by value.
inline CTextRun MakeRun(const QString& text, float x, float y, float width, float size, COLORREF color = 0,
                        const QString& face = QStringLiteral("Arial")) {
  CTextRun run;
  run.text = text;
  run.x = x;
  run.y = y;
  run.width = width;
  run.font = CFontInfo(face, 0, size, false, false, false, color);
  return run;
}

inline CTextLine Line(std::initializer_list<CTextRun> runs) {
  CTextLine line;
  line.runs = runs;
  return line;
}

// Justification is 0 for left, 1 for right and 2 for centred. The bullet flag adds no run; tests
// supply the bullet character themselves.
inline CTextParagraph Paragraph(std::initializer_list<CTextLine> lines, int justification = 0, bool bullet = false) {
  CTextParagraph paragraph;
  paragraph.lines = lines;
  paragraph.justification = justification;
  paragraph.bullet = bullet;
  return paragraph;
}

// Other fields, the height among them, keep their defaults.
inline CTextProperties Text(std::initializer_list<CTextParagraph> paragraphs, float width) {
  CTextProperties text;
  text.paragraphs = paragraphs;
  text.width = width;
  return text;
}

}  // namespace text_test
