// The content of a rich edit control as plain data: the characters with one character format
// each, and one paragraph format per paragraph. Paragraphs are separated by a carriage return
// (which carries the format of the paragraph's break); the last paragraph has no break of its own.
// The RTF reader and writer and the layout control all work on this form.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/rich_edit_formats.h"

struct CRichTextContent {
  QString text;
  std::vector<CHARFORMAT2W> formats;       // one per character of text
  std::vector<PARAFORMAT2> paragraphs{1};  // number of carriage returns + 1

  // The format of a paragraph's break: the break's own, or for the last paragraph (which has
  // none) that of the character before it; the default when the text is empty.
  CHARFORMAT2W MarkFormat(int paragraphStart, int paragraphLength, bool hasBreak, const CHARFORMAT2W& fallback) const {
    if (hasBreak) return formats[paragraphStart + paragraphLength];
    if (paragraphStart + paragraphLength > 0) return formats[paragraphStart + paragraphLength - 1];
    return fallback;
  }
};
