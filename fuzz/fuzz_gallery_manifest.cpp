// Feeds "imsmanifest.xml" files to the manifest reader, as the gallery opens them from a
// collection folder (without the binary cache).
//
// Checks that a manifest either fails to open or opens as a tree that passes its own deep checks
// and whose folders nest no deeper than the reader allows; and that writing it, reading that
// back and writing again gives the same text (what the reader takes is what the writer keeps).
// Partly read trees go with their manifest, so nothing leaks.
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/xml/xml_writer.h"
#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_open_xml_handler.h"

namespace {

int Depth(const CGalleryFolderList* folders) {
  int deepest = 0;
  for (CGalleryFolderIterator it = GetGalleryListIterator(folders); it.Next();) {
    const int depth = 1 + Depth(it.Current()->subfolders);
    if (depth > deepest) deepest = depth;
  }
  return deepest;
}

std::string Write(const CGalleryManifest& manifest) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  fuzz::Check(WriteGalleryManifestXml(manifest, writer) == S_OK, "a manifest writes");
  return writer->GetString();
}

// Opens the text as a manifest file; the caller releases the manifest.
HRESULT Open(const std::string& text, CGalleryManifest** manifest) {
  const std::filesystem::path file = fuzz::ScratchSubfolder("collection") / "imsmanifest.xml";
  fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  fuzz::Check(CreateGalleryManifest(manifest) == S_OK, "a manifest");
  return (*manifest)->Open(CFilePath(QString::fromStdString(file.string())), nullptr, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    fuzz::ScratchFolder();
    setenv("TZ", "UTC", 1);  // creation times round-trip in any zone but the hour summer time repeats
    tzset();
    SetGalleryCacheFolder(QString::fromStdString(fuzz::ScratchSubfolder("cache").string()).toStdU16String());
    return true;
  }();
  (void)once;
  if (size > (1u << 20)) return 0;
  CGalleryManifest* manifest = nullptr;
  const HRESULT hr = Open(std::string(reinterpret_cast<const char*>(data), size), &manifest);
  if (hr == S_OK) {
    fuzz::Check(manifest->IsValid(true), "an opened manifest is valid");
    for (CGalleryNodeIterator<CGalleryOrganization> it = GetGalleryListIterator(manifest->organizations); it.Next();) {
      fuzz::Check(it.Current()->manifest == manifest, "organizations know their manifest");
      fuzz::Check(Depth(it.Current()->folders) <= KAVRASaxOpenXmlHandler::kMaxFolderDepth, "bounded nesting");
    }
    const std::string first = Write(*manifest);
    CGalleryManifest* again = nullptr;
    fuzz::Check(Open(first, &again) == S_OK, "what we write opens");
    fuzz::Check(Write(*again) == first, "and writes the same text again");
    ReleaseGalleryManifest(&again);
  } else {
    fuzz::Check(FAILED(hr) || hr == S_FALSE, "a failure or nothing");
  }
  ReleaseGalleryManifest(&manifest);
  return 0;
}
