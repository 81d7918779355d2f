// Image files: loading, saving (plain, scaled, converted to PNG, into memory), the size of a
// picture file, and the frames and frame delays of animations.
//
// Rules: the encoder is always chosen by MIME type (GetEncoderClsid), and the MIME type, when not
// given, by the file's extension without regard to case. No save passes encoder parameters, so
// JPEG files get the encoder's default quality and every file written has one frame. Decoding is
// bounded by the image decoder's allocation limit: a picture that cannot be decoded (too large,
// truncated, not a picture) is a failure here and leaves no image behind. Every temporary image
// is deleted on every path.
#pragma once

#include <QString>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_image.h"

// The MIME type SaveImageFile uses for a path: JPEG, GIF, BMP, TIFF by the extension, else PNG.
QString MimeTypeForImagePath(const CFilePath& path);

// E_FAIL, with *image untouched, when no file exists or the file does not decode; otherwise S_OK
// and *image (the caller deletes it) holds the picture.
HRESULT LoadImageFile(ZDImage** image, const CFilePath& path);
// E_INVALIDARG for a null image; the result of the save with the encoder of the MIME type (by the
// extension when null).
HRESULT SaveImageFile(ZDImage* image, const CFilePath& path, const QString* mimeType);
// A copy that fits the maximum size by its longer side, as JPEG for ".jpg"/".jpeg" and PNG
// otherwise; whether it was written.
bool SaveScaledImageFile(ZDImage* image, const CFilePath& path, int maxWidth, int maxHeight);
// The source saved as PNG; whether the PNG was written.
bool ConvertImageFileToPng(const CFilePath& source, const CFilePath& destination);
// The image encoded into a new memory stream positioned at its start (*stream must be null).
HRESULT SaveImageToMemoryStream(ZDImage* image, IStream** stream, const QString* mimeType);
// The picture's size in pixels; metafiles at 96 dots per inch. (0, 0) when it cannot be read.
void GetImageFileSize(SIZE* size, const CFilePath& path);
// The number of frames in the image's first frame dimension (at least 1), whose GUID is filled
// (all zero when the image has none); 0 for null arguments.
UINT GetImageFrameDimension(ZDImage* image, GUID* dimension);
// The delay of every frame in milliseconds (the stored hundredths × 10, at least 100); E_FAIL and
// an empty list for a null image or a single frame.
HRESULT GetAnimationFrameDelays(ZDImage* image, std::vector<LONG>* delays);
