/*
 * Hands out clipboard format numbers by name, packs and reads file-drop lists, and implements a
 * data object that keeps one global-memory block per format. SetBytes and SetData put a block into
 * m_blocks, GetData gives the receiver a fresh copy, and GetDataObjectBytes turns such a medium
 * into a byte vector and frees it. EnumFormatEtc feeds the stored formats to an enumerator, which
 * OfferedFormats drains. The format registry has its own mutex, while m_blocks has none, so calls
 * that change one object must not overlap with others across threads.
 */
#include "platform/com/data_object.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/com/stream.h"

namespace {

struct FormatRegistry {
  std::mutex lock;
  std::vector<QString> names;  // index i is format 0xC000 + i
};

FormatRegistry& Registry() {
  static FormatRegistry registry;
  return registry;
}

// The caller owns the returned block; null means the allocation or the lock failed, and no block
// is left behind then.
HGLOBAL CopyToGlobal(const void* bytes, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
  if (!block) return nullptr;
  CGlobalLock locked(block);
  if (!locked) {
    GlobalFree(block);
    return nullptr;
  }
  if (count) std::memcpy(locked.Get(), bytes, count);
  return block;
}

bool IsCarried(const FORMATETC* format) { return format && (format->tymed & TYMED_HGLOBAL) != 0; }

}  // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // An owner in pUnkForRelease answers for the data, so the block is not freed here as well.
  // Emptying the medium at the end makes a second call harmless.
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_ISTREAM && medium->pstm) {
    medium->pstm->Release();
  }
  *medium = STGMEDIUM{};
}

UINT RegisterClipboardFormat(const QString& name) {
  if (name.isEmpty()) return 0;
  FormatRegistry& registry = Registry();
  // The lock covers both the search and the append; otherwise two threads could give one name two
  // numbers.
  std::lock_guard guard(registry.lock);
  for (size_t i = 0; i < registry.names.size(); ++i)
    if (registry.names[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<UINT>(0xC000 + i);
  // The last number given out is 0xC000 + 0x3FFE = 0xFFFE, which still fits the 16 bits of a
  // CLIPFORMAT.
  if (registry.names.size() >= 0x3FFF) return 0;
  registry.names.push_back(name);
  return static_cast<UINT>(0xC000 + registry.names.size() - 1);
}

UINT RegisterClipboardFormatW(LPCWSTR name) { return name ? RegisterClipboardFormat(QString::fromUtf16(name)) : 0; }

int GetClipboardFormatNameW(UINT format, LPWSTR name, int size) {
  const QString text = GetClipboardFormatName(format);
  if (!name || size <= 0 || text.isEmpty()) return 0;
  // One unit is kept for the null: a five-letter name with size 4 copies three letters and returns
  // 3.
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::copy(text.utf16(), text.utf16() + n, name);
  name[n] = 0;
  return n;
}

QString GetClipboardFormatName(UINT format) {
  FormatRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  if (format < 0xC000 || format - 0xC000 >= registry.names.size()) return QString();
  return registry.names[format - 0xC000];
}

HGLOBAL CreateDropFilesBlock(const std::vector<QString>& paths) {
  std::vector<char16_t> names;
  for (const QString& path : paths) {
    names.insert(names.end(), path.utf16(), path.utf16() + path.size());
    names.push_back(0);
  }
  // For the paths a and bc the units are a 0 b c 0 0; an empty list is a single 0.
  names.push_back(0);
  DROPFILES header;
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::vector<BYTE> bytes(sizeof(DROPFILES) + names.size() * sizeof(char16_t));
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, names.data(), names.size() * sizeof(char16_t));
  return CopyToGlobal(bytes.data(), bytes.size());
}

bool ReadDropFilesBlock(HGLOBAL block, std::vector<QString>* paths) {
  if (!paths) return false;
  paths->clear();
  CGlobalLock locked(block);
  const size_t size = locked.Size();
  if (!locked || size < sizeof(DROPFILES)) return false;
  DROPFILES header;
  std::memcpy(&header, locked.Get(), sizeof header);
  // An offset equal to the size passes but leaves nothing to scan, so the loop finds no closing
  // zero and the result is false.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size) return false;
  const BYTE* at = locked.Get() + header.pFiles;
  const size_t left = size - header.pFiles;
  const size_t unit = header.fWide ? 2 : 1;
  QString current;
  for (size_t i = 0; i + unit <= left; i += unit) {
    char16_t c = 0;
    if (header.fWide) {
      std::memcpy(&c, at + i, 2);
    } else {
      // Windows-1252 names: the Latin-1 range is what file names of this form carry here.
      c = at[i];
    }
    if (c != 0) {
      current.append(QChar(c));
      continue;
    }
    if (current.isEmpty()) return true;  // the second zero ends the list
    paths->push_back(current);
    current.clear();
  }
  paths->clear();  // no closing zero: the block is damaged
  return false;
}

CGlobalDataObject::~CGlobalDataObject() {
  for (auto& [format, block] : m_blocks) GlobalFree(block);
}

HRESULT CGlobalDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  const HRESULT offered = QueryGetData(format);
  if (FAILED(offered)) return offered;
  // QueryGetData has proved that the entry exists, so the index operator cannot add a null block
  // here.
  HGLOBAL block = m_blocks[format->cfFormat];
  CGlobalLock locked(block);
  HGLOBAL copy = CopyToGlobal(locked.Get(), locked.Size());
  if (!copy) return E_OUTOFMEMORY;
  *medium = STGMEDIUM{TYMED_HGLOBAL, copy, nullptr};
  return S_OK;
}

