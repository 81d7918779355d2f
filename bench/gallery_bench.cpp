// Speed of the gallery's display work: a keyword search over a gallery of 10,000 items (at most
// 20 ms a query) and painting a page of 60 tiles whose thumbnails are cached (at most 8 ms).
// Reports figures; it asserts nothing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "core/zd/zd_graphics.h"
#include "gallery/display/gallery_browse_display.h"
#include "gallery/display/gallery_display_resources_win32.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/tasks/gallery_keyword_search.h"

namespace {

// Builds a gallery in memory and times searching it and painting part of it. Each benchmark
// function keeps its own static gallery, generated on the first call and outside the timed loop.
// The search runs one of four queries over all folders, while the painting lays out sixty items of
// the first folder and fills the thumbnail cache before timing starts.
constexpr int kFolders = 100;
constexpr int kItemsPerFolder = 100;

// The divisors 14 and 196 (14 times 14) in the constructor rest on there being 14 words here.
const char16_t* const kWords[] = {u"cat",  u"dog",   u"tree",  u"river", u"planet", u"circle", u"map",
                                  u"atom", u"piano", u"lemon", u"cloud", u"bridge", u"castle", u"frog"};

// 100 top folders of 100 items, each titled with two words and keyed with a third.
class CGeneratedGallery {
 public:
  CGeneratedGallery() {
    for (int f = 0; f < kFolders; ++f) {
      CGalleryFolder* folder = nullptr;
      CreateGalleryFolder(&folder);
      folder->metadata->GetTitle()->Add(u"en", (u"Folder " + QString::number(f).toStdU16String()).c_str());
      for (int i = 0; i < kItemsPerFolder; ++i) {
        CGalleryItem* item = nullptr;
        CreateGalleryItem(&item);
        const int n = f * kItemsPerFolder + i;
        const std::u16string id = u"item" + QString::number(n).toStdU16String();
        item->metadata->SetIdentifier(id.c_str());
        // The words are the base-14 digits of n, lowest first. Item 1234 has the digits 2, 4 and
        // 6, so its title is "tree planet 1234" and its keyword "map".
        const std::u16string title =
            std::u16string(kWords[n % 14]) + u" " + kWords[(n / 14) % 14] + u" " + QString::number(n).toStdU16String();
        item->metadata->GetTitle()->Add(u"en", title.c_str());
        item->metadata->GetKeywords()->Add(u"en", kWords[(n / 196) % 14]);
        // The link is set in both directions by hand: the item learns its folder here, and the
        // folder's list gets the item on the next line.
        item->SetFolder(folder);
        folder->items->Add(item);
      }
      folders.push_back(folder);
    }
  }
  ~CGeneratedGallery() {
    for (CGalleryFolder* folder : folders) {
      // The items are let go before the folder they were given in SetFolder.
      folder->items->ReleaseAll();
      ReleaseGalleryFolder(&folder);
    }
  }
  std::vector<CGalleryFolder*> folders;
};

void BM_KeywordSearch(benchmark::State& state) {
  static CGeneratedGallery gallery;
  // Two words, a quoted phrase, a misspelling of "circle" that no item contains, and a single
  // word. The benchmark's range 0 to 3 indexes this array, so a new query needs a wider range.
  const char16_t* const queries[] = {u"cat river", u"\"dog tree\"", u"circel", u"lemon"};
  for (auto _ : state) {
    // A fresh result for each round keeps hits from piling up; making and destroying it is part of
    // the time.
    CGalleryKeywordSearchResult result;
    RunGalleryKeywordSearch(queries[state.range(0)], gallery.folders, {}, result);
    benchmark::DoNotOptimize(result.items.data());
  }
}
BENCHMARK(BM_KeywordSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PaintSixtyCachedTiles(benchmark::State& state) {
  static CGeneratedGallery gallery;
  CGalleryDisplayServices services;
  // The path is ignored and a plain blue picture is drawn, so no preview file is read from disk.
  services.loadPreview = [](const CFilePath&) -> ZDImage* {
    auto* preview = new ZDBitmap(120, 90, Gdiplus::PixelFormat32bppARGB);
    ZDGraphicsContext graphics(preview);
    ZDSolidBrush fill(0xFF3366CCu);
    graphics.FillRectangle(&fill, 0, 0, 120, 90);
    return preview;
  };
  CGalleryDisplayResources_Win32 resources(services);
  CGalleryBrowseDisplay display(QStringLiteral("Folder"), resources.GetImage(EGalleryImage::kLargeFolder), &resources);
  CGalleryItemList* items = nullptr;
  CreateGalleryItemList(&items);
  // All sixty come from one folder, so kItemsPerFolder must not fall below 60.
  for (uint32_t i = 0; i < 60; ++i) items->Add(gallery.folders[0]->items->GetAt(i));
  display.SetContent(nullptr, items);
  ZDBitmap surface(650, 1200, Gdiplus::PixelFormat32bppARGB);
  ZDGraphicsContext graphics(&surface);
  Gdiplus::SizeF size;
  display.Layout(&graphics, {0, 0, 650, 1200}, &size);
  display.Paint(&graphics, {0, 0, 650, size.Height});  // hands the thumbnails to the worker
  // Without this wait the next paint could run before the thumbnails are ready, and the timed loop
  // would then include caching them.
  resources.WaitForPendingThumbnails();
  display.Paint(&graphics, {0, 0, 650, size.Height});  // caches them
  for (auto _ : state) display.Paint(&graphics, {0, 0, 650, size.Height});
  state.counters["height"] = size.Height;
  // The tiles were made from the items, so they are cleared before the list is released.
  display.ClearTiles();
  ReleaseGalleryItemList(&items);
}
BENCHMARK(BM_PaintSixtyCachedTiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is constructed, so it must be set before
  // that. It replaces a value given by the user.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
