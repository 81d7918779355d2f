// The browse task: items below a folder in display order, the same folder of every standard
// collection merged with equal identifiers once, the title, refusals and cancelling.
#include "gallery/tasks/gallery_browse_thread.h"

#include <gtest/gtest.h>

#include "../store/gallery_store_fixture.h"

namespace {

using GalleryBrowseThreadTest = GalleryStoreTest;

TEST_F(GalleryBrowseThreadTest, CollectsEveryItemBelowTheNode) {
  BuildTree();
  CGalleryItem* b = AddItem(m_top, u"b");
  CGalleryItem* a = AddItem(m_sub, u"a");
  CGalleryBrowseThread folder(m_top, false, {});
  EXPECT_EQ(folder.Start(true), S_OK);
  EXPECT_TRUE(folder.IsDone());
  EXPECT_EQ(folder.GetResults(), (CGalleryNodeList{a, b}));  // sorted for display

  CGalleryBrowseThread manifest(m_manifest, false, {});
  manifest.Start(true);
  EXPECT_EQ(manifest.GetResults().size(), 2u);
  EXPECT_EQ(manifest.GetTitle(), u"Animals");  // the folder holding the manifest file
  manifest.Reset();
  EXPECT_FALSE(manifest.IsDone());
  EXPECT_EQ(manifest.GetNode(), nullptr);

  CGalleryBrowseThread nothing(nullptr, false, {});
  nothing.Start(true);
  EXPECT_EQ(nothing.GetResult(), E_INVALIDARG);
}

TEST_F(GalleryBrowseThreadTest, MergesTheSameFolderOfEveryStandardCollection) {
  BuildTree();
  CGalleryItem* own = AddItem(m_top, u"own");
  AddItem(m_top, u"shared");
  // A second collection with the same folder, holding an item of equal identifier.
  CGalleryFolder* other = nullptr;
  CGalleryItem* extra = nullptr;
  CGalleryItem* twin = nullptr;
  ASSERT_EQ(CreateGalleryFolder(&other), S_OK);
  ASSERT_EQ(CreateGalleryItem(&extra), S_OK);
  ASSERT_EQ(CreateGalleryItem(&twin), S_OK);
  extra->metadata->SetIdentifier(u"extra");
  twin->metadata->SetIdentifier(u"shared");
  other->items->Add(extra);
  other->items->Add(twin);
  CGalleryManifest* second = reinterpret_cast<CGalleryManifest*>(0x1);  // only compared, never read
  CGalleryBrowseServices services;
  services.standardManifests = [&] { return std::vector<CGalleryManifest*>{m_manifest, second}; };
  services.sameFolderIn = [&](CGalleryManifest* manifest, CGalleryFolder*) {
    return manifest == second ? other : nullptr;
  };
  CGalleryBrowseThread browse(m_top, false, services);
  browse.Start(true);
  const CGalleryNodeList& results = browse.GetResults();
  EXPECT_EQ(results.size(), 3u);  // own, extra, and "shared" once
  EXPECT_NE(std::find(results.begin(), results.end(), own), results.end());
  EXPECT_NE(std::find(results.begin(), results.end(), extra), results.end());
  other->items->ReleaseAll();
  ReleaseGalleryFolder(&other);
}

TEST_F(GalleryBrowseThreadTest, CancelledBrowseAbortsWithoutEvent) {
  BuildTree();
  AddItem(m_top, u"a");
  CGalleryBrowseThread browse(m_top, true, {});
  browse.Cancel();
  browse.Start(true);
  EXPECT_EQ(browse.GetResult(), E_ABORT);
  EXPECT_TRUE(browse.IsDone());
}

}  // namespace
