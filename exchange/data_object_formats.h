// Format tests and readers over OLE data objects: the private preview-picture path, ink, rich
// text, device-independent bitmaps and dropped files.
//
// Rules: each works on the formats the object offers in global memory and keeps nothing; a
// missing or unreadable format answers "none". The readers that make page objects from ink or
// rich text belong with the clipboard's paste code and answer E_NOTIMPL until it is here.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/data_object.h"

struct IAnnotation4Base;

// The registered private format holding the path of a preview picture.
inline const QString kPreviewPngPathFormat = QStringLiteral("PGR_PREVIEWPNGPATH");

bool HasPreviewPngPath(IDataObject* object);
// The path (UTF-16, ended by a zero or the block's end); empty when there is none.
QString GetPreviewPngPath(IDataObject* object);
// The number of "Ink Serialized Format" when the object offers it, else 0.
UINT GetInkFormatIfPresent(IDataObject* object);
HRESULT CreateInkAnnotationsFromDataObject(DWORD flags, std::vector<IAnnotation4Base*>* annotations,
                                           IDataObject* object);
// "Rich Text Format Without Objects", "Rich Text Format", "RichEdit Text and Objects", then
// CF_UNICODETEXT and CF_TEXT; 0 when none is offered.
UINT GetRichTextFormat(IDataObject* object);
HRESULT CreateTextAnnotationFromDataObject(void* view, IDataObject* object, IAnnotation4Base** annotation);
// A copy of CF_DIB whose header and pixels are complete, or null (metafiles are not drawn here).
HGLOBAL GetDibFromDataObject(IDataObject* object);
// The paths of CF_HDROP; DV_E_FORMATETC when it is not offered, E_FAIL when it cannot be read.
HRESULT GetDroppedFiles(IDataObject* object, std::vector<QString>* paths);

// Fills the table of exchange/interfaces/data_object_readers.h with the functions above.
void InstallDataObjectReaders();
