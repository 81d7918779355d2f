// Annotation utilities.
#include "annotations/annotation_utils.h"

#include <array>

namespace {

constexpr std::string_view kAttachmentPrefix = "file://attachments";

}  // namespace

bool IsAttachmentLink(const QString& link) {
  return link.size() >= static_cast<qsizetype>(kAttachmentPrefix.size()) &&
         link.left(kAttachmentPrefix.size()).compare(QLatin1String(kAttachmentPrefix), Qt::CaseInsensitive) == 0;
}

bool ClassifyLinkTarget(const QString& text, BYTE* kind) {
  if (text.isEmpty()) return true;
  static constexpr std::array<const char*, 10> kWebSchemes = {
      "http://", "https://", "ftp://", "mailto:", "gopher://", "nntp://", "prospero://", "telnet://", "news:",
      "wais://"};
  const QString lower = text.toLower();
  for (const char* scheme : kWebSchemes) {
    if (lower.startsWith(QLatin1String(scheme))) {
      *kind = 0;
      return false;
    }
  }
  if (lower.startsWith(QLatin1String("file://"))) {
    *kind = 1;
    return false;
  }
  struct Script {
    const char* text;
    BYTE kind;
  };
  static constexpr std::array<Script, 5> kScripts = {{
      {"page://", 6}, {"firstPage();", 2}, {"lastPage();", 3}, {"nextPage();", 5}, {"previousPage();", 4}}};
  for (const Script& script : kScripts) {
    if (text.startsWith(QLatin1String(script.text))) {
      *kind = script.kind;
      return false;
    }
  }
  return true;
}
