// Feeds legacy gallery files to the converter's readers of items, templates and collections: each
// input is read as all three, and whatever document a reading writes is converted as the gallery
// item package it stands for.
//
// Checks that every file a reading writes lies in its own place (the document beside the input,
// the collection's documents in its work folder) and that sizing a video leaves no scratch file.
#include <filesystem>

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/legacy_gallery.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "core/files/temp_files.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

CFilePath PathOf(const fs::path& path) { return CFilePath(QString::fromStdString(path.string())); }

void CheckOnly(const fs::path& folder, const std::vector<fs::path>& allowed, const char* message) {
  if (!fs::exists(folder)) return;
  for (const auto& entry : fs::directory_iterator(folder)) {
    bool known = false;
    for (const fs::path& path : allowed) known = known || entry.path() == path;
    fuzz::Check(known, message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const fs::path folder = fuzz::ScratchSubfolder("legacy_gallery");
  const fs::path root = GetTempRootFolder().ToString().toStdString();
  const fs::path input = folder / "input.vqc", document = folder / "document.vqk", package = folder / "package";
  fuzz::WriteFile(input, data, size);
  for (int kind : {kGalleryItem, kTemplatePackage}) {
    const bool read = kind == kGalleryItem ? ConvertLegacyItem(PathOf(input), PathOf(document))
                                           : ConvertLegacyTemplate(PathOf(input), PathOf(document));
    CheckOnly(folder, {input, document}, "a file beside the document");
    if (read) BuildPackageFolder(PathOf(document), PathOf(package), kind);
    fs::remove_all(package);
    fs::remove(document);
  }
  std::vector<CFilePath> documents, items;
  std::vector<int> kinds;
  SplitLegacyCollection(PathOf(input), documents, items, kinds);
  const fs::path work = LegacyCollectionFolder(PathOf(input)).ToString().toStdString();
  std::vector<fs::path> written;
  for (const CFilePath& path : documents) written.push_back(path.ToString().toStdString());
  CheckOnly(work, written, "a collection document outside the list");
  CheckOnly(work.parent_path(), {work}, "a collection folder beside the work folder");
  fs::remove_all(work.parent_path());
  for (const auto& entry : fs::directory_iterator(root))
    fuzz::Check(entry.path().filename().string().rfind("myVideo", 0) != 0, "a video scratch file left behind");
  fuzz::ClearFolder(folder);
  return 0;
}
