// CClipboardAdapterIn: the private payloads as text, and Paste of every other format as files.
#include "exchange/clipboard_adapter_in.h"

#include <vector>

#include "annotations/annotation.h"
#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/files/path.h"
#include "core/stats/stat_collector.h"
#include "core/win/bitmap_blits.h"
#include "document/gallery_item.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_formats.h"
#include "platform/com/stream.h"
#include "platform/win/text.h"

namespace {

// Reads one data object, from the clipboard or a drop, and hands its content on either as text or
// as files. Paste picks a single format, writes what it finds into the caller's folder under
// unique names and appends the paths to the caller's list. The text getters serve the private
// formats and write no files. The adapter holds its own reference to the object from construction
// until ReleaseDataObject; after that GetText and Paste answer E_UNEXPECTED.
void LogPaste(const char* what) {
  if (IStatCollector* stats = GetStatCollector()) stats->Log(11, "s", what);
}

// The stream of "PNG", copied whole into the file.
void SavePngStream(IDataObject* object, const CFilePath& target) {
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(GetPngClipboardFormat());
  etc.tymed = TYMED_ISTREAM;
  STGMEDIUM medium;
  if (FAILED(object->GetData(&etc, &medium))) return;
  // The object may answer with another kind of medium than the one asked for, so the type is
  // checked before pstm is used.
  if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
    // The stream may come with its position at the end of what was written, so reading starts from
    // an explicit seek to 0.
    medium.pstm->Seek(platform::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    ULONG read = 0;
    // At the end of a stream Read may still report success, so a count of 0 is what ends the loop.
    while (SUCCEEDED(medium.pstm->Read(chunk, sizeof chunk, &read)) && read > 0)
      bytes.insert(bytes.end(), chunk, chunk + read);
    CFileReplacement file;
    // The file is committed only after Begin and the whole Write have succeeded.
    if (file.Begin(target) && file.Write(bytes.data(), bytes.size())) file.Commit(-1, -1, false);
  }
  // Needed for whatever medium GetData handed over, also when its type was not the one wanted.
  ReleaseStgMedium(&medium);
}

void CopyDroppedFiles(IDataObject* object, const CFolderPath& folder, std::vector<QString>* paths) {
  std::vector<QString> dropped;
  if (FAILED(GetDroppedFiles(object, &dropped))) return;
  for (const QString& path : dropped) {
    const CFilePath source(path);
    // Title and extension of the source are kept as far as possible; the unique name keeps files
    // of the same name from different folders apart.
    const CFilePath target = folder.MakeUniqueFilePath(source.GetTitle(), source.GetExtension());
    CopyFilePath(source, target, true);
    paths->push_back(target);
  }
}

// An object made from the content, saved as a gallery item under the name.
HRESULT ExportObject(IAnnotation4Base* annotation, const CFolderPath& folder, const char* name,
                     std::vector<QString>* paths) {
  // The annotation stays the caller's, which releases it after the export.
  const CFilePath target = folder.MakeUniqueFilePath(QLatin1String(name), QStringLiteral(".galleryitem"));
  ExportAnnotationAsGalleryItem(annotation, target);
  paths->push_back(target);
  return S_OK;
}

// Plain and rich text share one branch in Paste, since the text annotation is made from the data
// object and not from the chosen format.
bool IsTextFormat(UINT format) {
  return format == CF_TEXT || format == CF_UNICODETEXT || format == GetRtfFormat() ||
         format == GetRtfWithoutObjectsFormat() || format == GetRichEditTextAndObjectsFormat();
}

}  // namespace

CClipboardAdapterIn::CClipboardAdapterIn(IDataObject* object) : m_object(object) {
  if (m_object) m_object->AddRef();
}

CClipboardAdapterIn::~CClipboardAdapterIn() { ReleaseDataObject(); }

void CClipboardAdapterIn::ReleaseDataObject() {
  // A foreign drag loop waiting on this thread goes on once the object is let go; in-process
  // drops here never wait on a sent message, so there is nothing to reply to.
  if (m_object) m_object->Release();
  // Cleared so that the destructor does not release a second time after an explicit call.
  m_object = nullptr;
}

bool CClipboardAdapterIn::HasPrivateContent() {
  // True for any importable format, not only the private ones; the private page format is asked
  // for separately because Paste can meet it when no importable format is found.
  return FindFirstImportableFormat(m_object) != 0 || IsFormatOffered(m_object, GetPrivatePageClipboardFormat());
}

bool CClipboardAdapterIn::HasPrivateObjects() { return GetPrivateFormatIfSameProcess(m_object) != 0; }
bool CClipboardAdapterIn::HasPrivatePage() { return GetPrivatePageFormatIfSameProcess(m_object) != 0; }

