// CoEnumFormatEtc: the format enumerator every data object of the program hands out.
//
// Rules: each entry is a format and its medium; Next answers them with content aspect, lindex
// -1 and no target device. The count is a plain integer (UI thread only).
#pragma once

#include <utility>
#include <vector>

#include "platform/com/data_object.h"

class CoEnumFormatEtc final : public IEnumFORMATETC {
 public:
  using Entry = std::pair<CLIPFORMAT, DWORD>;
  explicit CoEnumFormatEtc(std::vector<Entry> entries, size_t position = 0)
      : m_position(position), m_entries(std::move(entries)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** copy) override;

 private:
  ~CoEnumFormatEtc() = default;
  size_t m_position;
  ULONG m_refs = 1;
  std::vector<Entry> m_entries;
};
