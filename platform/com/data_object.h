// OLE data objects: the formats a clipboard entry or a drop offers (FORMATETC) and their
// enumerator, the data handed over (STGMEDIUM, in global memory or a stream), the IDataObject
// interface, registered format numbers, the CF_HDROP file list, and a data object that holds
// copies of global-memory blocks.
//
// Rules: the clipboard and drag and drop carry global memory (TYMED_HGLOBAL) and streams
// (TYMED_ISTREAM); the receiver of a medium owns it and frees it with ReleaseStgMedium (which
// releases pUnkForRelease instead when it is set). Registered format numbers are handed out from
// 0xC000 by name, compared without case, and are the same for every caller in the process; between
// processes formats travel by name (platform/com/mime_data_object.h). The operations of
// IDataObject that a data object need not offer answer E_NOTIMPL (the advise sinks
// OLE_E_ADVISENOTSUPPORTED) unless it overrides them.
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/global_memory.h"
#include "platform/win/types.h"

struct IStream;
struct IAdviseSink;
struct IEnumSTATDATA;

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_METAFILEPICT = 3;
constexpr CLIPFORMAT CF_DIB = 8;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_ENHMETAFILE = 14;
constexpr CLIPFORMAT CF_HDROP = 15;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  void* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  union {
    HGLOBAL hGlobal = nullptr;
    IStream* pstm;
  };
  IUnknown* pUnkForRelease = nullptr;
};

// Frees the medium's block (or releases its owner) and empties the medium.
void ReleaseStgMedium(STGMEDIUM* medium);

// The formats of a data object, one after the other.
struct IEnumFORMATETC : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{00000103-0000-0000-C000-000000000046}");
  // Up to count formats from the current one on; S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

struct IDataObject : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{0000010E-0000-0000-C000-000000000046}");
  // A new medium holding the data of the format; the caller releases it.
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
  // S_OK when the format is offered in one of the asked media, else DV_E_FORMATETC or DV_E_TYMED.
  virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
  // Stores the data; with release set the object takes the medium over.
  virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  // A new enumerator of the formats offered for reading (DATADIR_GET).
  virtual HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
    if (formats) *formats = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
  virtual HRESULT DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
  virtual HRESULT EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }
};

// A new enumerator over copies of the formats, at the first.
HRESULT CreateFormatEnumerator(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator);
// The formats a data object offers: those of its enumerator, or none when it has none.
std::vector<FORMATETC> OfferedFormats(IDataObject* object);

// The number of a named format (from 0xC000); 0 for an empty name.
UINT RegisterClipboardFormat(const QString& name);
UINT RegisterClipboardFormatW(LPCWSTR name);
// The name of a registered format; empty for a number that was never registered.
QString GetClipboardFormatName(UINT format);
// The name into a buffer of size units; the units copied, 0 for a number never registered.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);

// The header of a CF_HDROP block; the file names follow at pFiles, each ended by a zero and
// the list by a second zero, in UTF-16 when fWide is set and Windows-1252 otherwise.
struct DROPFILES {
  DWORD pFiles = 0;
  POINT pt{};
  BOOL fNC = FALSE;
  BOOL fWide = FALSE;
};
// A CF_HDROP block of the paths (wide names); null when memory runs out.
HGLOBAL CreateDropFilesBlock(const std::vector<QString>& paths);
// The paths of a CF_HDROP block; false when the block cannot be read (too small, unterminated).
bool ReadDropFilesBlock(HGLOBAL block, std::vector<QString>* paths);

// A data object over copies of global-memory blocks, one per format: our own clipboard entries,
// drops that the program makes itself, and tests.
class CGlobalDataObject final : public CUnknownImpl<IDataObject> {
 public:
  CGlobalDataObject() = default;
  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;

  // Stores a copy of the bytes under the format.
  HRESULT SetBytes(CLIPFORMAT format, const void* bytes, size_t count);

 private:
  ~CGlobalDataObject() override;
  std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};

// The bytes of the format in global memory; false when the object does not offer it.
bool GetDataObjectBytes(IDataObject* object, CLIPFORMAT format, std::vector<BYTE>* bytes);
