// Feeds legacy XML documents to the converter's streaming parser and package converter: each
// input is converted into a package folder as a document and as a gallery item.
//
// Checks that a failed conversion leaves nothing outside the scratch folder and that whatever it
// wrote lies inside the package folder.
#include <filesystem>

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  const fs::path folder = fuzz::ScratchSubfolder("legacy_xml");
  const fs::path input = folder / "input.vqk";
  fuzz::WriteFile(input, data, size);
  for (int kind : {kDocumentPackage, kGalleryItem}) {
    const fs::path package = folder / "package";
    BuildPackageFolder(CFilePath(QString::fromStdString(input.string())),
                       CFolderPath(QString::fromStdString(package.string())), kind);
    for (const auto& entry : fs::directory_iterator(folder))
      fuzz::Check(entry.path() == input || entry.path() == package, "a file outside the package folder");
    fs::remove_all(package);
  }
  fuzz::ClearFolder(folder);
  return 0;
}
