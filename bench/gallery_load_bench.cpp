// Loading a gallery of 10,000 items in 50 collections, generated once: every manifest opened
// from its "imsmanifest.xml" (the XML read), and every one opened with the cache allowed (the
// binary caches loaded), in the same run. The counter cache_to_xml is the ratio of the two
// times; it must stay at or below 0.1 (run from a Release build).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_name_value_list.h"

namespace {

// Writes a generated gallery to a temporary folder and times reading it back in two ways. The
// CGallery constructor directs the cache into that folder, saves the collections one by one and
// remembers their manifest paths. BM_GalleryLoad then has LoadAll open those paths without and
// with the cache in each iteration, and derives its counters from the two summed times.
constexpr int kCollections = 50;
constexpr int kItemsPerCollection = 200;
constexpr int kFoldersPerCollection = 10;
// The stated total of 10,000 items is held at compile time: changing one constant means changing
// the other.
static_assert(kCollections * kItemsPerCollection == 10000);

std::u16string Text(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// Collections, organizations, folders and items all get this same set of metadata. The name goes
// into the identifier, so names have to differ between the objects.
void Describe(CGalleryMetadata* metadata, const std::string& name) {
  metadata->SetIdentifier(Text("http://gallery.invalid/" + name).c_str());
  metadata->title->Add(u"en", Text(name).c_str());
  metadata->title->Add(u"fr", Text(name + " (fr)").c_str());
  metadata->keywords->Add(u"en", u"animal");
  metadata->keywords->Add(u"en", Text(name).c_str());
  metadata->SetFormat(u"application/x-kavratech-galleryitem;x-original-type=image/png");
  metadata->SetVersion(u"1.0");
  // A constant rather than the clock, so that each run writes the same metadata.
  metadata->SetCreationTime(1164636300);
  metadata->minimumVersions->Add(u"x-kavratech-pagora", u"10.0");
}

// One collection: an organization with kFoldersPerCollection folders of equal share.
void WriteCollection(const QString& folder, int number) {
  CGalleryManifest* manifest = nullptr;
  CreateGalleryManifest(&manifest);
  // Save takes no path, so the manifest must be given its own before that call.
  manifest->SetPath((folder + "/imsmanifest.xml").toStdU16String().c_str());
  Describe(manifest->metadata, "collection" + std::to_string(number));
  CGalleryOrganization* organization = nullptr;
  CreateGalleryOrganization(&organization);
  organization->SetManifest(manifest);
  Describe(organization->metadata, "organization" + std::to_string(number));
  manifest->organizations->Add(organization);
  for (int f = 0; f < kFoldersPerCollection; ++f) {
    CGalleryFolder* category = nullptr;
    CreateGalleryFolder(&category);
    category->SetOrganization(organization);
    Describe(category->metadata, "folder" + std::to_string(number) + "-" + std::to_string(f));
    organization->folders->Add(category);
    // 200 items over 10 folders make 20 each. The division drops a remainder, so the folder count
    // must divide the item count or the gallery comes out smaller than stated.
    for (int i = 0; i < kItemsPerCollection / kFoldersPerCollection; ++i) {
      CGalleryItem* item = nullptr;
      CreateGalleryItem(&item);
      const std::string name = "item" + std::to_string(number) + "-" + std::to_string(f) + "-" + std::to_string(i);
      Describe(item->metadata, name);
      item->SetHref(Text(name + ".galleryitem").c_str());
      item->SetFolder(category);
      category->items->Add(item);
    }
  }
  manifest->Save();
  ReleaseGalleryManifest(&manifest);
}

class CGallery {
 public:
  CGallery() {
    // Set before the first manifest is saved or opened, so that the caches land in the temporary
    // folder and are removed along with it.
    SetGalleryCacheFolder((m_dir.path() + "/cache").toStdU16String());
    for (int c = 0; c < kCollections; ++c) {
      const QString folder = m_dir.path() + "/collection" + QString::number(c);
      QDir().mkpath(folder);
      WriteCollection(folder, c);
      m_manifests.push_back(CFilePath(folder + "/imsmanifest.xml"));
    }
  }
  // Opens every collection; the seconds it took.
  double LoadAll(bool fromCache) const {
    // The time covers creating and releasing each manifest as well as opening it, the same for
    // both ways of loading.
    const auto start = std::chrono::steady_clock::now();
    for (const CFilePath& path : m_manifests) {
      CGalleryManifest* manifest = nullptr;
      CreateGalleryManifest(&manifest);
      const HRESULT hr = manifest->Open(path, nullptr, fromCache);
      benchmark::DoNotOptimize(hr);
      // An empty cacheSource means the XML was read instead. The run stops there, since the ratio
      // would otherwise compare XML with XML.
      if (fromCache && manifest->cacheSource[0] == 0) std::abort();  // the cache must have been used
      ReleaseGalleryManifest(&manifest);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  QTemporaryDir m_dir;
  std::vector<CFilePath> m_manifests;
};

void BM_GalleryLoad(benchmark::State& state) {
  // Static, so the files are generated once, before the timed loop, and serve later calls of this
  // function too.
  static const CGallery gallery;
  double xml = 0, cache = 0;
  for (auto _ : state) {
    // Both ways run in every iteration, so a slow spell of the machine tends to affect both sums.
    // The benchmark's own time is that of the two together; the counters tell them apart.
    xml += gallery.LoadAll(false);
    cache += gallery.LoadAll(true);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["xml_ms"] = 1000 * xml / runs;
  state.counters["cache_ms"] = 1000 * cache / runs;
  // The iteration count cancels out here: sums of 6 s and 0.45 s over three iterations give 2000
  // ms, 150 ms and a ratio of 0.075.
  state.counters["cache_to_xml"] = cache / xml;
}
BENCHMARK(BM_GalleryLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// This main makes no Qt application object, so the code measured here has to work without one.
BENCHMARK_MAIN();
