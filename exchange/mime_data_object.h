// A data object over QMimeData: the system clipboard and drops from other programs, as the
// data-object readers see them.
//
// Rules: read-only (SetData answers E_NOTIMPL); the mime data is not owned and must outlive the
// object. What it offers: CF_UNICODETEXT from the text, CF_HDROP from the local-file URLs,
// CF_DIB from an image, "Rich Text Format" from "text/rtf", and every registered format from the
// MIME type "application/x-pagora-format;value=" followed by the format's name in quotes.
#pragma once

#include <QString>

#include "platform/com/data_object.h"

class QMimeData;

// The MIME type that carries a registered format between our processes.
QString MimeTypeOfRegisteredFormat(const QString& formatName);

class CMimeDataObject final : public CUnknownImpl<IDataObject> {
 public:
  explicit CMimeDataObject(const QMimeData* data) : m_data(data) {}
  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }

 private:
  ~CMimeDataObject() override = default;
  // The block of the format, or null when it is not offered.
  HGLOBAL MakeBlock(CLIPFORMAT format) const;
  const QMimeData* m_data;
};
