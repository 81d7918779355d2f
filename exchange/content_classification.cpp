// What a drop or the clipboard holds: the first format importable as page objects, and the
// drop kind the targets choose their effect by. The order of the tests is the order in which
// the kinds win over each other (a link over text, text over pictures, and so on).
#include "core/files/path.h"
#include "document/manifest.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_file_list.h"
#include "exchange/data_object_formats.h"

namespace {

// The drop kinds of a single gallery item, by its package kind.
int DropKindOfPackage(int packageKind) {
  switch (packageKind) {
    case PACKAGE_KIND_TEMPLATE:
    case PACKAGE_KIND_BACKGROUND: return DROPKIND_PAGES;
    case PACKAGE_KIND_TEXT: return DROPKIND_TEXT;
    case PACKAGE_KIND_INK: return DROPKIND_INK;
    case PACKAGE_KIND_SOUND: return DROPKIND_SOUND;
    case PACKAGE_KIND_IMAGE: return DROPKIND_IMAGE;
    case PACKAGE_KIND_FLASH: return DROPKIND_FLASH;
    case PACKAGE_KIND_FLASH_VIDEO: return DROPKIND_FLASH_VIDEO;
    default: return DROPKIND_OBJECTS;
  }
}

bool HasExtension(const CFilePath& path, const char* extension) {
  return path.GetExtension().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The pages among listed files: template or background items and legacy templates.
int ClassifyFileList(IDataObject* object) {
  CDataObjectFileList files;
  if (FAILED(files.Read(object))) return DROPKIND_NONE;
  if (files.GetCount() == 1 && HasExtension(files.GetAt(0), ".galleryitem"))
    return DropKindOfPackage(GetPackageKind(files.GetAt(0)));
  for (int i = 0; i < files.GetCount(); ++i) {
    const CFilePath path = files.GetAt(i);
    if (HasExtension(path, ".vqt")) return DROPKIND_PAGES;
    if (HasExtension(path, ".galleryitem")) {
      const int kind = GetPackageKind(path);
      if (kind == PACKAGE_KIND_TEMPLATE || kind == PACKAGE_KIND_BACKGROUND) return DROPKIND_PAGES;
    }
  }
  return DROPKIND_NONE;
}

// The importable format that one offered format stands for, or 0.
UINT ImportableFormatFor(IDataObject* object, UINT format) {
  if (format == GetPrivateClipboardFormat() || format == GetProcessIdClipboardFormat())
    return GetPrivateFormatIfSameProcess(object);
  if (format == GetInkSerializedFormat()) return GetInkFormatIfPresent(object);
  if (format == GetPngClipboardFormat() || format == CF_METAFILEPICT || format == CF_DIB || format == CF_ENHMETAFILE)
    return GetImageFormat(object);
  if (format == GetUrlClipboardFormat()) return GetUrlFromDataObject(object);
  if (format == CF_HDROP || format == GetFileGroupDescriptorFormat()) return HasFileDrop(object);
  const UINT text = GetRichTextFormat(object);
  if (text && format == text && GetUrlFromDataObject(object) != GetUrlClipboardFormat()) return text;
  return 0;
}

}  // namespace

UINT FindFirstImportableFormat(IDataObject* object) {
  for (const FORMATETC& offered : OfferedFormats(object)) {
    // A page is never imported as objects, whatever else comes with it.
    if (offered.cfFormat == GetPrivatePageClipboardFormat()) {
      if (IsFormatOffered(object, offered.cfFormat)) return 0;
      continue;
    }
    if (const UINT format = ImportableFormatFor(object, offered.cfFormat)) return format;
  }
  return 0;
}

int ClassifyPrivateContent(IDataObject* object) {
  if (GetRichTextFormat(object)) return DROPKIND_TEXT;
  if (GetPrivatePageFormatIfSameProcess(object)) return DROPKIND_PAGES;
  if (IsFormatOffered(object, GetAllItemsAreInkFormat())) return DROPKIND_INK;
  return DROPKIND_OBJECTS;
}

int ClassifyContentByFormats(IDataObject* object, DWORD soundMask) {
  if (GetUrlFromDataObject(object)) return DROPKIND_LINK;
  if (GetRichTextFormat(object)) return DROPKIND_TEXT;
  if (IsFormatOffered(object, GetPrivatePageClipboardFormat())) return DROPKIND_PAGES;
  if (GetInkFormatIfPresent(object)) return DROPKIND_INK;
  if (IsFormatOffered(object, GetPrivateClipboardFormat())) return DROPKIND_OBJECTS;
  if (IsSingleSoundFile(object, soundMask)) return DROPKIND_SOUND;
  if (IsSingleImageFile(object) || GetImageFormat(object)) return DROPKIND_IMAGE;
  if (IsSingleFlashFile(object)) return DROPKIND_FLASH;
  if (IsSingleFlashVideoFile(object)) return DROPKIND_FLASH_VIDEO;
  if (const int kind = ClassifyFileList(object)) return kind;
  return FindFirstImportableFormat(object) ? DROPKIND_OBJECTS : DROPKIND_NONE;
}

int ClassifyDataObject(IDataObject* object, bool* isPrivate, DWORD soundMask) {
  const bool own = GetPrivateFormatIfSameProcess(object) || GetPrivatePageFormatIfSameProcess(object);
  if (isPrivate) *isPrivate = own;
  return own ? ClassifyPrivateContent(object) : ClassifyContentByFormats(object, soundMask);
}
