// Gallery items dragged out: CF_HDROP of the package files and the process marker.
#include "exchange/gallery_item_drag_data.h"

#include <new>

#include "exchange/clipboard_formats.h"
#include "exchange/co_data_object.h"
#include "exchange/data_object_formats.h"
#include "platform/com/data_object.h"

HRESULT CreateGalleryItemDragData(IDataObject** object, const std::vector<QString>& paths) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (paths.empty()) return E_INVALIDARG;
  auto* made = new (std::nothrow) CoDataObject();
  if (!made) return E_OUTOFMEMORY;
  const QString process = CurrentProcessIdText();
  HGLOBAL files = CreateDropFilesBlock(paths);
  HGLOBAL marker = CopyBytesToGlobal(process.utf16(), (static_cast<size_t>(process.size()) + 1) * sizeof(char16_t));
  // The object owns each block it took; a block it did not take is freed here.
  const bool filesTaken = files && SUCCEEDED(made->AddFormat(CF_HDROP, TYMED_HGLOBAL, files));
  if (!filesTaken && files) GlobalFree(files);
  const bool markerTaken = marker && SUCCEEDED(made->AddFormat(static_cast<CLIPFORMAT>(GetProcessIdClipboardFormat()),
                                                               TYMED_HGLOBAL, marker));
  if (!markerTaken && marker) GlobalFree(marker);
  if (!filesTaken || !markerTaken) {
    made->Release();
    return E_OUTOFMEMORY;
  }
  *object = made;
  return S_OK;
}
