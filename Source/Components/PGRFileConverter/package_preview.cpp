// The preview of a converted package: a gallery item's one picture or one object at 128 x 128,
// otherwise the first page, drawn within 200 x 200.
#include <tinyxml.h>

#include "Source/Components/PGRFileConverter/converter_hosts.h"
#include "Source/Components/PGRFileConverter/legacy_gallery_preview.h"
#include "Source/Components/PGRFileConverter/package_services.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "core/xml/xml_reader.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"

namespace {

constexpr int kItemPreviewSize = 128;
constexpr int kPagePreviewSize = 200;

void SaveItemObjectPreview(const CFilePath& page, const QString& contentType, const CFilePath& preview) {
  TiXmlDocument document;
  if (FAILED(LoadXmlFile(document, page)) || !document.RootElement()) return;
  const TiXmlElement* element = document.RootElement()->FirstChildElement();
  if (!element || contentType.contains(QLatin1String("flash")) || contentType.contains(QLatin1String("flv"))) return;
  // The object's pictures are named by their tokens in the package's folders.
  CPackageFolderFiles files(page.GetFolder());
  IAnnotation4Base* object = nullptr;
  if (FAILED(CreateAnnotationFromSvgElement(element, &files, &object)) || !object) return;
  if (ZDBitmap* bitmap = RenderAnnotationToBitmap(object, 0, 0, true)) {
    SaveScaledImageFile(bitmap, preview, kItemPreviewSize, kItemPreviewSize);
    delete bitmap;
  }
  object->Release();
}

}  // namespace

HRESULT CVqkPackageConverter::WritePreview(const CFilePath& preview) {
  if (m_kind == kGalleryItem) {
    std::vector<CFilePath> pictures;
    m_images.ListFiles(QStringLiteral("*.*"), pictures);
    if (pictures.size() == 1) {
      ZDImage* image = nullptr;
      if (SUCCEEDED(LoadImageFile(&image, pictures[0])) && image)
        SaveScaledImageFile(image, preview, kItemPreviewSize, kItemPreviewSize);
      delete image;
      return S_OK;
    }
    if (m_pages.empty()) return E_INVALIDARG;
    SaveItemObjectPreview(m_pages[0], m_contentType, preview);
    return S_OK;
  }
  // Page objects ask the program-wide services while they draw; the converter's draw no icons.
  InstallConverterAnnotationResource();
  if (m_pages.empty()) return E_INVALIDARG;
  DrawConvertedPagePreview(m_pages[0], preview, kPagePreviewSize, kPagePreviewSize);
  return S_OK;
}
