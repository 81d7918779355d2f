/*
 * Turns a picture file or a data object into one image that the caller owns, or null when there is
 * none. LoadPictureFile chooses by extension between the image decoders, playing a metafile into a
 * white bitmap, a picture of the file's name and a package preview. LoadImageFromDataObject tries
 * the formats of the object in a fixed order and ends with a single dropped file, which goes
 * through LoadPictureFile. Decoded images and played metafiles pass DecodedOrNull, so an image
 * without width or height counts as a failure.
 */
#include "annotations/media/picture_loading.h"

#include <QFile>
#include <QImage>
#include <memory>
#include <utility>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation_utils.h"
#include "annotations/font_info.h"
#include "annotations/text/text_annotation.h"
#include "annotations/wmf/wmf_player.h"
#include "annotations/wmf/wmf_reader.h"
#include "core/win/dib.h"
#include "exchange/interfaces/data_object_readers.h"
#include "platform/win/dib_pixels.h"
#include "platform/win/gdi.h"
#include "platform/win/metafiles.h"

namespace {

struct AnnotationReleaser {
  void operator()(IAnnotation4Base* annotation) const {
    if (annotation) annotation->Release();
  }
};
using AnnotationRef = std::unique_ptr<IAnnotation4Base, AnnotationReleaser>;

// Compares case exactly, so the extension must already be in lower case.
bool OneOf(const QString& extension, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (extension == QLatin1String(name)) return true;
  return false;
}

ZDImage* Rendered(IAnnotation4Base* annotation) {
  // The annotation is only borrowed; releasing it stays with the caller.
  return annotation ? RenderAnnotationToBitmap(annotation, 0, 0, false) : nullptr;
}

// A picture of the file's name, for files that have none of their own.
ZDImage* FileNamePicture(const CFilePath& path) {
  const CFontInfo font(QStringLiteral("Times New Roman"), 0, 20, false, false, false, 0);
  AnnotationRef text(CreateTextAnnotation(path.GetFileNamePart(), font, nullptr, 800, 400, true));
  return Rendered(text.get());
}

// Takes the image over: it is either returned or deleted, so callers may pass a new one straight
// in.
ZDImage* DecodedOrNull(ZDImage* image) {
  if (image && image->GetWidth() > 0 && image->GetHeight() > 0) return image;
  delete image;
  return nullptr;
}

// Metafile pictures larger than this are refused rather than rendered: the size is the file's
// claim, not something the decoder has checked.
bool RenderableSize(LONG width, LONG height) {
  // The product needs 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
  return width > 0 && height > 0 && static_cast<long long>(width) * height <= platform::dib::kMaxPixels;
}

// The size at 96 dots per inch of a picture whose natural size is in units, u of them an inch.
LONG At96Dpi(LONG units, int perInch) {
  // 2880 units at 1440 an inch give 2880 * 96 / 1440 = 192. An inch of 1 means that the units are
  // kept as they are.
  return perInch == 1 ? units : static_cast<LONG>(static_cast<unsigned>(units) * 96u / static_cast<unsigned>(perInch));
}

// Plays the metafile into a white bitmap of the size through the player; null when it fails.
template <class Play>
ZDImage* RenderedMetafile(LONG width, LONG height, Play play) {
  if (!RenderableSize(width, height)) return nullptr;
  QImage white(width, height, QImage::Format_ARGB32);
  white.fill(Qt::white);
  HBITMAP bitmap = platform::CreateBitmapFromImage(white);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const bool played = play(dc);
  // The bitmap has to leave the device context before ZDBitmap reads it and before DeleteObject,
  // which fails on a selected bitmap.
  SelectObject(dc, old);
  DeleteDC(dc);
  ZDImage* image = played ? new ZDBitmap(bitmap) : nullptr;
  DeleteObject(bitmap);
  return DecodedOrNull(image);
}

QByteArray FileBytes(const CFilePath& path) {
  QFile file(path.ToString());
  // A file that cannot be opened gives the same empty array as an empty file, so the metafile
  // readers have to refuse it.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Windows metafile drawn by our reader at its natural size: the placeable header's box at its
// inch, else the picture's window.
ZDImage* LoadWmfPicture(const CFilePath& path) {
  const QByteArray bytes = FileBytes(path);
  CWmfReader reader;
  if (FAILED(ReadWmfData(reader, bytes))) return nullptr;
  LONG width = reader.windowExtentX, height = reader.windowExtentY;
  if (reader.placeable) {
    const CWmfPlaceableHeader& h = reader.placeableHeader;
    // The box may be mirrored, with right less than left, so the distance counts. The header's box
    // replaces the window extent altogether.
    width = At96Dpi(std::abs(h.right - h.left), GetMetafileUnitsPerInch(path));
    height = At96Dpi(std::abs(h.bottom - h.top), GetMetafileUnitsPerInch(path));
  }
  // Window extents may be negative to flip an axis; the bitmap needs plain lengths.
  width = std::abs(width);
  height = std::abs(height);
  return RenderedMetafile(width, height, [&](HDC dc) {
    // Must come before SetViewportExtEx, which has no effect in the default mapping mode. A window
    // extent set by the records is then stretched over the whole bitmap.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, width, height, nullptr);
    return PlayWmfRecords(dc, bytes) != FALSE;
  });
}

// An enhanced metafile drawn by the core's player at its bounds, scaled to 96 dots per inch.
ZDImage* LoadEmfPicture(const CFilePath& path) {
  const QByteArray bytes = FileBytes(path);
  HENHMETAFILE metafile =
      SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
  if (!metafile) return nullptr;
  ENHMETAHEADER header;
  ZDImage* image = nullptr;
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) != 0) {
    const int perInch = GetMetafileUnitsPerInch(path);
    // Both edges belong to the bounds, so 0 to 99 is 100 wide. The difference is taken in 64 bits
    // because the file may hold any edges.
    const long long w = static_cast<long long>(header.rclBounds.right) - header.rclBounds.left + 1;
    const long long h = static_cast<long long>(header.rclBounds.bottom) - header.rclBounds.top + 1;
    // Checked before scaling: at most 32767 * 96 is then computed in At96Dpi, which fits easily.
    // Larger bounds leave the image null.
    if (w > 0 && h > 0 && w <= 0x7FFF && h <= 0x7FFF) {
      const LONG width = At96Dpi(static_cast<LONG>(w), perInch), height = At96Dpi(static_cast<LONG>(h), perInch);
      image = RenderedMetafile(width, height, [&](HDC dc) {
        const RECT target{0, 0, width, height};
        return PlayEnhMetaFile(dc, metafile, &target) != FALSE;
      });
    }
  }
  // Reached with or without an image, so the handle is freed on each path once it was made.
  DeleteEnhMetaFile(metafile);
  return image;
}

