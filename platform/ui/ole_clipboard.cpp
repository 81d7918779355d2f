// The OLE clipboard over QClipboard: our data object is published as mime data that asks the
// object for each format when a reader wants it; the clipboard is ours while Qt's clipboard still
// holds that very mime data.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "platform/com/mime_data_object.h"
#include "platform/ui/ole.h"

namespace {

QPointer<CDataObjectMimeData>& Published() {
  static QPointer<CDataObjectMimeData> published;
  return published;
}

QClipboard* Clipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

// Our data object while it is on the clipboard, else null.
IDataObject* Ours() {
  QClipboard* clipboard = Clipboard();
  CDataObjectMimeData* published = Published().data();
  if (!clipboard || !published || clipboard->mimeData() != published) return nullptr;
  return published->DataObject();
}

}  // namespace

HRESULT OleSetClipboard(IDataObject* data) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return CLIPBRD_E_CANT_OPEN;
  if (!data) {
    if (Ours()) clipboard->clear();
    Published() = nullptr;
    return S_OK;
  }
  auto* published = new CDataObjectMimeData(data);
  clipboard->setMimeData(published);  // Qt owns it; the old one goes, and with it its reference
  Published() = published;
  return S_OK;
}

HRESULT OleGetClipboard(IDataObject** data) {
  if (!data) return E_INVALIDARG;
  *data = nullptr;
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return CLIPBRD_E_CANT_OPEN;
  if (IDataObject* ours = Ours()) {
    ours->AddRef();
    *data = ours;
    return S_OK;
  }
  // Another program's content may change at any time: the object reads a copy.
  const QMimeData* mime = clipboard->mimeData();
  *data = mime ? new CMimeDataObject(CopyMimeData(*mime)) : new CMimeDataObject(std::make_unique<QMimeData>());
  return S_OK;
}

HRESULT OleFlushClipboard() {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return CLIPBRD_E_CANT_OPEN;
  IDataObject* ours = Ours();
  if (!ours) return S_OK;
  clipboard->setMimeData(RenderMimeData(ours).release());
  Published() = nullptr;
  return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* data) { return data && Ours() == data ? S_OK : S_FALSE; }
