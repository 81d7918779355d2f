// Inserting the pages of a print-capture job: each page image the job's group file lists becomes
// a PNG at most 900 pixels wide, which the view inserts as a page.
//
// Rules: only files inside the capture folder are read or deleted (the capture files' confined
// readers decide); nothing else is touched whatever the group file names. A page that cannot be
// converted or inserted is kept, with its image, and reported to the caller; the group file goes
// only when every page went in, so nothing printed is lost. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

struct CCapturedPagesResult {
  int inserted = 0;
  std::vector<QString> kept;  // the page images that could not be inserted
};

// progress gets "Inserting page %1 of %2..." (or without a count) before each page; insert gets
// the PNG and answers whether the page went in.
CCapturedPagesResult InsertCapturedPageFiles(const QString& captureFolder, const QString& groupFile, int count,
                                             const std::function<void(const QString&)>& progress,
                                             const std::function<bool(const QString& png)>& insert);
