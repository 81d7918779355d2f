// CoDataObject: a data object its owner fills format by format (a plain string for the
// clipboard, a picture, a file list).
//
// Rules: the object owns every handle added and frees it with itself; GetData hands out the
// stored block itself (a stream as a clone) with the object as release owner, so a receiver's
// ReleaseStgMedium never frees what the object still offers. The first entry of a format answers.
#pragma once

#include <vector>

#include "exchange/counted_data_object.h"

class CoDataObject final : public CCountedDataObject {
 public:
  CoDataObject() = default;
  // Appends the entry; the object owns the handle from now on (a stream: one reference).
  HRESULT AddFormat(CLIPFORMAT format, DWORD medium, void* handle);

  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  struct Entry {
    CLIPFORMAT format;
    DWORD medium;
    void* handle;
  };
  ~CoDataObject() override;
  const Entry* Find(CLIPFORMAT format) const;
  std::vector<Entry> m_entries;
};
