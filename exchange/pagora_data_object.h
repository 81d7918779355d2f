// CPagoraDataObject: the data object of a copy or drag of page objects or of one page.
//
// Rules: it offers exactly what it renders: the private payloads (objects or the page), the
// process id that tells our own instances from others, the all-ink marker for pen strokes, and
// the plain text of a single text object (CF_UNICODETEXT and CF_TEXT, so other programs paste
// text), and for a page its preview picture (CF_DIB, with the picture file's path) and the page
// as a gallery item file (CF_HDROP), which other programs keep and other instances of this
// program import as a page; a single picture object also goes as its picture (CF_DIB) and a
// scratch PNG file of it (CF_HDROP), which a file manager keeps. Each payload is made when the
// object is, so the copy keeps the objects as they were when copied, and kept; GetData hands out
// the kept block with the object as release owner and wants global memory alone. A request for
// "Office Drawing Shape Format" refuses CF_HDROP for 1.5 seconds after it, as that drop target
// asks for files it then cannot use.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "exchange/clipboard_content.h"
#include "exchange/counted_data_object.h"

class CPagoraDataObject final : public CCountedDataObject {
 public:
  explicit CPagoraDataObject(std::unique_ptr<CClipboardContent> content);

  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  ~CPagoraDataObject() override;
  // The formats offered, in the order the enumerator gives them.
  std::vector<CLIPFORMAT> OfferedFormats() const;
  // The file other programs get: the page's gallery item, or the single picture's PNG file.
  const CFilePath& OfferedFile() const;
  // The kept block of the format, made on first use; null when it is not offered.
  HGLOBAL Render(CLIPFORMAT format);

  std::map<CLIPFORMAT, HGLOBAL> m_rendered;
  DWORD m_officeShapeTick = 0;
  std::unique_ptr<CClipboardContent> m_content;
};

// A new object over the objects (one reference each is taken) or the page; the caller's
// reference. E_OUTOFMEMORY with null when it cannot be made. A page's file is named after
// itemName (see CClipboardContent).
HRESULT CreateDataObjectForAnnotations(const std::vector<IAnnotation4Base*>& annotations, IDataObject** object);
HRESULT CreateDataObjectForPages(INotePageModel* page, IDataObject** object, const QString& itemName = QString());
