// The document commands' pure rules: the file-name limit, the formats' filter indexes, the export extensions, navigation links.
#include "Source/Main Executable/document_commands.h"

#include "annotations/annotation_utils.h"

QString LimitFileNameLength(const QString& path) {
  // Only '/' counts as a separator; a path without one comes back unchanged, however long.
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return path;
  const QString name = path.mid(slash + 1);
  if (name.size() <= kMaxSavedFileNameLength) return path;
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot at position 0 starts no extension, so a name like ".settings" is all stem.
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  // The extension names the format chosen: cutting it would save under a name of no format.
  if (extension.isEmpty() || extension.size() >= kMaxSavedFileNameLength)
    return path.left(slash + 1) + name.left(kMaxSavedFileNameLength);
  // With ".html" the stem keeps 219 characters, 224 in all.
  return path.left(slash + 1) + name.left(kMaxSavedFileNameLength - extension.size()) + extension;
}

int SaveAsFilterIndexOfFormat(int format) {
  switch (format) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

// Inverse of SaveAsFilterIndexOfFormat for formats 0 to 2; an unknown index falls back to format
// 0.
int SaveFormatOfFilterIndex(int filterIndex) {
  switch (filterIndex) {
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

QString AutoExportImageExtension(int type) {
  switch (type) {
    case 2: return QStringLiteral(".BMP");
    case 3: return QStringLiteral(".JPEG");
    case 6: return QStringLiteral(".PNG");
    case 7: return QStringLiteral(".GIF");
    default: return QString();
  }
}

// Writes *page only when returning S_OK; with S_FALSE the caller's value stays.
HRESULT ResolveNavigationLink(const QString& link, int currentPage, int pageCount, int namedPageIndex, int* page) {
  // 0xFF matches no case below, so a kind left unset ends in S_FALSE.
  BYTE kind = 0xFF;
  if (ClassifyLinkTarget(link, &kind)) return S_FALSE;
  switch (kind) {
    case 2: *page = 1; return S_OK;
    case 3: *page = pageCount; return S_OK;
    case 4: *page = currentPage > 1 ? currentPage - 1 : 1; return S_OK;
    case 5: *page = currentPage < pageCount ? currentPage + 1 : pageCount; return S_OK;
    // S_OK doesn't prove the page exists here: a missing name's -1 becomes page 0.
    case 6: *page = namedPageIndex + 1; return S_OK;
    default: return S_FALSE;
  }
}
