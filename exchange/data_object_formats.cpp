#include "exchange/data_object_formats.h"

#include <cstring>

#include "core/win/dib.h"
#include "exchange/interfaces/data_object_readers.h"

namespace {

bool Offers(IDataObject* object, UINT format) {
  if (!object || format == 0 || format > 0xFFFF) return false;
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  return object->QueryGetData(&etc) == S_OK;
}

UINT Registered(const char* name) { return RegisterClipboardFormat(QLatin1String(name)); }

}  // namespace

bool HasPreviewPngPath(IDataObject* object) { return Offers(object, Registered("PGR_PREVIEWPNGPATH")); }

QString GetPreviewPngPath(IDataObject* object) {
  std::vector<BYTE> bytes;
  if (!GetDataObjectBytes(object, static_cast<CLIPFORMAT>(Registered("PGR_PREVIEWPNGPATH")), &bytes)) return QString();
  QString path;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t c = 0;
    std::memcpy(&c, bytes.data() + i, 2);
    if (c == 0) break;
    path.append(QChar(c));
  }
  return path;
}

UINT GetInkFormatIfPresent(IDataObject* object) {
  const UINT format = Registered("Ink Serialized Format");
  return Offers(object, format) ? format : 0;
}

HRESULT CreateInkAnnotationsFromDataObject(DWORD, std::vector<IAnnotation4Base*>*, IDataObject*) { return E_NOTIMPL; }

UINT GetRichTextFormat(IDataObject* object) {
  for (const char* name : {"Rich Text Format Without Objects", "Rich Text Format", "RichEdit Text and Objects"}) {
    const UINT format = Registered(name);
    if (Offers(object, format)) return format;
  }
  for (UINT format : {UINT{CF_UNICODETEXT}, UINT{CF_TEXT}})
    if (Offers(object, format)) return format;
  return 0;
}

HRESULT CreateTextAnnotationFromDataObject(void*, IDataObject*, IAnnotation4Base** annotation) {
  if (annotation) *annotation = nullptr;
  return E_NOTIMPL;
}

HGLOBAL GetDibFromDataObject(IDataObject* object) {
  std::vector<BYTE> bytes;
  if (!GetDataObjectBytes(object, CF_DIB, &bytes)) return nullptr;
  // A block from another program is only passed on when its header and pixels are all there.
  CPackedDibLayout layout;
  if (!ReadPackedDibLayout(bytes.data(), bytes.size(), &layout)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  {
    CGlobalLock locked(block);
    if (locked) std::memcpy(locked.Get(), bytes.data(), bytes.size());
  }
  return block;
}

HRESULT GetDroppedFiles(IDataObject* object, std::vector<QString>* paths) {
  if (!object || !paths) return E_INVALIDARG;
  paths->clear();
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  STGMEDIUM medium;
  const HRESULT hr = object->GetData(&etc, &medium);
  if (FAILED(hr)) return hr;
  const bool read = ReadDropFilesBlock(medium.hGlobal, paths);
  ReleaseStgMedium(&medium);
  return read ? S_OK : E_FAIL;
}

void InstallDataObjectReaders() {
  CDataObjectReaders& readers = DataObjectReaders();
  readers.hasPreviewPngPath = &HasPreviewPngPath;
  readers.getPreviewPngPath = &GetPreviewPngPath;
  readers.getInkFormatIfPresent = &GetInkFormatIfPresent;
  readers.createInkAnnotationsFromDataObject = &CreateInkAnnotationsFromDataObject;
  readers.getRichTextFormat = &GetRichTextFormat;
  readers.createTextAnnotationFromDataObject = &CreateTextAnnotationFromDataObject;
  readers.getDibFromDataObject = &GetDibFromDataObject;
  readers.getDroppedFiles = &GetDroppedFiles;
}
