// The OLE clipboard over QClipboard: our data object is published as mime data that asks the
// object for each format when a reader wants it; the clipboard is ours while Qt's clipboard still
// holds that very mime data. The Win32 clipboard calls work on the same clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/com/com_ptr.h"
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

namespace {

// Between OpenClipboard and CloseClipboard: the new content, and the blocks read.
struct COpenClipboard {
  bool open = false;
  CComPtr<CGlobalDataObject> content;  // after EmptyClipboard
  std::vector<HGLOBAL> read;
};
COpenClipboard& Open() {
  static COpenClipboard open;
  return open;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  if (Open().open || !Clipboard()) return FALSE;
  Open().open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  COpenClipboard& open = Open();
  if (!open.open) return FALSE;
  open.open = false;
  for (HGLOBAL block : open.read) GlobalFree(block);
  open.read.clear();
  if (CComPtr<CGlobalDataObject> content = std::move(open.content)) {
    OleSetClipboard(content);
    OleFlushClipboard();
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  COpenClipboard& open = Open();
  if (!open.open) return FALSE;
  open.content.Attach(new CGlobalDataObject());
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  COpenClipboard& open = Open();
  auto block = static_cast<HGLOBAL>(data);
  // Only global memory is carried: a metafile or bitmap handle is no block.
  if (!open.open || !open.content || !block || GlobalSize(block) == 0) return nullptr;
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  STGMEDIUM medium{TYMED_HGLOBAL, block, nullptr};
  return SUCCEEDED(open.content->SetData(&etc, &medium, TRUE)) ? data : nullptr;
}

HANDLE GetClipboardData(UINT format) {
  COpenClipboard& open = Open();
  if (!open.open) return nullptr;
  CComPtr<IDataObject> data;
  IDataObject* got = nullptr;
  if (FAILED(OleGetClipboard(&got))) return nullptr;
  data.Attach(got);
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  STGMEDIUM medium;
  if (FAILED(data->GetData(&etc, &medium))) return nullptr;
  // A block the clipboard keeps: a copy when the medium belongs to its data object.
  HGLOBAL block = medium.hGlobal;
  if (medium.pUnkForRelease) {
    CGlobalLock locked(medium.hGlobal);
    block = GlobalAlloc(GMEM_MOVEABLE, locked.Size());
    CGlobalLock copy(block);
    if (copy && locked) std::copy(locked.Get(), locked.Get() + locked.Size(), copy.Get());
    ReleaseStgMedium(&medium);
  }
  if (block) open.read.push_back(block);
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data))) return FALSE;
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  const bool offered = data->QueryGetData(&etc) == S_OK;
  data->Release();
  return offered ? TRUE : FALSE;
}
