// WriteDocumentPdf: QPdfWriter into memory, then the file replaced the way every save replaces one.
#include "Source/Main Executable/document_pdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "Source/Main Executable/page_bitmap.h"
#include "core/files/file_system.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"

namespace {

constexpr int kPdfResolution = 96;

}  // namespace

HRESULT WriteDocumentPdf(IPagoraDocument* document, const QString& path) {
  IPageListModel* pages = document ? document->GetPageListModel() : nullptr;
  if (!pages || pages->GetPageCount() == 0 || path.isEmpty()) return E_INVALIDARG;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  bool ok = true;
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Pagora"));
    QPainter painter;
    bool first = true;
    for (const QString& name : names) {
      INotePageModel* page = pages->GetPageModel(name);
      if (!page) continue;
      const LONG height = page->GetPageHeight();
      // One page unit is one point-sized pixel at the writer's resolution.
      writer.setPageSize(QPageSize(QSizeF(kPrintPageWidth, height), QPageSize::Point));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      if (first) {
        if (!painter.begin(&writer)) {
          ok = false;
          break;
        }
        first = false;
      } else if (!writer.newPage()) {
        ok = false;
        break;
      }
      const CPageBitmap bitmap(page, height);
      if (!bitmap.IsValid()) {
        ok = false;
        break;
      }
      const QRect area = painter.viewport();
      painter.drawImage(QRect(0, 0, area.width(), area.width() * height / kPrintPageWidth), bitmap.ToImage());
    }
    if (painter.isActive()) ok = painter.end() && ok;
    else ok = false;
  }
  if (!ok) return E_FAIL;
  const QByteArray& bytes = buffer.data();
  CFileReplacement file;
  if (!file.Begin(CFilePath(QFileInfo(path).absoluteFilePath())) || !file.Write(bytes.constData(), bytes.size()) ||
      !file.Commit())
    return E_ACCESSDENIED;
  return S_OK;
}
