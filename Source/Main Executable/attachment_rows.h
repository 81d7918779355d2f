// What the attachments list shows and asks, as plain rules: a row's "Size" text, the two
// columns' widths, and whether deleting the selection asks first.
//
// Rules: pure; the texts are translated here, just before they are shown.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

// "shortcut" for a shortcut, "URL" for a web address, else "%i K" with (bytes + 500) / 1024,
// at least 1 (unsigned arithmetic: an unknown size of -1 reads as very large).
QString AttachmentSizeText(int kind, LONG sizeInBytes);

struct CAttachmentColumnWidths {
  int name;
  int size;
};
// "Size" takes 100 pixels from a list of 200 or more, else none.
CAttachmentColumnWidths AttachmentColumnWidths(int listWidth);

// One selected row as the delete rule sees it.
struct CSelectedAttachment {
  QString key;
  bool found = false;
  int kind = 0;
  QString name;
};
// The names of the kept files among the selection: only these can break a page's link.
std::vector<QString> KeptFileNames(const std::vector<CSelectedAttachment>& selection);
