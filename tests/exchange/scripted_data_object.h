// A data object whose formats a test writes one by one, as another program's drag source would
// offer them: in its own order, in global memory or a stream, and by item index for
// "FileContents". It renders exactly what it was given, so a test can make it lie.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/data_object.h"
#include "platform/com/stream.h"

class CScriptedDataObject final : public CUnknownImpl<IDataObject> {
 public:
  // Offers the bytes under the format in the media (a block larger than the bytes when
  // blockSize says so, its rest zero).
  void Offer(UINT format, const std::string& bytes, DWORD media = TYMED_HGLOBAL, LONG index = -1,
             size_t blockSize = 0) {
    m_entries.push_back({static_cast<CLIPFORMAT>(format), media, index, bytes, std::max(blockSize, bytes.size())});
  }
  void OfferWide(UINT format, const QString& text) {
    std::string bytes(reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2);
    Offer(format, bytes + std::string(2, '\0'));
  }

  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_POINTER;
    const Entry* entry = Find(format);
    if (!entry) return DV_E_FORMATETC;
    const DWORD media = entry->media & format->tymed;
    if (!media) return DV_E_TYMED;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, entry->blockSize);
    {
      CGlobalLock locked(block);
      if (!entry->bytes.empty()) std::memcpy(locked.Get(), entry->bytes.data(), entry->bytes.size());
    }
    if (media & TYMED_ISTREAM) {
      IStream* stream = nullptr;
      CreateStreamOnHGlobal(block, TRUE, &stream);
      *medium = STGMEDIUM{};
      medium->tymed = TYMED_ISTREAM;
      medium->pstm = stream;
      return S_OK;
    }
    *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
    return S_OK;
  }
  HRESULT QueryGetData(const FORMATETC* format) override {
    if (!format) return E_POINTER;
    const Entry* entry = Find(format);
    if (!entry) return DV_E_FORMATETC;
    return entry->media & format->tymed ? S_OK : DV_E_TYMED;
  }
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** formats) override {
    std::vector<FORMATETC> list;
    for (const Entry& entry : m_entries) {
      if (entry.index != -1) continue;
      FORMATETC etc;
      etc.cfFormat = entry.format;
      etc.tymed = entry.media;
      list.push_back(etc);
    }
    return CreateFormatEnumerator(static_cast<UINT>(list.size()), list.data(), formats);
  }

 private:
  struct Entry {
    CLIPFORMAT format;
    DWORD media;
    LONG index;
    std::string bytes;
    size_t blockSize;
  };
  ~CScriptedDataObject() override = default;
  const Entry* Find(const FORMATETC* format) const {
    for (const Entry& entry : m_entries)
      if (entry.format == format->cfFormat && entry.index == format->lindex) return &entry;
    return nullptr;
  }
  std::vector<Entry> m_entries;
};

// Holds the one reference of a new object.
template <class T>
struct ComRef {
  explicit ComRef(T* p) : object(p) {}
  ~ComRef() {
    if (object) object->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return object; }
  T* object;
};
