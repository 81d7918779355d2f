// Picture loading: whatever the user brings (a file of any kind, or a data object from the
// clipboard or a drop) turned into one picture.
//
// Rules: the two loaders live here, over the annotation layer, because pictures of file names,
// ink and text are rendered annotations; the plain image-file functions are in core/zd. The
// data-object readers are reached through exchange/interfaces/data_object_readers.h. Every
// temporary bitmap, image, annotation and block is released on every path. A picture the decoder
// refuses gives null, never an empty image. Metafiles need the metafile decoder of the core
// images; until it is there their rows give null.
#pragma once

#include "core/files/path.h"
#include "core/zd/zd_image.h"
#include "platform/com/data_object.h"

// A new image (the caller deletes it) by the file's extension, or null.
ZDImage* LoadPictureFile(const CFilePath& path);
// A new image from the first kind of data the object offers, in a fixed order, or null.
ZDImage* LoadImageFromDataObject(IDataObject* object);
