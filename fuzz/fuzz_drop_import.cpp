// Feeds what a paste or drop within the program offers the content importer
// (exchange/drop_content_importer.h) for an open document: the input's first byte picks the payload
// (the private objects, a positioned gallery item list or a private page) and the rest is its XML,
// in which "@ITEMS@" stands for the folder of files the items' hrefs may name (a picture's gallery
// item "picture.galleryitem", a picture "a.png" and a text file "note.txt"). The import's objects or page are then
// inserted at the middle of a page whose visible part is 800 by 600, kept inside it, through a destination that only
// records.
//
// Checks that the import writes only inside the document's working folder and the temporary root
// (the gallery item files their hrefs name stay as they were); that the private objects come as one
// block whose union starts at the origin; that a gallery item's objects name their files inside the
// document (no absolute path, no way out with ".."); and that objects kept inside the visible part
// lie inside it.
#include <tinyxml.h>

#include <QBuffer>
#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <string>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "core/files/zip_package.h"
#include "document/page_svg_file.h"
#include "document/pagora_document.h"
#include "exchange/drop_content_importer.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr RECT kVisible{0, 0, 800, 600};
// Coordinates beyond this lose the unit steps of a float: bounds are then not checked to the unit.
constexpr LONG kExactRange = 1 << 20;

enum Payload { kObjects, kGalleryItems, kPage, kPayloads };

class CFuzzClipboard final : public ICrossPlatformClipboard {
 public:
  CFuzzClipboard(Payload payload, std::string text) : m_payload(payload), m_text(std::move(text)) {}
  bool HasPrivateContent() override { return true; }
  HRESULT Paste(const CFolderPath&, std::vector<QString>*) override { return S_OK; }
  bool HasPrivateObjects() override { return m_payload == kObjects; }
  HRESULT GetPrivateText(std::string* text) override { return Give(text); }
  bool HasPrivatePage() override { return m_payload == kPage; }
  HRESULT GetPrivatePageText(std::string* text) override { return Give(text); }
  bool HasPositionedGalleryItem() override { return m_payload == kGalleryItems; }
  HRESULT GetPositionedGalleryItem(std::string* text) override { return Give(text); }
  void ReleaseDataObject() override {}

 private:
  HRESULT Give(std::string* text) {
    *text = m_text;
    return S_OK;
  }
  Payload m_payload;
  std::string m_text;
};

class CRecordingDestination final : public IImportDestination {
 public:
  QString GetPageNameAt(int index) override { return index == 0 ? QStringLiteral("page0.svg") : QString(); }
  void BeginRedrawBatch(const QString&) override {}
  void EndRedrawBatch(const QString&, bool) override {}
  bool GetVisibleRect(RECT* rect) override {
    *rect = kVisible;
    return true;
  }
  void RecordPageState(const QString&, int) override {}
  void AddAnnotation(const QString&, IAnnotation4Base*) override {}
  void RecordPageListUndo(int) override {}
  void InsertPage(int, std::unique_ptr<CPageSvgContent> page, bool) override { pages.push_back(std::move(page)); }
  QString GetCurrentPageName() override { return QStringLiteral("page1.svg"); }
  void ShowPage(const QString&) override {}
  void SetBackgroundPatternGroups(const QString&, CPageSvgContent&) override {}
  void SavePageForRecovery(const QString&) override {}
  void AddToMyContent(const CFilePath&) override {}
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
};

bool Moderate(const RECT& r) {
  return r.right > r.left && r.bottom > r.top && std::abs(r.left) < kExactRange && std::abs(r.top) < kExactRange &&
         std::abs(r.right) < kExactRange && std::abs(r.bottom) < kExactRange;
}

