// CoEnumFormatEtc: a position over a fixed list of formats.
#include "exchange/co_enum_format_etc.h"

// Walks a private copy of a format list for OLE callers. Next, Skip and Reset move one shared
// position, and Clone starts a second enumerator at the same place. An object begins with one
// reference, which belongs to whoever created it, and deletes itself when the last is released.
HRESULT CoEnumFormatEtc::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IUnknown::kIID && riid != IEnumFORMATETC::kIID) return E_NOINTERFACE;
  *ppv = static_cast<IEnumFORMATETC*>(this);
  AddRef();
  return S_OK;
}

ULONG CoEnumFormatEtc::Release() {
  const ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

HRESULT CoEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
  if (!formats && count) return E_POINTER;
  ULONG copied = 0;
  // Stops at the request or at the end of the list: asking for 3 with 2 left copies 2 and ends in
  // S_FALSE.
  for (; copied < count && m_position < m_entries.size(); ++copied, ++m_position) {
    FORMATETC etc;
    etc.cfFormat = m_entries[m_position].first;
    etc.tymed = m_entries[m_position].second;
    formats[copied] = etc;
  }
  if (fetched) *fetched = copied;
  return copied == count ? S_OK : S_FALSE;
}

HRESULT CoEnumFormatEtc::Skip(ULONG count) {
  const size_t left = m_entries.size() - m_position;
  // Compared with what is left, so the position never passes the end: at 1 of 3 entries, Skip(5)
  // finds 2 left, stops at 3 and returns S_FALSE.
  if (count > left) {
    m_position = m_entries.size();
    return S_FALSE;
  }
  m_position += count;
  return S_OK;
}

HRESULT CoEnumFormatEtc::Reset() {
  m_position = 0;
  return S_OK;
}

// The copy takes over the current position but moves on its own afterwards.
HRESULT CoEnumFormatEtc::Clone(IEnumFORMATETC** copy) {
  if (!copy) return E_POINTER;
  *copy = new CoEnumFormatEtc(m_entries, m_position);
  return S_OK;
}