HRESULT CGlobalDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (!IsCarried(format)) return DV_E_TYMED;
  return m_blocks.count(format->cfFormat) ? S_OK : DV_E_FORMATETC;
}

HRESULT CGlobalDataObject::SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (!format || !medium) return E_POINTER;
  if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) return DV_E_TYMED;
  HGLOBAL block = nullptr;
  // With release set, the medium is emptied so that a later ReleaseStgMedium by the caller does
  // not free the block now held here.
  if (release) {
    block = medium->hGlobal;
    *medium = STGMEDIUM{};
  } else {
    CGlobalLock locked(medium->hGlobal);
    block = CopyToGlobal(locked.Get(), locked.Size());
    if (!block) return E_OUTOFMEMORY;
  }
  // A first store creates a null slot; a later one frees the old block. The new block is already
  // in hand, so a failed copy leaves the old data in place.
  HGLOBAL& slot = m_blocks[format->cfFormat];
  if (slot) GlobalFree(slot);
  slot = block;
  return S_OK;
}

HRESULT CGlobalDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  *formats = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  std::vector<FORMATETC> offered;
  for (const auto& entry : m_blocks) {
    FORMATETC etc;
    etc.cfFormat = entry.first;
    offered.push_back(etc);
  }
  return CreateFormatEnumerator(static_cast<UINT>(offered.size()), offered.data(), formats);
}

HRESULT CGlobalDataObject::SetBytes(CLIPFORMAT format, const void* bytes, size_t count) {
  STGMEDIUM medium{TYMED_HGLOBAL, CopyToGlobal(bytes, count), nullptr};
  if (!medium.hGlobal) return E_OUTOFMEMORY;
  FORMATETC etc;
  etc.cfFormat = format;
  // Passing TRUE hands the new block over, which saves a second copy and leaves nothing to free
  // here.
  return SetData(&etc, &medium, TRUE);
}

bool GetDataObjectBytes(IDataObject* object, CLIPFORMAT format, std::vector<BYTE>* bytes) {
  if (!object || !bytes) return false;
  FORMATETC etc;
  etc.cfFormat = format;
  STGMEDIUM medium;
  if (FAILED(object->GetData(&etc, &medium))) return false;
  bool ok = false;
  {
    // The lock must end before ReleaseStgMedium frees the block, hence the inner scope.
    CGlobalLock locked(medium.hGlobal);
    if (locked) {
      bytes->assign(locked.Get(), locked.Get() + locked.Size());
      ok = true;
    }
  }
  ReleaseStgMedium(&medium);
  return ok;
}

namespace {

class CFormatEnumerator final : public CUnknownImpl<IEnumFORMATETC> {
 public:
  CFormatEnumerator(std::vector<FORMATETC> formats, size_t at) : m_formats(std::move(formats)), m_at(at) {}
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    if (!formats && count) return E_POINTER;
    ULONG n = 0;
    for (; n < count && m_at < m_formats.size(); ++n) formats[n] = m_formats[m_at++];
    if (fetched) *fetched = n;
    // With three formats, Next(2) gives two and S_OK, then one and S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // m_at never passes the end, so this cannot wrap; skipping 5 with 2 left stops at the end and
    // gives S_FALSE.
    const size_t left = m_formats.size() - m_at;
    m_at += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_at = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** copy) override {
    if (!copy) return E_POINTER;
    *copy = new CFormatEnumerator(m_formats, m_at);
    return S_OK;
  }

 private:
  ~CFormatEnumerator() override = default;
  std::vector<FORMATETC> m_formats;
  size_t m_at;
};

}  // namespace

HRESULT CreateFormatEnumerator(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator) {
  if (!enumerator || (count && !formats)) return E_INVALIDARG;
  *enumerator = new CFormatEnumerator(std::vector<FORMATETC>(formats, formats + count), 0);
  return S_OK;
}

std::vector<FORMATETC> OfferedFormats(IDataObject* object) {
  std::vector<FORMATETC> formats;
  IEnumFORMATETC* enumerator = nullptr;
  if (!object || FAILED(object->EnumFormatEtc(DATADIR_GET, &enumerator)) || !enumerator) return formats;
  FORMATETC etc;
  ULONG fetched = 0;
  // A broken enumerator that never ends stops at the most formats a clipboard can name.
  while (formats.size() < 0x10000 && enumerator->Next(1, &etc, &fetched) == S_OK && fetched == 1)
    formats.push_back(etc);
  enumerator->Release();
  return formats;
}
