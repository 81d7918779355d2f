#include "annotations/media/picture_loading.h"

#include <memory>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation_utils.h"
#include "annotations/text/font_info.h"
#include "annotations/text/text_annotation.h"
#include "core/win/dib.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/gdi.h"

namespace {

struct AnnotationReleaser {
  void operator()(IAnnotation4Base* annotation) const {
    if (annotation) annotation->Release();
  }
};
using AnnotationRef = std::unique_ptr<IAnnotation4Base, AnnotationReleaser>;

bool OneOf(const QString& extension, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (extension == QLatin1String(name)) return true;
  return false;
}

ZDImage* Rendered(IAnnotation4Base* annotation) {
  return annotation ? RenderAnnotationToBitmap(annotation, 0, 0, false) : nullptr;
}

// A picture of the file's name, for files that have none of their own.
ZDImage* FileNamePicture(const CFilePath& path) {
  const CFontInfo font(QStringLiteral("Times New Roman"), 0, 20, false, false, false, 0);
  AnnotationRef text(CreateTextAnnotation(path.GetFileNamePart(), font, nullptr, 800, 400, true));
  return Rendered(text.get());
}

ZDImage* DecodedOrNull(ZDImage* image) {
  if (image && image->GetWidth() > 0 && image->GetHeight() > 0) return image;
  delete image;
  return nullptr;
}

}  // namespace

ZDImage* LoadPictureFile(const CFilePath& path) {
  const QString extension = path.GetExtension().toLower();
  if (OneOf(extension, {".jpg", ".jpeg", ".gif", ".bmp", ".dib", ".png", ".tif", ".tiff", ".emf", ".wmf"}))
    return DecodedOrNull(new ZDImage(path, false));
  if (OneOf(extension, {".lnk", ".url", ".mp3"}) || shell::IsConvertibleSoundExtension(extension))
    return FileNamePicture(path);
  // ".galleryitem": the package preview comes from the document model, which is not here yet.
  return nullptr;
}

ZDImage* LoadImageFromDataObject(IDataObject* object) {
  if (!object) return nullptr;
  const CDataObjectReaders& readers = DataObjectReaders();
  if (readers.hasPreviewPngPath && readers.hasPreviewPngPath(object)) {
    const QString path = readers.getPreviewPngPath ? readers.getPreviewPngPath(object) : QString();
    return path.isEmpty() ? nullptr : DecodedOrNull(new ZDImage(path, false));
  }
  if (readers.getInkFormatIfPresent && readers.getInkFormatIfPresent(object) != 0) {
    std::vector<IAnnotation4Base*> ink;
    if (readers.createInkAnnotationsFromDataObject) readers.createInkAnnotationsFromDataObject(0, &ink, object);
    ZDImage* image = ink.size() == 1 ? Rendered(ink[0]) : nullptr;
    for (IAnnotation4Base* annotation : ink)
      if (annotation) annotation->Release();
    return image;
  }
  if (readers.getRichTextFormat && readers.getRichTextFormat(object) != 0) {
    IAnnotation4Base* made = nullptr;
    if (!readers.createTextAnnotationFromDataObject ||
        FAILED(readers.createTextAnnotationFromDataObject(nullptr, object, &made)))
      return nullptr;
    AnnotationRef text(made);
    return Rendered(text.get());
  }
  if (HGLOBAL dib = readers.getDibFromDataObject ? readers.getDibFromDataObject(object) : nullptr) {
    HBITMAP bitmap = CreateDDBFromGlobalDIB(dib);
    GlobalFree(dib);
    if (!bitmap) return nullptr;
    auto* image = new ZDBitmap(bitmap);
    DeleteObject(bitmap);
    return DecodedOrNull(image);
  }
  std::vector<QString> files;
  if (!readers.getDroppedFiles || FAILED(readers.getDroppedFiles(object, &files)) || files.size() != 1) return nullptr;
  return LoadPictureFile(CFilePath(files[0]));
}
