// The data-object readers of the clipboard subsystem, as the annotation library reaches them.
//
// Rules: the annotation library may not include the clipboard subsystem, so it calls these
// readers through one table that the clipboard subsystem fills at start-up
// (InstallDataObjectReaders, exchange/data_object_formats.h). An empty entry answers "none":
// false, 0, an empty path, no annotations, no DIB, E_NOTIMPL; that is what the converter and the
// tests that do not install the readers get.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/data_object.h"

struct IAnnotation4Base;
struct ITempFileManager;

struct CDataObjectReaders {
  bool (*hasPreviewPngPath)(IDataObject* object) = nullptr;
  QString (*getPreviewPngPath)(IDataObject* object) = nullptr;
  UINT (*getInkFormatIfPresent)(IDataObject* object) = nullptr;
  // One reference on each annotation put in the list.
  HRESULT(*createInkAnnotationsFromDataObject)
  (DWORD flags, std::vector<IAnnotation4Base*>* annotations, IDataObject* object) = nullptr;
  UINT (*getRichTextFormat)(IDataObject* object) = nullptr;
  HRESULT(*createTextAnnotationFromDataObject)
  (void* view, IDataObject* object, IAnnotation4Base** annotation) = nullptr;
  // A new block the caller frees.
  HGLOBAL (*getDibFromDataObject)(IDataObject* object) = nullptr;
  HRESULT (*getDroppedFiles)(IDataObject* object, std::vector<QString>* paths) = nullptr;
};

// The table in force; its entries are empty until the clipboard subsystem installs them.
inline CDataObjectReaders& DataObjectReaders() {
  static CDataObjectReaders readers;
  return readers;
}

// Fills the table with the clipboard subsystem's readers (exchange/data_object_formats.cpp). The
// program calls it once at start-up, before any picture is made from dropped or pasted data.
void InstallDataObjectReaders();
