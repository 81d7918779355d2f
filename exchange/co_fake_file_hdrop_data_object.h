// CoFakeFileHDropDataObject: a list of files offered as CF_HDROP (the attachments pane's copy;
// other programs see it as text/uri-list).
//
// Rules: the DROPFILES block is built once, with wide names; every GetData answers a new copy
// that the receiver frees. A temporary file given to the object is deleted with it.
#pragma once

#include <QString>
#include <vector>

#include "exchange/counted_data_object.h"

class CoEnumFormatEtc;

class CoFakeFileHDropDataObject final : public CCountedDataObject {
 public:
  explicit CoFakeFileHDropDataObject(const std::vector<QString>& paths, const QString& temporaryFile = QString());
  // False when the list could not be allocated.
  bool IsValid() const { return m_hDrop != nullptr; }

  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;

 private:
  ~CoFakeFileHDropDataObject() override;
  HGLOBAL m_hDrop;
  CoEnumFormatEtc* m_formats;
  QString m_temporaryFile;
};

// A new object over the paths (the caller's reference); E_OUTOFMEMORY with null when it
// cannot be made.
HRESULT CreateFakeFileHDropDataObject(IDataObject** object, const std::vector<QString>& paths);
