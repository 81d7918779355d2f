// CPagoraDataObject: renders the private payloads, the process id, the ink marker, a single
// text's plain text, a page's picture and file and a single picture's own, once each.
#include "exchange/pagora_data_object.h"

#include <algorithm>
#include <new>

#include "exchange/clipboard_formats.h"
#include "exchange/co_enum_format_etc.h"
#include "exchange/data_object_formats.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// How long, in milliseconds, CF_HDROP is refused after a receiver has asked for the Office drawing
// shape.
constexpr DWORD kOfficeShapeQuietMs = 1500;

HGLOBAL TextBlock(const std::string& bytes) { return CopyBytesToGlobal(bytes.c_str(), bytes.size() + 1); }

HGLOBAL WideBlock(const QString& text) {
  return CopyBytesToGlobal(text.utf16(), (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
}

}  // namespace

CPagoraDataObject::CPagoraDataObject(std::unique_ptr<CClipboardContent> content) : m_content(std::move(content)) {
  // The copy is what the objects are now: moving or editing them afterwards on the page must
  // not change what is pasted later.
  for (CLIPFORMAT format : OfferedFormats()) Render(format);
}

CPagoraDataObject::~CPagoraDataObject() {
  // The blocks belong to this object even after GetData has handed them out; each medium holds a
  // reference, so this runs only when no receiver still uses one.
  for (auto& [format, block] : m_rendered) GlobalFree(block);
}

// The one list behind rendering, querying and enumerating, so a new format must be added here as
// well as in Render. The process id is offered whatever the content is.
std::vector<CLIPFORMAT> CPagoraDataObject::OfferedFormats() const {
  std::vector<UINT> formats;
  if (m_content->HasAnnotations()) formats.push_back(GetPrivateClipboardFormat());
  if (m_content->IsPage()) formats.push_back(GetPrivatePageClipboardFormat());
  if (!m_content->PreviewFile().IsEmpty()) formats.push_back(GetPreviewPngPathFormat());
  formats.push_back(GetProcessIdClipboardFormat());
  if (m_content->IsSingleText()) {
    formats.push_back(CF_UNICODETEXT);
    formats.push_back(CF_TEXT);
  }
  if (m_content->AllPenStrokes()) formats.push_back(GetAllItemsAreInkFormat());
  // A page goes to other programs as its picture and as a file (which other instances of the
  // program import as a page), a single picture as its picture and a PNG file of it.
  if (m_content->HasPicture()) formats.push_back(CF_DIB);
  if (!OfferedFile().IsEmpty()) formats.push_back(CF_HDROP);
  std::vector<CLIPFORMAT> offered;
  // Registered format ids end at 0xFFFF, so the cast to the 16-bit type loses nothing.
  for (UINT format : formats) offered.push_back(static_cast<CLIPFORMAT>(format));
  return offered;
}

// An empty path means there is no file to offer, and CF_HDROP then stays off the list.
const CFilePath& CPagoraDataObject::OfferedFile() const {
  return m_content->IsPage() ? m_content->PageFile() : m_content->PictureFile();
}

// Returns the cached block of an offered format, building it on first request. The result is
// borrowed: the caller must not free it, since later requests return the same handle.
HGLOBAL CPagoraDataObject::Render(CLIPFORMAT format) {
  const std::vector<CLIPFORMAT> offered = OfferedFormats();
  if (std::find(offered.begin(), offered.end(), format) == offered.end()) return nullptr;
  // This creates an empty entry when the format is new, which the failure path below has to take
  // out again.
  HGLOBAL& kept = m_rendered[format];
  if (kept) return kept;
  if (format == GetProcessIdClipboardFormat()) {
    kept = WideBlock(CurrentProcessIdText());
  } else if (format == GetPrivateClipboardFormat()) {
    kept = TextBlock(m_content->ObjectPayload());
  } else if (format == GetPrivatePageClipboardFormat()) {
    kept = TextBlock(m_content->PagePayload());
  } else if (format == CF_UNICODETEXT) {
    kept = WideBlock(m_content->PlainText());
  } else if (format == CF_TEXT) {
    kept = TextBlock(platform::Utf16ToAnsi(m_content->PlainText().toStdU16String()));
  } else if (format == GetAllItemsAreInkFormat()) {
    kept = TextBlock(std::string());  // a marker: only its presence is read
  } else if (format == GetPreviewPngPathFormat()) {
    kept = WideBlock(m_content->PreviewFile().ToString());
  } else if (format == CF_DIB) {
    // The DIB is kept like the other blocks and freed by the destructor, so the content must hand
    // over one of its own.
    kept = m_content->PreviewDib();
  } else if (format == CF_HDROP) {
    kept = CreateDropFilesBlock({OfferedFile().ToString()});
  }
  // Copied out first because erasing the entry leaves the reference dangling.
  HGLOBAL made = kept;
  if (!made) m_rendered.erase(format);  // out of memory: asked again next time
  return made;
}

HRESULT CPagoraDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  medium->pUnkForRelease = nullptr;
  // This format is never supplied; the request only starts the quiet period for the file format,
  // and it is noted before the aspect or medium is looked at.
  if (format->cfFormat == GetOfficeDrawingShapeFormat()) {
    m_officeShapeTick = GetTickCount();
    return DV_E_FORMATETC;
  }
  // Zero means no shape request so far. With one at tick 10000, CF_HDROP is refused at 11000 (1000
  // ms) and served from 11500 on. The unsigned subtraction stays right when the tick counter
  // wraps.
  if (format->cfFormat == CF_HDROP && m_officeShapeTick && GetTickCount() - m_officeShapeTick < kOfficeShapeQuietMs)
    return DV_E_FORMATETC;
  if (format->dwAspect != DVASPECT_CONTENT && format->dwAspect != DVASPECT_ICON) return DV_E_DVASPECT;
  HGLOBAL block = Render(format->cfFormat);
  if (!block) return DV_E_FORMATETC;
  if (format->tymed != TYMED_HGLOBAL) return DV_E_TYMED;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  // With a release object set, ReleaseStgMedium releases this object instead of freeing the block.
  // Without it the receiver would destroy the cached handle, and the next request would get a dead
  // one. The reference also keeps the block alive after the clipboard lets go.
  medium->pUnkForRelease = this;
  AddRef();
  return S_OK;
}

