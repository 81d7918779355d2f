// Collections on disk for the tasks' tests: item packages with metadata, collections made and
// saved in folders of the test, and another program's save simulated by a later file time.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "core/files/file_mapping.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "gallery/store/gallery_collection_builder.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"

namespace gallery_test {

// The events the observers got, with the nodes of each.
class CEventLog : public IGalleryObserver {
 public:
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override {
    events.push_back(event);
    nodes_of.push_back(nodes);
    return S_OK;
  }
  std::vector<int> events;
  std::vector<CGalleryNodeList> nodes_of;
};

// An item package: one page and a metadata record with the identifier and the title in "en".
inline CFilePath MakeItemPackage(const QString& path, const char16_t* identifier, const char16_t* title) {
  const CFilePath package(path);
  CreateFolderTree(package.GetFolder());
  EXPECT_TRUE(ZipEntriesFromMemory(package, {{QStringLiteral("page0.svg"), QByteArray("<svg/>")}}));
  CGalleryMetadata* metadata = nullptr;
  EXPECT_EQ(CreateGalleryMetadataRecord(&metadata), S_OK);
  metadata->SetIdentifier(identifier);
  metadata->title->SetText(u"en", title);
  EXPECT_EQ(metadata->WriteMetadataFile(package, true), S_OK);
  ReleaseGalleryMetadataRecord(&metadata);
  return package;
}

// A collection saved in the folder: one organization with one top folder.
inline CGalleryManifest* MakeCollection(const QString& folder, const QString& title) {
  CreateFolderTree(CFolderPath(folder));
  CGalleryManifest* manifest = nullptr;
  EXPECT_EQ(MakeGalleryCollectionSkeleton(CFolderPath(folder), title, &manifest), S_OK);
  manifest->SetModified(true);
  EXPECT_EQ(manifest->Save(), S_OK);
  return manifest;
}

inline CGalleryFolder* TopFolder(const CGalleryManifest* manifest) {
  return manifest->GetOrganizations()->GetAt(0)->GetFolders()->GetAt(0);
}

// An item listed in the folder for a package in the manifest's folder.
inline CGalleryItem* AddPackageItem(CGalleryFolder* folder, const char16_t* href, const char16_t* identifier) {
  MakeItemPackage(folder->GetManifest()->GetFolder().Combine(QString::fromUtf16(href)).ToString(), identifier, u"Item");
  CGalleryItem* item = nullptr;
  EXPECT_EQ(CreateGalleryItem(&item), S_OK);
  item->SetHref(href);
  item->metadata->SetIdentifier(identifier);
  item->SetFolder(folder);
  EXPECT_EQ(folder->GetItems()->Add(item), S_OK);
  return item;
}

inline CGalleryFolder* AddSubfolder(CGalleryFolder* parent, const char16_t* identifier) {
  CGalleryFolder* folder = nullptr;
  EXPECT_EQ(CreateGalleryFolder(&folder), S_OK);
  folder->metadata->SetIdentifier(identifier);
  folder->SetParent(parent);
  folder->SetOrganization(parent->GetOrganization());
  EXPECT_EQ(parent->GetSubfolders()->Add(folder), S_OK);
  return folder;
}

// Another program's save: the file's time moves the seconds into the future.
inline void TouchLater(const CFilePath& file, int seconds) {
  FILETIME time{};
  ASSERT_TRUE(GetFileLastWriteTime(file, &time));
  ULARGE_INTEGER value;
  value.u.LowPart = time.dwLowDateTime;
  value.u.HighPart = time.dwHighDateTime;
  value.QuadPart += uint64_t(seconds) * 10000000ull;
  time.dwLowDateTime = value.u.LowPart;
  time.dwHighDateTime = value.u.HighPart;
  ASSERT_TRUE(SetFileLastWriteTime(file, time));
}

inline CFilePath ManifestFile(const CGalleryManifest* manifest) {
  return CFilePath(QString::fromUtf16(manifest->GetPath()));
}

}  // namespace gallery_test
