// Unpacking a package, listing its pages and reading its page files.
#include "document/document_open.h"

#include <tinyxml.h>

#include "core/files/compressed_files.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "document/manifest.h"
#include "document/ordered_work.h"
#include "document/working_folder.h"

namespace {

bool StartsWithZipSignature(const CFilePath& package) {
  FILE* file = OpenFilePath(package, "rb");
  if (!file) return false;
  char signature[2] = {};
  const bool zip = fread(signature, 1, 2, file) == 2 && signature[0] == 'P' && signature[1] == 'K';
  fclose(file);
  return zip;
}

// One page file parsed on a worker.
struct CParsedPage {
  HRESULT result = E_FAIL;
  std::unique_ptr<TiXmlDocument> document;
};

void ParsePage(const CFilePath& path, CParsedPage& page) {
  // A compressed page is expanded within the core library's limit first.
  CExpandedFile readable(path);
  page.document = std::make_unique<TiXmlDocument>();
  page.result = LoadXmlFile(*page.document, readable.GetPath());
}

}  // namespace

HRESULT ExtractDocumentPackage(const CFilePath& package, const CFolderPath& folder) {
  if (!StartsWithZipSignature(package)) return E_INVALIDARG;
  if (UnzipAll(package, folder)) return S_OK;
  // What came out of a damaged package must not pass for the document.
  DeleteFolderContents(folder);
  return E_INVALIDARG;
}

CUnpackedPackage ListUnpackedPackage(const CFolderPath& folder) {
  CUnpackedPackage package;
  std::vector<QString> listed;
  if (ReadImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), &listed, &package.attachmentReferences,
                      &package.attachmentDescriptions)) {
    // The manifest comes from outside: a page is a plain file of the folder, never a path out of it.
    for (const QString& name : listed) {
      if (!ConfinedFileInFolder(folder, name, false).IsEmpty()) package.pages.push_back(name);
    }
    return package;
  }
  package = CUnpackedPackage();
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("page*.svg"), files);
  for (const CFilePath& file : files) package.pages.push_back(file.GetName());
  return package;
}

std::vector<std::unique_ptr<CPageSvgContent>> ReadPageFiles(const CFolderPath& folder,
                                                            const std::vector<QString>& names, ITempFileManager* files,
                                                            const std::function<void(int handled)>& onPageRead,
                                                            unsigned threads) {
  // TinyXML reads its white-space flag on every parse: it is settled before the workers start.
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::vector<std::unique_ptr<CPageSvgContent>> pages(names.size());
  COrderedWork<CParsedPage> parser(
      names.size(), threads, [&](size_t index, CParsedPage& page) { ParsePage(folder.Combine(names[index]), page); });
  for (size_t i = 0; i < names.size(); ++i) {
    CParsedPage& parsed = parser.Take(i);
    const TiXmlElement* root = SUCCEEDED(parsed.result) ? GetXmlRootElement(parsed.document.get()) : nullptr;
    if (root) {
      auto page = std::make_unique<CPageSvgContent>(files);
      if (SUCCEEDED(page->ReadRoot(root))) {
        page->pageName = names[i];
        pages[i] = std::move(page);
        if (onPageRead) onPageRead(static_cast<int>(i + 1));
      }
    }
    parsed.document.reset();  // the page's tree is not needed once its record is built
  }
  return pages;
}
