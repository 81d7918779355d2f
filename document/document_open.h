// Opening a document package: unpacking it into the working folder, finding its pages, and
// reading the page files with the parsing spread over worker threads.
//
// Rules: a package opens whole or not at all. A file that is no ZIP package, an entry that cannot
// be extracted whole and inside the folder (a truncated package, a "../" name, a link), and a
// package of which no page reads all fail, and the working folder is emptied again, so that
// nothing half-read can be saved over the original later. Page files are parsed (one XML
// document each) on worker threads, and a page holding only ink objects gets its record built
// there too; a page with any other kind of object (or a background) is built on the calling
// thread. Records are handed over in page order and the call stays synchronous for its caller.
// Kinds replaced at run time (RegisterAnnotationKind) must not be replaced while pages are read.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "document/page_svg_file.h"
#include "platform/com/hresult.h"

struct ITempFileManager;

// Unpacks the package into the folder. E_INVALIDARG when the file cannot be read or does not
// begin with "PK", or when any entry could not be extracted safely and whole.
HRESULT ExtractDocumentPackage(const CFilePath& package, const CFolderPath& folder);

// What an unpacked package lists: the manifest's pages (only plain file names inside the folder)
// and attachments, else every "page*.svg" file of the folder in listing order and no attachments.
struct CUnpackedPackage {
  std::vector<QString> pages;
  std::vector<QString> attachmentReferences;
  std::vector<QString> attachmentDescriptions;
};
CUnpackedPackage ListUnpackedPackage(const CFolderPath& folder);
// The manifest's page names that are plain file names inside the folder, in order.
std::vector<QString> ConfinedPages(const CFolderPath& folder, const std::vector<QString>& listed);

// Reads the named page files of the folder in order; a page that fails to read is null. After each
// page that reads, onPageRead gets the number of pages handled so far, counting from 1.
std::vector<std::unique_ptr<CPageSvgContent>> ReadPageFiles(const CFolderPath& folder,
                                                            const std::vector<QString>& names, ITempFileManager* files,
                                                            const std::function<void(int handled)>& onPageRead,
                                                            unsigned threads = 0);
