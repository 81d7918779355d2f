// CoFakeFileHDropDataObject: one CF_HDROP block, copied for each reader.
#include "exchange/co_fake_file_hdrop_data_object.h"

#include <new>

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "exchange/co_enum_format_etc.h"
#include "exchange/data_object_formats.h"

// Offers a list of file paths as a single CF_HDROP block. The constructor builds the block and a
// one-entry enumerator; GetData copies the block for each reader and EnumFormatEtc clones the
// enumerator. CreateFakeFileHDropDataObject is the way in that reports a failed allocation, as the
// constructor can only leave the block null.
CoFakeFileHDropDataObject::CoFakeFileHDropDataObject(const std::vector<QString>& paths, const QString& temporaryFile)
    : m_hDrop(CreateDropFilesBlock(paths)),
      m_formats(new CoEnumFormatEtc({{CF_HDROP, TYMED_HGLOBAL}})),
      m_temporaryFile(temporaryFile) {}

CoFakeFileHDropDataObject::~CoFakeFileHDropDataObject() {
  if (m_hDrop) GlobalFree(m_hDrop);
  // Released, not deleted, as its destructor is private. Enumerators handed out are clones and
  // live on without it.
  m_formats->Release();
  if (!m_temporaryFile.isEmpty() && FileExists(CFilePath(m_temporaryFile)))
    DeleteFileForced(CFilePath(m_temporaryFile));
}

// Only aspect and format decide; the requested medium and lindex are not looked at.
HRESULT CoFakeFileHDropDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
}

HRESULT CoFakeFileHDropDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  const HRESULT offered = QueryGetData(format);
  if (FAILED(offered)) return offered;
  CGlobalLock locked(m_hDrop);
  // A block that cannot be locked and a copy that cannot be made both end in E_OUTOFMEMORY, with
  // the caller's medium untouched.
  HGLOBAL copy = locked ? CopyBytesToGlobal(locked.Get(), locked.Size()) : nullptr;
  if (!copy) return E_OUTOFMEMORY;
  *medium = STGMEDIUM{TYMED_HGLOBAL, copy, nullptr};
  return S_OK;
}

HRESULT CoFakeFileHDropDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  // Nothing moves the position of m_formats itself, so each clone starts at the first entry.
  return m_formats->Clone(formats);
}

HRESULT CreateFakeFileHDropDataObject(IDataObject** object, const std::vector<QString>& paths) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // nothrow covers only the memory of the object itself; a failed DROPFILES block shows in IsValid
  // below.
  auto* made = new (std::nothrow) CoFakeFileHDropDataObject(paths);
  if (!made) return E_OUTOFMEMORY;
  if (!made->IsValid()) {
    // Drops the only reference, which runs the destructor; that copes with the null block.
    made->Release();
    return E_OUTOFMEMORY;
  }
  *object = made;
  // The creation reference goes to the caller, so there is no AddRef.
  return S_OK;
}
