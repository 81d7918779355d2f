/*
 * Holds the display rules of the attachments list as functions that depend on their arguments and,
 * for texts, on the current translation.
 */
#include "Source/Main Executable/attachment_rows.h"

#include <algorithm>

#include "dialogs/translated_text.h"
#include "document/attachment_files.h"

namespace {

constexpr int kSizeColumnWidth = 100;
constexpr int kNarrowestWithSize = 200;

}  // namespace

QString AttachmentSizeText(int kind, LONG sizeInBytes) {
  if (kind == kAttachmentFileLink) return TranslatedText("shortcut");
  if (kind == kAttachmentWebLink) return TranslatedText("URL");
  // Adding 500 rounds to about the nearest kilobyte: 1547 bytes give 2047 / 1024 = 1, 1548 give 2.
  // Zero bytes give 0, which is raised to 1.
  const unsigned kilobytes = (static_cast<unsigned>(sizeInBytes) + 500u) / 1024u;
  return TranslatedNumbers("%i K", {static_cast<int>(std::max(1u, kilobytes))});
}

CAttachmentColumnWidths AttachmentColumnWidths(int listWidth) {
  // A width of 200 splits into 100 and 100, while 199 gives the name all 199.
  if (listWidth >= kNarrowestWithSize) return {listWidth - kSizeColumnWidth, kSizeColumnWidth};
  return {listWidth, 0};
}

std::vector<QString> KeptFileNames(const std::vector<CSelectedAttachment>& selection) {
  std::vector<QString> names;
  for (const CSelectedAttachment& row : selection)
    if (row.found && row.kind == kAttachmentFileCopy) names.push_back(row.name);
  return names;
}
