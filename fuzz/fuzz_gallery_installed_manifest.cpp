// Feeds kept copies of data-file manifests to the gallery's quick reader, as files of their own,
// and scans their folder.
//
// Checks that a read ends with S_OK or E_FAIL, that S_OK means both values were found (so the
// scan lists the copy under its identifier) and E_FAIL that the scan leaves it out.
#include <QString>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_installed_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = fuzz::ScratchSubfolder("installed");
  fuzz::ClearFolder(folder);
  const std::filesystem::path file = folder / "imsmanifest1.xml";
  fuzz::WriteFile(file, data, size);
  CGalleryInstalledManifest kept;
  const HRESULT hr = kept.Parse(CFilePath(QString::fromStdString(file.string())));
  fuzz::Check(hr == S_OK || hr == E_FAIL, "S_OK or E_FAIL");
  CGalleryInstalledManifestMap map;
  ScanInstalledManifests(map, CFolderPath(QString::fromStdString(folder.string())));
  fuzz::Check(map.size() == (hr == S_OK ? 1u : 0u), "the scan lists exactly the readable copy");
  if (hr == S_OK) fuzz::Check(FindInstalledManifest(map, kept.GetIdentifier()) != nullptr, "listed by identifier");
  return 0;
}
