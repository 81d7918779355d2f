// Feeds packages (the input, as a package file of the scratch folder) to the opening of a document:
// the extraction into a working folder, the listing of its pages, the reading of the page files on
// worker threads, and the reading of the stored entries a later save reuses.
//
// Checks that a failed extraction leaves the working folder empty, that extraction writes nothing
// outside the working folder, that every listed page lies inside it, and that every stored entry
// read holds exactly its stored size, and that a read of the package once it has settled (its
// entries left in it) has each of those entries, with as many bytes. A package that extracted
// round-trips: the working folder packed again and extracted into a second folder gives the same
// files with the same bytes (when all its names are UTF-8). A document opening the package (its
// pages read beside the unpacking) opens exactly when the unpacked folder has a page that reads
// (an empty file opens as a new document), and a failed open leaves its working folder empty.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/files/file_system.h"
#include "document/document_open.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"
#include "fuzz/fuzz_support.h"
#include "platform/win/clock.h"

namespace {

namespace fs = std::filesystem;

// Whether every name in the folder is UTF-8, as the program's paths are: a file whose name is
// other bytes (an entry stored so) cannot be named to the writer, and is left out of the round trip.
bool AllNamesAreUtf8(const fs::path& work) {
  for (const std::string& name : fuzz::ListTree(work)) {
    if (QString::fromUtf8(name.data(), qsizetype(name.size())).toStdString() != name) return false;
  }
  return true;
}

void CheckRoundTrip(const fs::path& root, const fs::path& work) {
  if (!AllNamesAreUtf8(work)) return;
  const CFolderPath folder(QString::fromStdString(work.string()));
  std::vector<CFilePath> files;
  std::vector<CFolderPath> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    const QString path = QString::fromStdString(entry.path().string());
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) folders.emplace_back(path);
    if (entry.is_regular_file()) files.emplace_back(path);
  }
  const fs::path again = root / "again.pagora";
  const CFilePath packed(QString::fromStdString(again.string()));
  // What the working folder held, told when a check fails.
  const auto checkTold = [&work](bool condition, const char* message) {
    if (!condition) {
      for (const std::string& name : fuzz::ListTree(work)) std::fprintf(stderr, "working folder: %s\n", name.c_str());
    }
    fuzz::Check(condition, message);
  };
  checkTold(WritePackageFile(packed, ListPackageEntries(folder, files, folders)),
            "an extracted working folder does not pack again");
  const fs::path copy = fuzz::ScratchSubfolder("package/copy");
  checkTold(SUCCEEDED(ExtractDocumentPackage(packed, CFolderPath(QString::fromStdString(copy.string())))),
            "a package packed from a working folder does not extract");
  const std::vector<std::string> listed = fuzz::ListTree(work);
  fuzz::Check(fuzz::ListTree(copy) == listed, "packed again, the working folder gives other files");
  for (const std::string& name : listed) {
    if (!name.empty() && name.back() == '/') continue;
    fuzz::Check(fuzz::ReadText(work / name) == fuzz::ReadText(copy / name), "packed again, a file gives other bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const fs::path root = fuzz::ScratchSubfolder("package");
  fuzz::ClearFolder(root);
  const fs::path package = root / "input.pagora";
  fuzz::WriteFile(package, data, size);
  // By the program's clock the package was written just now, however slow or busy the machine:
  // every read before the settled one below meets an unsettled package.
  platform::CManualClock justWritten(1000, platform::Clock().UnixTimeMilliseconds());
  std::optional<platform::CClockScope> fresh(std::in_place, justWritten);
  const fs::path work = fuzz::ScratchSubfolder("package/work");
  const CFolderPath folder(QString::fromStdString(work.string()));
  const CFilePath file(QString::fromStdString(package.string()));

  HRESULT extracted = E_FAIL;
  bool opens = false;
  fuzz::CheckConfined({work}, [&] { extracted = ExtractDocumentPackage(file, folder); });
  if (FAILED(extracted)) {
    fuzz::Check(fs::is_empty(work), "a failed extraction left files behind");
  } else {
    const CUnpackedPackage listed = ListUnpackedPackage(folder);
    for (const QString& page : listed.pages) {
      fuzz::Check(!page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('\\')) &&
                      page != QLatin1String("..") && page != QLatin1String("."),
                  "a listed page lies outside the working folder");
    }
    const auto pages = ReadPageFiles(folder, listed.pages, nullptr, {}, 2);
    opens = std::any_of(pages.begin(), pages.end(), [](const auto& page) { return page != nullptr; });
    CheckRoundTrip(root, work);
  }
  // An empty file opens as a new document under its name.
  if (size > 0) {
    CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
    const HRESULT opened = document.Open(QString::fromStdString(package.string()), nullptr, false);
    fuzz::Check(SUCCEEDED(opened) == opens, "a document opens other than its unpacked folder reads");
    if (FAILED(opened)) fuzz::Check(fs::is_empty(document.GetWorkingFolder().FsPath()), "a failed open left files");
  }
  CPackageCache cache;
  if (ReadPackageCache(file, cache)) {
    for (const CStoredEntry& entry : cache) {
      fuzz::Check(entry.method != 0 || entry.data.size() == entry.size, "a stored entry's size differs from its bytes");
    }
    // Read again once the package has settled (the clock an hour on), the entries stay in it:
    // each one read above is there, pointing at as many bytes. (It may keep more: an entry whose
    // bytes do not read is found out at the save, which then packs the file afresh.)
    platform::CManualClock later(1000, justWritten.UnixTimeMilliseconds() + 3'600'000);
    fresh.reset();
    platform::CClockScope scope(later);
    CPackageCache kept;
    fuzz::Check(ReadPackageCache(file, kept), "a package read once does not read when settled");
    for (auto read = cache.cbegin(); read != cache.cend(); ++read) {
      const auto entry = kept.constFind(read.key());
      fuzz::Check(entry != kept.cend() && read->method == entry->method && read->crc == entry->crc &&
                      read->size == entry->size &&
                      (entry->origin ? entry->storedSize : entry->data.size()) == read->data.size(),
                  "a settled package's entry differs from the one read into memory");
    }
  }
  fuzz::ClearFolder(root);
  return 0;
}