HRESULT CClipboardAdapterIn::GetText(UINT format, std::string* text) {
  if (!text) return E_POINTER;
  if (!m_object) return E_UNEXPECTED;
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  STGMEDIUM medium;
  // This first request only finds out whether the object delivers the format, so that its own
  // error code can be returned. The medium is released unread, and GetDataObjectText fetches the
  // text afterwards.
  const HRESULT hr = m_object->GetData(&etc, &medium);
  if (FAILED(hr)) return hr;
  ReleaseStgMedium(&medium);
  GetDataObjectText(m_object, format, text);
  return S_OK;
}

HRESULT CClipboardAdapterIn::GetPrivateText(std::string* text) {
  LogPaste("pcf");
  return GetText(GetPrivateClipboardFormat(), text);
}

HRESULT CClipboardAdapterIn::GetPrivatePageText(std::string* text) {
  LogPaste("pcf");
  return GetText(GetPrivatePageClipboardFormat(), text);
}

bool CClipboardAdapterIn::HasPositionedGalleryItem() {
  std::string text;
  // A format that is present but holds an empty text counts as no item here, while
  // GetPositionedGalleryItem answers S_OK for it.
  return GetDataObjectText(m_object, GetPositionedGalleryItemFormat(), &text) && !text.empty();
}

HRESULT CClipboardAdapterIn::GetPositionedGalleryItem(std::string* text) {
  if (!text) return E_POINTER;
  return GetDataObjectText(m_object, GetPositionedGalleryItemFormat(), text) ? S_OK : E_FAIL;
}

HRESULT CClipboardAdapterIn::Paste(const CFolderPath& folder, std::vector<QString>* paths) {
  if (!paths) return E_POINTER;
  if (!m_object) return E_UNEXPECTED;
  UINT format = FindFirstImportableFormat(m_object);
  // Private content is pasted through its file list.
  if ((format == 0 && IsFormatOffered(m_object, GetPrivatePageClipboardFormat())) ||
      format == GetPrivateClipboardFormat())
    format = CF_HDROP;

  if (format == GetFileGroupDescriptorFormat()) return SaveVirtualFiles(folder, paths, m_object);
  if (format == GetPngClipboardFormat()) {
    const CFilePath target = folder.MakeUniqueFilePath(QStringLiteral("MSOfficePNG"), QStringLiteral(".png"));
    SavePngStream(m_object, target);
    paths->push_back(target);
  } else if (format == CF_HDROP) {
    CopyDroppedFiles(m_object, folder, paths);
  } else if (format == GetInkSerializedFormat()) {
    LogPaste("tabletink");
    std::vector<IAnnotation4Base*> strokes;
    const HRESULT hr = CreateInkAnnotationsFromDataObject(0, &strokes, m_object);
    if (FAILED(hr)) return hr;
    // Each stroke becomes a gallery item of its own, so three strokes add three paths. The
    // references received are released here, once the stroke is exported.
    for (IAnnotation4Base* stroke : strokes) {
      ExportObject(stroke, folder, "tabletink", paths);
      stroke->Release();
    }
  } else if (IsTextFormat(format)) {
    LogPaste("text");
    IAnnotation4Base* text = nullptr;
    const HRESULT hr = CreateTextAnnotationFromDataObject(nullptr, m_object, &text);
    if (FAILED(hr)) return hr;
    ExportObject(text, folder, "text", paths);
    text->Release();
  } else if (format == CF_DIB || format == CF_ENHMETAFILE || format == CF_METAFILEPICT) {
    LogPaste("dib");
    // Metafiles take this way too: whichever of the three formats was found, the content is
    // fetched as a DIB. The memory handle belongs to this code and is freed after writing.
    HGLOBAL dib = GetDibFromDataObject(m_object);
    const CFilePath target = folder.MakeUniqueFilePath(QStringLiteral("clipboard"), QStringLiteral(".bmp"));
    if (dib) {
      WriteGlobalDIBToBmpFile(target, dib);
      GlobalFree(dib);
    }
    paths->push_back(target);
  } else if (format == GetUrlClipboardFormat()) {
    LogPaste("url");
    std::string bytes;
    if (!GetDataObjectText(m_object, format, &bytes)) return E_INVALIDARG;
    const QString url = QString::fromStdU16String(platform::AnsiToUtf16(bytes));
    // The address cannot serve as a file name as it is, because Windows does not allow characters
    // such as ':' and '/' there; the shortcut itself gets the unchanged address.
    const CFilePath target = folder.MakeUniqueFilePath(RemoveCharsOfSet(url), QStringLiteral(".url"));
    CreateInternetShortcut(url, target);
    paths->push_back(target);
  }
  // A format that no branch handles also ends here, with S_OK and no path added, so callers have
  // to look at the list to see whether something was pasted.
  return S_OK;
}