// Answers from the list of offered formats without touching the rendered blocks, so it is cheap to
// call repeatedly during a drag.
HRESULT CPagoraDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // -1 stands for the whole of the data, the only piece there is to give.
  if (format->lindex != -1) return DV_E_LINDEX;
  const std::vector<CLIPFORMAT> offered = OfferedFormats();
  if (std::find(offered.begin(), offered.end(), format->cfFormat) == offered.end()) return DV_E_FORMATETC;
  return format->tymed & TYMED_HGLOBAL ? S_OK : DV_E_TYMED;
}

HRESULT CPagoraDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  std::vector<CoEnumFormatEtc::Entry> entries;
  // Global memory is the only medium GetData fills, so each entry names just that one.
  for (CLIPFORMAT format : OfferedFormats()) entries.emplace_back(format, TYMED_HGLOBAL);
  *formats = new CoEnumFormatEtc(std::move(entries));
  return S_OK;
}

namespace {

template <class... Source>
HRESULT CreateOver(IDataObject** object, const Source&... source) {
  // The result is cleared before anything is allocated, so the caller finds null after a failed
  // allocation. The arguments select the CClipboardContent constructor, and the data object's
  // constructor then renders everything, which makes this call the moment of the copy.
  if (!object) return E_POINTER;
  *object = nullptr;
  auto content = std::unique_ptr<CClipboardContent>(new (std::nothrow) CClipboardContent(source...));
  if (!content) return E_OUTOFMEMORY;
  *object = new (std::nothrow) CPagoraDataObject(std::move(content));
  return *object ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateDataObjectForAnnotations(const std::vector<IAnnotation4Base*>& annotations, IDataObject** object) {
  return CreateOver(object, annotations);
}

HRESULT CreateDataObjectForPages(INotePageModel* page, IDataObject** object, const QString& itemName) {
  return CreateOver(object, page, itemName);
}
