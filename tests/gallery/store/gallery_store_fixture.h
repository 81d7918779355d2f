// A small gallery tree for the store's tests: a manifest with one organization, a top folder, a
// subfolder and items, built the way the readers attach nodes; the model is reset after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"

class GalleryStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A manifest releases the organizations it holds, with their trees.
    if (m_manifest && m_organization && m_manifest->organizations->Contains(m_organization)) m_organization = nullptr;
    if (m_organization) m_organization->folders->ReleaseAll();
    ReleaseGalleryOrganization(&m_organization);
    ReleaseGalleryManifest(&m_manifest);
    ResetGalleryModelForTests();
  }

  // manifest → organization → top → sub, all detached until asked for.
  void BuildTree(const char16_t* manifestPath = u"/collections/Animals/imsmanifest.xml") {
    ASSERT_EQ(CreateGalleryManifest(&m_manifest), S_OK);
    ASSERT_EQ(m_manifest->SetPath(manifestPath), S_OK);
    ASSERT_EQ(CreateGalleryOrganization(&m_organization), S_OK);
    m_organization->SetManifest(m_manifest);
    ASSERT_EQ(m_manifest->organizations->Add(m_organization), S_OK);
    m_top = AddFolder(nullptr, u"top");
    m_sub = AddFolder(m_top, u"sub");
  }

  CGalleryFolder* AddFolder(CGalleryFolder* parent, const char16_t* identifier) {
    CGalleryFolder* folder = nullptr;
    EXPECT_EQ(CreateGalleryFolder(&folder), S_OK);
    folder->metadata->SetIdentifier(identifier);
    folder->SetParent(parent);
    folder->SetOrganization(m_organization);
    EXPECT_EQ((parent ? parent->subfolders : m_organization->folders)->Add(folder), S_OK);
    return folder;
  }

  CGalleryItem* AddItem(CGalleryFolder* folder, const char16_t* identifier, const char16_t* href = u"a.galleryitem") {
    CGalleryItem* item = nullptr;
    EXPECT_EQ(CreateGalleryItem(&item), S_OK);
    item->metadata->SetIdentifier(identifier);
    item->SetHref(href);
    item->SetFolder(folder);
    EXPECT_EQ(folder->items->Add(item), S_OK);
    return item;
  }

  CGalleryManifest* m_manifest = nullptr;
  CGalleryOrganization* m_organization = nullptr;
  CGalleryFolder* m_top = nullptr;
  CGalleryFolder* m_sub = nullptr;
};
