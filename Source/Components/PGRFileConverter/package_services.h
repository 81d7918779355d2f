// What the converter needs of the document model's package files: the manifest and the metadata
// record of a finished package folder, written by the document model's own writers.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CPackageFileLists {
  std::vector<CFilePath> pages, images, sounds, flash, videos, annotationMetadata;
  std::vector<QString> attachmentHrefs, attachmentTitles;
};

// "imsmanifest.xml" of the package folder, one resource per file of each list.
HRESULT WriteConvertedManifest(const CFilePath& manifest, const CPackageFileLists& lists);
// "metadata.xml": a LOM record with the MIME type and the title.
HRESULT WriteConvertedMetadata(const CFilePath& metadata, const QString& mimeType, const QString& title);
