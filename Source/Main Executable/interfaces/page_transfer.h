// CPageTransferServices: what the side bar asks of the clipboard subsystem to hand pages on (to
// the clipboard, in drags) and to take dropped content in as pages.
//
// Rules: the shell may not include the clipboard subsystem, so it calls these through one table
// that the subsystem fills at start-up. An empty entry answers "none": no data object, false, 0,
// E_NOTIMPL; the sorter then copies, clones and imports no pages and drags none. UI thread only.
#pragma once

#include "platform/com/data_object.h"
#include "platform/win/types.h"

struct IDropSource;
struct INotePageModel;
struct IPagoraDocument;

struct CPageTransferServices {
  // A data object of the page (one reference for the caller) in the private page format.
  HRESULT (*createDataObjectForPages)(INotePageModel* page, IDataObject** object) = nullptr;
  // Puts the data on the clipboard so that it outlives the document.
  HRESULT (*setClipboardDataObject)(IDataObject* object) = nullptr;
  bool (*isFromThisProcess)(IDataObject* object) = nullptr;
  // The private page format when the data comes from this process, else 0.
  UINT (*privatePageFormatIfSameProcess)(IDataObject* object) = nullptr;
  // A drop source for the sorter's page drags (one reference for the caller).
  HRESULT (*createDropSource)(IDropSource** source) = nullptr;
  // The text format the data offers, 0 for none.
  UINT (*richTextFormat)(IDataObject* object) = nullptr;
  // Imports the data (with the application's board state and conversion masks) and inserts it
  // into the document as new pages at the index; flags and point (page units) as the importer
  // takes them; the window owns any question.
  HRESULT (*importAsPages)(IPagoraDocument* document, IDataObject* data, DWORD flags, POINT pagePoint, int index,
                           HWND window) = nullptr;
};

inline CPageTransferServices& PageTransferServices() {
  static CPageTransferServices services;
  return services;
}
