// The document commands' rules that need no window: the file-name limit of Save As, the save
// formats and their filter indexes, the automatic export's picture extensions, and the page a
// navigation link points to.
//
// Rules: a file name longer than kMaxSavedFileNameLength is shortened in its stem so that its
// extension (the format the person chose) stays; a name whose extension alone is that long is
// cut as a whole. Page numbers count from 1. Pure functions.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

inline constexpr int kMaxSavedFileNameLength = 224;

// The path with its file-name part shortened to the limit, the extension kept.
QString LimitFileNameLength(const QString& path);

// Save formats: 0 the package, 1 and 2 the legacy XML of the older versions; filter index 1, 2, 3.
int SaveAsFilterIndexOfFormat(int format);
int SaveFormatOfFilterIndex(int filterIndex);

// The picture extension of an automatic-export type (2, 3, 6, 7); empty for the others.
QString AutoExportImageExtension(int type);

// The page a page-navigation link points to, from the current page and the page count; the named
// page's index (from 0, -1 when missing) stands for "page://" links. S_FALSE for any other link.
HRESULT ResolveNavigationLink(const QString& link, int currentPage, int pageCount, int namedPageIndex, int* page);
