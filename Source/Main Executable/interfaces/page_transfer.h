// CPageTransferServices: what the side bar asks of the clipboard subsystem to hand pages on (to
// the clipboard, in drags) and to take dropped content in as pages.
//
// Rules: the shell may not include the clipboard subsystem, so it calls these through one table
// that the subsystem fills at start-up (InstallPageTransferServices,
// exchange/interfaces/page_transfer_install.h). An empty entry answers "none": no data object,
// false, 0, E_NOTIMPL; the sorter then copies, clones and imports no pages and drags none. UI
// thread only.
#pragma once

#include <QString>

#include "platform/com/data_object.h"
#include "platform/win/types.h"

struct IDropSource;
struct IMyContentCollections;
struct INotePageModel;
struct IPagoraDocument;

// The application's side of an import: whether a board is connected, the convertible sound and
// video masks, the converter programs by their install values (empty: not installed) and the
// gallery's My Content, which takes the collections an import made (null: they are dropped).
struct CPageImportSetup {
  bool boardConnected = false;
  DWORD soundMask = 0;
  DWORD videoMask = 0;
  QString boardmereConverter;
  QString legacyConverter;
  QString soundConverter;
  QString videoConverter;
  QString powerPointConverter;
  IMyContentCollections* myContent = nullptr;
};

struct CPageTransferServices {
  // A data object of the page (one reference for the caller) in the private page format; the
  // page's file for other programs and the gallery is named after itemName.
  HRESULT (*createDataObjectForPages)(INotePageModel* page, IDataObject** object, const QString& itemName) = nullptr;
  // Puts the data on the clipboard so that it outlives the document.
  HRESULT (*setClipboardDataObject)(IDataObject* object) = nullptr;
  bool (*isFromThisProcess)(IDataObject* object) = nullptr;
  // The private page format when the data comes from this process, else 0.
  UINT (*privatePageFormatIfSameProcess)(IDataObject* object) = nullptr;
  // A drop source for the sorter's page drags (one reference for the caller).
  HRESULT (*createDropSource)(IDropSource** source) = nullptr;
  // The text format the data offers, 0 for none.
  UINT (*richTextFormat)(IDataObject* object) = nullptr;
  // Imports the data with the setup and inserts it into the document as new pages after the page
  // at the index; the undo kind (flags) and the point (page units) as the importer takes them;
  // the window owns any question.
  HRESULT(*importAsPages)
  (IPagoraDocument* document, IDataObject* data, DWORD flags, POINT pagePoint, int index, HWND window,
   const CPageImportSetup& setup) = nullptr;
};

inline CPageTransferServices& PageTransferServices() {
  static CPageTransferServices services;
  return services;
}
