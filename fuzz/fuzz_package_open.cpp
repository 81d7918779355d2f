// Feeds packages (the input, as a package file of the scratch folder) to the opening of a document:
// the extraction into a working folder, the listing of its pages, the reading of the page files on
// worker threads, and the reading of the stored entries a later save reuses.
//
// Checks that a failed extraction leaves the working folder empty, that every listed page lies
// inside the working folder, and that every stored entry read holds exactly its stored size.
#include <QString>

#include "core/files/file_system.h"
#include "document/document_open.h"
#include "document/package_writer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const std::filesystem::path root = fuzz::ScratchSubfolder("package");
  fuzz::ClearFolder(root);
  const std::filesystem::path package = root / "input.pagora";
  fuzz::WriteFile(package, data, size);
  const std::filesystem::path work = fuzz::ScratchSubfolder("package/work");
  const CFolderPath folder(QString::fromStdString(work.string()));
  const CFilePath file(QString::fromStdString(package.string()));

  if (FAILED(ExtractDocumentPackage(file, folder))) {
    fuzz::Check(std::filesystem::is_empty(work), "a failed extraction left files behind");
  } else {
    const CUnpackedPackage listed = ListUnpackedPackage(folder);
    for (const QString& page : listed.pages) {
      fuzz::Check(!page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('\\')) &&
                      page != QLatin1String("..") && page != QLatin1String("."),
                  "a listed page lies outside the working folder");
    }
    ReadPageFiles(folder, listed.pages, nullptr, {}, 2);
  }
  CPackageCache cache;
  if (ReadPackageCache(file, cache)) {
    for (const CStoredEntry& entry : cache) {
      fuzz::Check(entry.method != 0 || entry.data.size() == entry.size, "a stored entry's size differs from its bytes");
    }
  }
  fuzz::ClearFolder(root);
  return 0;
}
