// Feeds whole binary manifest caches to the manifest's cache loader. The input is the image
// after its header and CRC: the target puts the right header in front and computes the CRC, so
// that every input reaches the records (a real cache with a wrong header or CRC is refused
// before them, which the first input shows).
//
// Checks that a load either fails, leaving the manifest empty, or gives a manifest that passes
// its deep checks, whose organizations know it, and whose image written again loads again and
// writes the same bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gallery/store/gallery_crc.h"
#include "gallery/store/gallery_manifest.h"

namespace {

constexpr size_t kHeader = 68;

std::vector<BYTE> Framed(const uint8_t* data, size_t size) {
  CGalleryManifest* empty = nullptr;
  fuzz::Check(CreateGalleryManifest(&empty) == S_OK, "a manifest");
  std::vector<BYTE> image;
  fuzz::Check(WriteGalleryManifestCache(*empty, &image) == S_OK, "an empty image");
  ReleaseGalleryManifest(&empty);
  image.resize(kHeader);
  image.insert(image.end(), data, data + size);
  CGalleryCrc* crc = nullptr;
  fuzz::Check(CreateGalleryCrc(&crc) == S_OK, "a CRC");
  crc->Update(image.data() + kHeader, image.size() - kHeader);
  const uint32_t value = crc->GetValue();
  ReleaseGalleryCrc(&crc);
  std::memcpy(image.data() + 64, &value, 4);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  if (size > (1u << 20)) return 0;
  const std::vector<BYTE> image = Framed(data, size);
  CGalleryManifest* manifest = nullptr;
  fuzz::Check(CreateGalleryManifest(&manifest) == S_OK, "a manifest");
  const HRESULT hr = manifest->LoadCacheImage(image, CFilePath("/cache/x.cache"));
  if (hr == S_OK) {
    fuzz::Check(manifest->IsValid(true), "a loaded manifest is valid");
    for (CGalleryOrganizationIterator it = GetGalleryListIterator(manifest->organizations); it.Next();)
      fuzz::Check(it.Current()->manifest == manifest, "organizations know their manifest");
    std::vector<BYTE> first;
    fuzz::Check(WriteGalleryManifestCache(*manifest, &first) == S_OK, "a loaded tree writes");
    CGalleryManifest* again = nullptr;
    fuzz::Check(CreateGalleryManifest(&again) == S_OK, "a manifest");
    fuzz::Check(again->LoadCacheImage(first, CFilePath("/cache/x.cache")) == S_OK, "what we write loads");
    std::vector<BYTE> second;
    fuzz::Check(WriteGalleryManifestCache(*again, &second) == S_OK && second == first, "and writes the same bytes");
    ReleaseGalleryManifest(&again);
  } else {
    fuzz::Check(hr == E_FAIL || hr == E_POINTER, "a refused image");
    fuzz::Check(manifest->organizations->GetCount() == 0, "leaves the manifest as it was");
  }
  ReleaseGalleryManifest(&manifest);
  return 0;
}
