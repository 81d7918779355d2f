// The document's PDF (Export > PDF and the automatic export): every page of the document, in page
// order, one page of the PDF each, its own size in points (a page unit a point); lines, shapes
// and pictures are drawn as they are and texts stay text. The PDF's title is the lesson's.
//
// Rules: the file appears only complete (written beside the target and renamed into place); a
// target that cannot be written, or a document without pages, fails and leaves an old file as
// it was. UI thread only.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

struct IPagoraDocument;

HRESULT WriteDocumentPdf(IPagoraDocument* document, const QString& path);
