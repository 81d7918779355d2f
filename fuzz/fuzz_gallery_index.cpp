// Feeds "galleryindex.xml" texts to the import of earlier-version content, into a small gallery
// folder whose manifest lies in a scratch folder (no converter is found, so records end before a
// conversion, as when one fails).
//
// Checks that the import answers S_OK or a failure without a crash, writes nothing outside the
// target and content folders, and leaves only consistent nodes: every subfolder it added belongs
// to the target folder's organization and has it as its parent.
#include <QString>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_index_import.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_organization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path root = fuzz::ScratchSubfolder("galleryindex");
  fuzz::ClearFolder(root);
  const std::filesystem::path content = root / "content";
  const std::filesystem::path target = root / "target";
  std::filesystem::create_directories(content / "sub folder");
  std::filesystem::create_directories(target);
  fuzz::WriteFile(content / "galleryindex.xml", data, size);
  fuzz::WriteFile(content / "sub folder" / "galleryindex.xml", data, size);
  const uint8_t item[] = {'x'};
  fuzz::WriteFile(content / "a.vqt", item, sizeof item);

  CGalleryManifest* manifest = nullptr;
  CreateGalleryManifest(&manifest);
  manifest->SetPath(QString::fromStdString((target / "imsmanifest.xml").string()).toStdU16String().c_str());
  CGalleryOrganization* organization = nullptr;
  CreateGalleryOrganization(&organization);
  organization->SetManifest(manifest);
  manifest->GetOrganizations()->Add(organization);
  CGalleryFolder* folder = nullptr;
  CreateGalleryFolder(&folder);
  folder->metadata->SetIdentifier(u"http://gallery.invalid/My%20Content");
  folder->SetOrganization(organization);
  organization->GetFolders()->Add(folder);

  fuzz::CheckConfined({content, target}, [&] {
    const QString index = QString::fromStdString((content / "galleryindex.xml").string());
    ImportGalleryIndexFolder(folder, CFilePath(index), CFolderPath(QString::fromStdString(content.string())));
  });
  for (uint32_t i = 0; i < folder->GetSubfolders()->GetCount(); ++i) {
    const CGalleryFolder* added = folder->GetSubfolders()->GetAt(i);
    fuzz::Check(added->GetParent() == folder && added->GetOrganization() == organization, "consistent subfolders");
  }
  fuzz::Check(folder->GetItems()->GetCount() == 0, "no item without a converter");
  ReleaseGalleryManifest(&manifest);
  return 0;
}
