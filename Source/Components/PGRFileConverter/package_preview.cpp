// The preview of a converted package: a gallery item's one picture or one object at 128 x 128,
// otherwise the first page of the package's page list, drawn within 200 x 200 by the page model
// of a document opened, without a window, on a copy of the finished folder.
//
// Rules: the copy lives in a work folder of the run's own temporary root and goes when the
// preview is made, so concurrent converters never share it and nothing stays behind; a page
// that cannot draw itself leaves no preview, which is not an error. Only the copy is changed for
// drawing (objects standing directly on a page are grouped there); the package keeps its pages.
#include <tinyxml.h>

#include "Source/Components/PGRFileConverter/converter_hosts.h"
#include "Source/Components/PGRFileConverter/legacy_gallery_preview.h"
#include "Source/Components/PGRFileConverter/package_services.h"
#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "Source/Components/PGRFileConverter/work_folder.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/page_list.h"
#include "document/pagora_document.h"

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

// The first page in the order of the document's page list draws itself into the preview; E_INVALIDARG
// when the document has no page.
HRESULT SaveFirstPagePreview(IPagoraDocument* document, const CFilePath& preview) {
  IPageListModel* pages = document->GetPageListModel();
  std::vector<QString> names;
  if (pages) pages->CopyPageNames(&names);
  if (names.empty()) return E_INVALIDARG;
  if (INotePageModel* page = pages->GetPageModel(names.front()))
    page->ExportPageImage(preview, kPagePreviewSize, kPagePreviewSize, true);
  return S_OK;
}

// Folders that opening a document may add to the package and that stay only when something is in them.
void RemoveEmptyDocumentFolders(const CFolderPath& package) {
  for (const char* name : {"playingvideos", "scratch", "fixupscratch"}) {
    CFolderPath folder = package;
    folder.Append(QString::fromLatin1(name));
    RemoveFolder(folder);
  }
}

// Whether an element directly under a page's "svg" is one of the page's objects rather than
// what the page itself is made of: its title, snap guides, layers and background groups, or the
// rectangle of its colour (which covers the whole page).
bool IsLooseObject(const TiXmlElement* element) {
  const std::string& name = element->ValueStr();
  if (name == "title" || name == "snapto" || name == "g" || name == "defs") return false;
  const char* width = element->Attribute("width");
  return !(name == "rect" && width && std::string(width) == "100%");
}

// Pages built from legacy gallery files hold their objects directly under the page's "svg",
// where the page model, which reads the objects of the page's groups, does not look. In the copy
// that the preview is drawn from they are gathered, in their order, into one group of the page.
void GatherLooseObjects(const CFolderPath& copy, const std::vector<CFilePath>& pages) {
  for (const CFilePath& page : pages) {
    const CFilePath file = copy.Combine(page.GetName());
    TiXmlDocument document;
    if (FAILED(LoadXmlFile(document, file)) || !document.RootElement()) continue;
    TiXmlElement* root = document.RootElement();
    TiXmlElement layer("g");
    for (TiXmlElement* child = root->FirstChildElement(); child;) {
      TiXmlElement* next = child->NextSiblingElement();
      if (IsLooseObject(child)) {
        layer.InsertEndChild(*child);
        root->RemoveChild(child);
      }
      child = next;
    }
    if (!layer.FirstChildElement()) continue;
    root->InsertEndChild(layer);
    std::string text;
    if (SUCCEEDED(XmlElementToString(root, text))) WriteBufferToFile(file, text.data(), DWORD(text.size()));
  }
}

HRESULT SaveDocumentPreview(const CFolderPath& package, const CFilePath& preview, bool looseObjects,
                            const std::vector<CFilePath>& pages) {
  const CWorkFolder copy(QStringLiteral("VQKconversionThumbnail"));
  if (FAILED(CopyFolderTree(package, copy.Path(), false, kSyncScratchFiles))) return S_OK;
  if (looseObjects) GatherLooseObjects(copy.Path(), pages);
  // The host outlives the document, which asks it until it is deleted.
  CNullDocumentHost host;
  IPagoraDocument* document = CreateDocumentFromFolder(copy.Path(), QString(), &host, QString(), QString());
  if (!document) return S_OK;
  const HRESULT hr = SaveFirstPagePreview(document, preview);
  document->DeleteDocument();
  RemoveEmptyDocumentFolders(package);
  return hr;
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
  // Below the content root of every kind but a document, the objects stand directly on the page.
  return SaveDocumentPreview(m_package, preview, m_kind != kDocumentPackage, m_pages);
}