PackagePreviewLoader& PreviewLoader() {
  // Handed out by reference so that SetPackagePreviewLoader can replace it in place.
  static PackagePreviewLoader loader = nullptr;
  return loader;
}

ZDImage* LoadGalleryItemPreview(const CFilePath& path) { return LoadPackagePreviewThroughLoader(path, true, 1.0f); }

}  // namespace

PackagePreviewLoader SetPackagePreviewLoader(PackagePreviewLoader loader) {
  // Returns the former loader, so a caller can put it back later; null switches previews off.
  return std::exchange(PreviewLoader(), loader);
}

ZDImage* LoadPackagePreviewThroughLoader(const CFilePath& package, bool resize, float scale) {
  const PackagePreviewLoader loader = PreviewLoader();
  // The loader's image is owned from here on, and an empty one is deleted.
  return loader ? DecodedOrNull(loader(package, resize, scale)) : nullptr;
}

ZDImage* LoadPictureFile(const CFilePath& path) {
  const QString extension = path.GetExtension().toLower();
  if (OneOf(extension, {".jpg", ".jpeg", ".gif", ".bmp", ".dib", ".png", ".tif", ".tiff"}))
    return DecodedOrNull(new ZDImage(path, false));
  // The image decoders read no metafiles: they are drawn into bitmaps here.
  if (extension == QLatin1String(".wmf")) return LoadWmfPicture(path);
  if (extension == QLatin1String(".emf")) return LoadEmfPicture(path);
  // These files hold no picture, so their name is drawn as text instead.
  if (OneOf(extension, {".lnk", ".url", ".mp3"}) || shell::IsConvertibleSoundExtension(extension))
    return FileNamePicture(path);
  if (extension == QLatin1String(".galleryitem")) return LoadGalleryItemPreview(path);
  return nullptr;
}

ZDImage* LoadImageFromDataObject(IDataObject* object) {
  if (!object) return nullptr;
  const CDataObjectReaders& readers = DataObjectReaders();
  // The first format found decides: if it then yields no image, the answer is null and later
  // formats are not tried. A reader that is not installed counts as a format that is absent.
  if (readers.hasPreviewPngPath && readers.hasPreviewPngPath(object)) {
    const QString path = readers.getPreviewPngPath ? readers.getPreviewPngPath(object) : QString();
    return path.isEmpty() ? nullptr : DecodedOrNull(new ZDImage(path, false));
  }
  if (readers.getInkFormatIfPresent && readers.getInkFormatIfPresent(object) != 0) {
    std::vector<IAnnotation4Base*> ink;
    if (readers.createInkAnnotationsFromDataObject) readers.createInkAnnotationsFromDataObject(0, &ink, object);
    // Only a single ink object is rendered; with none or several the result is null. The loop
    // below releases them all in either case.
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
    // The memory block is owned here and is freed as soon as the bitmap is made, even if that
    // failed.
    GlobalFree(dib);
    if (!bitmap) return nullptr;
    auto* image = new ZDBitmap(bitmap);
    DeleteObject(bitmap);
    return DecodedOrNull(image);
  }
  std::vector<QString> files;
  // Exactly one file is accepted; two dropped files give null, not the first one's picture.
  if (!readers.getDroppedFiles || FAILED(readers.getDroppedFiles(object, &files)) || files.size() != 1) return nullptr;
  return LoadPictureFile(CFilePath(files[0]));
}
