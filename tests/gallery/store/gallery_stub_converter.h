// A stand-in for the converter program, for the tests of importing earlier-version content: an
// item package with readable metadata, as the converter writes one, and a converter script that
// copies it to whatever output it is given. The program's own path points at the script's folder
// until the test sets it back (SetModuleFilePath({})).
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/lang/program_file.h"
#include "gallery/store/gallery_metadata.h"

inline void WriteGalleryTestFile(const QString& path, const std::string& bytes) {
  ASSERT_TRUE(CreateFolderTree(CFilePath(path).GetFolder()));
  ASSERT_EQ(WriteBufferToFile(CFilePath(path), bytes.data(), DWORD(bytes.size()), false), S_OK);
}

// folder/template.galleryitem: one SVG page and a metadata.xml of format image/svg+xml.
inline QString MakeGalleryItemPackage(const QString& folder) {
  WriteGalleryTestFile(folder + "/content/page.svg", "<svg/>");
  const QString package = folder + "/template.galleryitem";
  EXPECT_TRUE(ZipFolder(CFolderPath(folder + "/content"), CFilePath(package)));
  CGalleryMetadata* metadata = nullptr;
  EXPECT_EQ(CreateGalleryMetadataRecord(&metadata), S_OK);
  metadata->SetFormat(u"image/svg+xml");
  EXPECT_EQ(metadata->WriteMetadataFile(CFilePath(package), true), S_OK);
  ReleaseGalleryMetadataRecord(&metadata);
  return package;
}

// Makes scratch/program/PGRFileConverter copy a fresh item package to its second argument.
inline void InstallStubGalleryConverter(const QString& scratch) {
  const QString program = scratch + "/program";
  const QString package = MakeGalleryItemPackage(scratch + "/fixture");
  WriteGalleryTestFile(program + "/PGRFileConverter", "#!/bin/sh\ncp '" + package.toStdString() + "' \"$2\"\n");
  std::filesystem::permissions((program + "/PGRFileConverter").toStdString(), std::filesystem::perms::owner_all);
  SetModuleFilePath(program + "/Pagora");
}
