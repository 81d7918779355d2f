// WriteDocumentPdf: QPdfWriter into memory, each page drawn onto it as vectors and text, then the
// file replaced the way every save replaces one.
#include "Source/Main Executable/document_pdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "Source/Main Executable/page_bitmap.h"
#include "core/files/file_system.h"
#include "core/zd/zd_graphics.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"

namespace {

// One page unit is one point: the PDF page is the page's own size.
constexpr int kPdfResolution = 72;

// The page drawn through the drawing layer onto the PDF's painter, so that lines, shapes and
// pictures stay what they are and texts stay text.
bool DrawPdfPage(QPainter* painter, INotePageModel* page, LONG height) {
  HDC dc = platform::CreatePainterDC(painter, QSize(kPrintPageWidth, static_cast<int>(height)));
  if (!dc) return false;
  {
    ZDGraphicsContext context(dc);
    page->DrawPage(&context, 0, 0, kPrintPageWidth, height);
  }
  DeleteDC(dc);
  return true;
}

}  // namespace

HRESULT WriteDocumentPdf(IPagoraDocument* document, const QString& path) {
  IPageListModel* pages = document ? document->GetPageListModel() : nullptr;
  if (!pages || pages->GetPageCount() == 0 || path.isEmpty()) return E_INVALIDARG;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  QString title;
  document->GetTitle(&title);
  bool ok = true;
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Pagora"));
    writer.setTitle(title);
    QPainter painter;
    bool first = true;
    for (const QString& name : names) {
      INotePageModel* page = pages->GetPageModel(name);
      if (!page) continue;
      const LONG height = std::max<LONG>(page->GetPageHeight(), 1);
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
      if (!DrawPdfPage(&painter, page, height)) {
        ok = false;
        break;
      }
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
