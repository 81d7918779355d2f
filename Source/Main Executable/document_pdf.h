// The automatic export's PDF: every page of the document, in page order, one page of the PDF
// each, drawn at 800 page units wide and scaled to the PDF page's width.
//
// Rules: the file appears only complete (written beside the target and renamed into place); a
// target that cannot be written, or a document without pages, fails and leaves an old file as
// it was. UI thread only.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

struct IPagoraDocument;

HRESULT WriteDocumentPdf(IPagoraDocument* document, const QString& path);