// The gallery item files, made once: what their hrefs name must never change.
const fs::path& ItemsFolder() {
  static const fs::path folder = [] {
    const fs::path items = fuzz::ScratchSubfolder("items");
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(QString::fromStdString((items / "a.png").string()));
    const std::string text = "notes";
    fuzz::WriteFile(items / "note.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // A picture's gallery item, as the gallery packages one.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray page =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"800\" "
        "height=\"600\"><g class=\"foreground\"><image x=\"0\" y=\"0\" width=\"6\" height=\"4\" "
        "xlink:href=\"images/a.png\"/></g></svg>";
    const QByteArray metadata =
        "<lom:lom><lom:technical><lom:format>application/x-kavratech-galleryitem;x-original-type=image/png"
        "</lom:format></lom:technical></lom:lom>";
    ZipEntriesFromMemory(CFilePath(QString::fromStdString((items / "picture.galleryitem").string())),
                         {{QStringLiteral("page0.svg"), page},
                          {QStringLiteral("metadata.xml"), metadata},
                          {QStringLiteral("images/a.png"), png}});
    return items;
  }();
  return folder;
}

std::string PayloadText(const uint8_t* data, size_t size) {
  std::string text(fuzz::AsBytes(data, size));
  const std::string items = ItemsFolder().string();
  for (size_t at = text.find("@ITEMS@"); at != std::string::npos; at = text.find("@ITEMS@", at + items.size()))
    text.replace(at, 7, items);
  return text;
}

// Every file an object names is one of the document's: no absolute path, no ".." out of it.
void CheckNamesInside(const TiXmlElement* element) {
  for (; element; element = element->NextSiblingElement()) {
    if (const char* href = element->Attribute("xlink:href")) {
      const std::string name = href;
      const bool absolute = name.starts_with('/') || name.starts_with('\\') || name.starts_with("file:///");
      const bool upward = name == ".." || name.starts_with("../") || name.find("/../") != std::string::npos ||
                          name.find("\\..") != std::string::npos || name.ends_with("/..");
      fuzz::Check(!absolute && !upward, "a gallery item's object names a file outside the document");
    }
    CheckNamesInside(element->FirstChildElement());
  }
}

void CheckGalleryObjects(const std::vector<IAnnotation4Base*>& objects) {
  for (IAnnotation4Base* object : objects) {
    std::string svg;
    if (FAILED(WriteAnnotationToSvgString(object, &svg, SVGMODE_DOCUMENT))) continue;
    TiXmlDocument written;
    written.Parse(svg.c_str());
    CheckNamesInside(written.RootElement());
  }
}

// The block the import made, as it was before it was placed, and the objects placed.
void CheckPlacement(const RECT& block, const std::vector<IAnnotation4Base*>& added) {
  if (added.empty() || !Moderate(block) || block.right - block.left > kVisible.right ||
      block.bottom - block.top > kVisible.bottom)
    return;
  // Kept inside, then moved by the half margin placed content keeps (rounding to a unit aside).
  const RECT placed = GetAnnotationsBoundsAtUnitZoom(added);
  fuzz::Check(placed.left >= kVisible.left - 1 && placed.top >= kVisible.top - 1 &&
                  placed.right <= kVisible.right + 27 && placed.bottom <= kVisible.bottom + 27,
              "objects kept inside the visible part lie outside it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartGui();
  if (size < 1) return 0;
  const auto payload = static_cast<Payload>((data[0] & 0x0F) % kPayloads);
  const bool centre = data[0] & 0x10;
  CFuzzClipboard clipboard(payload, PayloadText(data + 1, size - 1));
  CPagoraDocument document(QStringLiteral("Untitled"), nullptr, QString(), QString());
  if (FAILED(document.InitializeNew())) return 0;
  const fs::path work = document.GetWorkingFolder().FsPath();
  ITempFileManager* host = document.GetTempFileManager();
  fuzz::CheckConfined({work, fuzz::ScratchSubfolder("temp")}, [&] {
    CDropContentImporter importer(false, 0, 0);
    const CFolderPath scratch(QString::fromStdString((work / "paste").string()));
    if (FAILED(importer.ImportFromClipboard(host, scratch, &clipboard, nullptr))) return;
    const std::vector<IAnnotation4Base*>& objects = importer.Annotations();
    const RECT block = GetAnnotationsBoundsAtUnitZoom(objects);
    if (payload == kObjects && !objects.empty()) {
      if (Moderate(block))
        fuzz::Check(std::abs(block.left) <= 1 && std::abs(block.top) <= 1,
                    "the private objects' block is not at the origin");
    }
    if (payload == kGalleryItems) CheckGalleryObjects(objects);
    CRecordingDestination destination;
    std::vector<IAnnotation4Base*> added;
    importer.InsertAtPoint(0, 400, 300, &destination, 0, centre, true, &added);
    CheckPlacement(block, added);
    for (IAnnotation4Base* object : added) object->Release();
  });
  return 0;
}
