// Feeds gallery item packages and their manifests to the package readers: the input as a package
// file (kind, page size, preview, the ink and text readers) and as text (the manifest reader, the
// kind search over metadata bytes and the page-size probe).
//
// Checks that the readers keep their contracts: the manifest's two attachment lists stay
// parallel, a kind is one of the codes, a probe never reads a negative size, and what the single
// object readers hand back is what they promise. Nothing may be left in the scratch folder.
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_utils.h"
#include "core/zd/zd_image.h"
#include "document/gallery_item.h"
#include "document/manifest.h"
#include "fuzz/fuzz_support.h"

namespace {

void ReadPackage(const CFilePath& package) {
  const int kind = GetPackageKind(package);
  fuzz::Check(kind >= PACKAGE_KIND_NONE && kind <= PACKAGE_KIND_FLASH_VIDEO, "an unknown package kind");
  int width = 0, height = 0;
  if (ProbePageSize(package, &width, &height)) fuzz::Check(width >= 0 && height >= 0, "a negative page size");
  delete LoadPackagePreviewImage(package, true, 0.5f);
  CAnnotationArray objects;
  if (ReadInkGalleryItem(package, &objects) == S_OK) {
    for (IAnnotation4Base* object : objects) {
      fuzz::Check(IsPenInkOnly(object), "an ink item gave an object that is not ink");
      object->Release();
    }
  }
  QString text;
  ReadTextGalleryItemText(package, &text);
}

void ReadTexts(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<QString> pages, references, descriptions;
  if (ReadImsManifestText(text, &pages, &references, &descriptions))
    fuzz::Check(references.size() == descriptions.size(), "the attachment lists are not parallel");
  const int kind = GetPackageKindOfMetadata(text);
  fuzz::Check(kind >= PACKAGE_KIND_NONE && kind <= PACKAGE_KIND_FLASH_VIDEO, "an unknown metadata kind");
  int width = -1, height = -1;
  ProbePageSizeInText(text.data(), text.size(), &width, &height);
  fuzz::Check(width >= 0 && height >= 0, "a negative probed size");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = fuzz::ScratchSubfolder("package");
  const auto file = folder / "item.galleryitem";
  fuzz::WriteFile(file, data, size);
  ReadPackage(CFilePath(QString::fromStdString(file.string())));
  fuzz::ClearFolder(folder);
  ReadTexts(data, size);
  return 0;
}
