// CoDataObject: owned entries of global memory or streams.
#include "exchange/co_data_object.h"

#include "exchange/co_enum_format_etc.h"
#include "platform/com/stream.h"

// Stores handles by format and serves them to readers as an OLE data object. AddFormat fills the
// list, Find picks an entry for GetData and QueryGetData, and EnumFormatEtc lists the entries in
// the order they were added. Blocks are lent out together with a reference on the object, so this
// destructor, which frees them, cannot run while a receiver still holds one.
CoDataObject::~CoDataObject() {
  for (const Entry& entry : m_entries) {
    if (entry.medium == TYMED_HGLOBAL) GlobalFree(static_cast<HGLOBAL>(entry.handle));
    if (entry.medium == TYMED_ISTREAM) static_cast<IStream*>(entry.handle)->Release();
  }
}

// On E_INVALIDARG nothing is stored and the handle stays with the caller.
HRESULT CoDataObject::AddFormat(CLIPFORMAT format, DWORD medium, void* handle) {
  // Metafile handles are not carried by this clipboard; only blocks and streams are kept.
  if (!handle || (medium != TYMED_HGLOBAL && medium != TYMED_ISTREAM)) return E_INVALIDARG;
  // A second entry of the same format is kept and freed like the others, but Find stops at the
  // first.
  m_entries.push_back({format, medium, handle});
  return S_OK;
}

// The pointer leads into the vector, so it must not be kept across an AddFormat, which may move
// the entries.
const CoDataObject::Entry* CoDataObject::Find(CLIPFORMAT format) const {
  for (const Entry& entry : m_entries)
    if (entry.format == format) return &entry;
  return nullptr;
}

HRESULT CoDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  if (format->dwAspect != DVASPECT_CONTENT && format->dwAspect != DVASPECT_ICON) return DV_E_DVASPECT;
  const Entry* entry = Find(format->cfFormat);
  if (!entry) return DV_E_FORMATETC;
  // tymed is a set of flags: a reader that takes blocks or streams asks with 1 | 4 = 5, which
  // matches either kind of entry.
  if (!(entry->medium & format->tymed)) return DV_E_TYMED;
  *medium = STGMEDIUM{};
  if (entry->medium == TYMED_ISTREAM) {
    IStream* clone = nullptr;
    // A clone has its own seek position, so one reader cannot move another's.
    const HRESULT hr = static_cast<IStream*>(entry->handle)->Clone(&clone);
    if (FAILED(hr)) return hr;
    // A clone shares the position of nothing: each reader starts at the beginning.
    clone->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
    medium->tymed = TYMED_ISTREAM;
    // The clone's reference passes to the receiver; with no release owner set, ReleaseStgMedium
    // releases the stream itself.
    medium->pstm = clone;
    return S_OK;
  }
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = static_cast<HGLOBAL>(entry->handle);
  // With an owner named here, ReleaseStgMedium releases this object instead of freeing the block.
  // The AddRef below pays for that release.
  medium->pUnkForRelease = this;
  AddRef();
  return S_OK;
}

// Accepts only the content aspect and lindex -1, while GetData also answers the icon aspect and
// does not look at lindex.
HRESULT CoDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (format->lindex != -1) return DV_E_LINDEX;
  const Entry* entry = Find(format->cfFormat);
  if (!entry) return DV_E_FORMATETC;
  return entry->medium & format->tymed ? S_OK : DV_E_TYMED;
}

HRESULT CoDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  // The enumerator gets its own copy, so formats added later do not appear in it.
  std::vector<CoEnumFormatEtc::Entry> entries;
  for (const Entry& entry : m_entries) entries.emplace_back(entry.format, entry.medium);
  *formats = new CoEnumFormatEtc(std::move(entries));
  return S_OK;
}
