// The package services of the converter over the document model's package files: its manifest
// and metadata writers, and its page file reader and page drawing for the preview.
#include "Source/Components/PGRFileConverter/package_services.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/zd/image_files.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "document/legacy_xml_writer.h"
#include "document/manifest.h"
#include "document/page_preview.h"
#include "document/page_svg_file.h"

namespace {

std::vector<QString> Texts(const std::vector<CFilePath>& paths) {
  std::vector<QString> texts;
  for (const CFilePath& path : paths) texts.push_back(path.ToString());
  return texts;
}

}  // namespace

HRESULT WriteConvertedManifest(const CFilePath& manifest, const CPackageFileLists& lists) {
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

HRESULT DrawConvertedPagePreview(const CFilePath& firstPage, const CFilePath& preview, int maxWidth, int maxHeight) {
  CPageSvgContent page(nullptr);
  HRESULT hr = page.ReadFile(firstPage);
  if (FAILED(hr)) return hr;
  const LONG height = std::max<LONG>(page.height, 1);
  const double scale = std::min(double(maxHeight) / height, double(maxWidth) / kPageFileWidth);
  const int width = int(std::lround(scale * kPageFileWidth));
  const int pixelsHigh = int(std::lround(scale * height));
  if (width <= 0 || pixelsHigh <= 0) return E_FAIL;
  const auto bitmap = std::make_unique<ZDBitmap>(width, pixelsHigh, Gdiplus::PixelFormat32bppARGB);
  {
    ZDGraphicsContext context(bitmap.get());
    DrawPageScaled(&context, 0, 0, width, pixelsHigh, false, true, page.objects, page.backgroundColor, height,
                   page.nonRepeatingBackground, page.repeatingBackground);
  }
  return SaveImageFile(bitmap.get(), preview, nullptr);
}
