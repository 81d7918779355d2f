// The package services the converter uses until the document model's package writers are joined
// in: the manifest and the metadata record are theirs to write (not written here yet), and the
// first page's preview is drawn from the page file, which carries the SVG namespaces and so draws
// as standard SVG.
#include "Source/Components/PGRFileConverter/package_services.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

HRESULT WriteConvertedManifest(const CFilePath&, const CPackageFileLists&) { return E_NOTIMPL; }

HRESULT WriteConvertedMetadata(const CFilePath&, const QString&, const QString&) { return E_NOTIMPL; }

HRESULT DrawConvertedPagePreview(const CFilePath& firstPage, const CFilePath& preview, int maxWidth, int maxHeight) {
  // Page objects that standard SVG does not know (nested runs of text) are passed over quietly.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.svg=false"));
  QSvgRenderer renderer(firstPage.ToString());
  if (!renderer.isValid()) return E_FAIL;
  const QSize page = renderer.defaultSize().isEmpty() ? QSize(800, 600) : renderer.defaultSize();
  const double scale = std::min(double(maxHeight) / page.height(), double(maxWidth) / 800.0);
  const QSize size(std::max(1, int(page.width() * scale)), std::max(1, int(page.height() * scale)));
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image.save(preview.ToString(), "PNG") ? S_OK : E_FAIL;
}
