// OLE data objects: the formats a clipboard entry or a drop offers (FORMATETC), the data handed
// over (STGMEDIUM, in global memory), the IDataObject interface, registered format numbers, the
// CF_HDROP file list, and a data object that holds copies of global-memory blocks.
//
// Rules: only data in global memory (TYMED_HGLOBAL) is carried; the receiver of a medium owns it
// and frees it with ReleaseStgMedium. Registered format numbers are handed out from 0xC000 by name,
// compared without case, and are the same for every caller in the process.
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/global_memory.h"
#include "platform/win/types.h"

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_DIB = 8;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_ENHMETAFILE = 14;
constexpr CLIPFORMAT CF_HDROP = 15;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  void* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;
  IUnknown* pUnkForRelease = nullptr;
};

// Frees the medium's block (or releases its owner) and empties the medium.
void ReleaseStgMedium(STGMEDIUM* medium);

struct IDataObject : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{0000010E-0000-0000-C000-000000000046}");
  // A new medium holding the data of the format; the caller releases it.
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
  // S_OK when the format is offered in global memory, else DV_E_FORMATETC or DV_E_TYMED.
  virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
  // Stores the data; with release set the object takes the medium over.
  virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
};

// The number of a named format (from 0xC000); 0 for an empty name.
UINT RegisterClipboardFormat(const QString& name);
// The name of a registered format; empty for a number that was never registered.
QString GetClipboardFormatName(UINT format);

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

  // Stores a copy of the bytes under the format.
  HRESULT SetBytes(CLIPFORMAT format, const void* bytes, size_t count);

 private:
  ~CGlobalDataObject() override;
  std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};

// The bytes of the format in global memory; false when the object does not offer it.
bool GetDataObjectBytes(IDataObject* object, CLIPFORMAT format, std::vector<BYTE>* bytes);
