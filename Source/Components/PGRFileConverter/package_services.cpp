// The package services of the converter over the document model's package files: its manifest
// and metadata writers.
#include "Source/Components/PGRFileConverter/package_services.h"

#include "document/legacy_xml_writer.h"
#include "document/manifest.h"

namespace {

// Passes the converter's file lists to the document model's manifest and metadata writers, turning
// paths into strings in list order. The manifest writer's success flag becomes S_OK or E_FAIL,
// while the metadata writer's result is returned as it is.
std::vector<QString> Texts(const std::vector<CFilePath>& paths) {
  std::vector<QString> texts;
  for (const CFilePath& path : paths) texts.push_back(path.ToString());
  return texts;
}

}  // namespace

HRESULT WriteConvertedManifest(const CFilePath& manifest, const CPackageFileLists& lists) {
  // The file source is not an argument of WriteImsManifest, so it is set before the call.
  SetManifestFileSource(std::string(kLegacyFileSource));
  return WriteImsManifest(manifest, Texts(lists.pages), Texts(lists.images), Texts(lists.sounds), lists.attachmentHrefs,
                          lists.attachmentTitles, Texts(lists.flash), Texts(lists.videos),
                          Texts(lists.annotationMetadata))
             ? S_OK
             : E_FAIL;
}

HRESULT WriteConvertedMetadata(const CFilePath& metadata, const QString& mimeType, const QString& title) {
  return WriteLomMetadataFile(metadata, mimeType, title);
}
