// Picture loading: whatever the user brings (a file of any kind, or a data object from the
// clipboard or a drop) turned into one picture.
//
// Rules: the two loaders live here, over the annotation layer, because pictures of file names,
// ink and text are rendered annotations; the plain image-file functions are in core/zd. The
// data-object readers are reached through exchange/interfaces/data_object_readers.h. Every
// temporary bitmap, image, annotation and block is released on every path. A picture the decoder
// refuses gives null, never an empty image. Metafiles are drawn into bitmaps here (WMF by our
// reader, EMF by the core's player) at 96 dots per inch; a metafile whose claimed size is beyond
// the pixel limit of the core's bitmaps gives null. Package previews (".galleryitem") come from
// the document model, a higher floor, through the loader it registers; without one they give null.
#pragma once

#include "core/files/path.h"
#include "core/zd/zd_image.h"
#include "platform/com/data_object.h"

// The preview picture of a package (a new image the caller deletes, or null). With resize, a
// preview whose width differs from the first page's (plus margins) is redrawn at that size times
// the scale.
using PackagePreviewLoader = ZDImage* (*)(const CFilePath& package, bool resize, float scale);
// Installs the document model's loader (null removes it); answers the one before.
PackagePreviewLoader SetPackagePreviewLoader(PackagePreviewLoader loader);
// Through the installed loader; null when none is installed.
ZDImage* LoadPackagePreviewThroughLoader(const CFilePath& package, bool resize, float scale);

// A new image (the caller deletes it) by the file's extension, or null.
ZDImage* LoadPictureFile(const CFilePath& path);
// A new image from the first kind of data the object offers, in a fixed order, or null.
ZDImage* LoadImageFromDataObject(IDataObject* object);
