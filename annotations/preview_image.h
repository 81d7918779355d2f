// The preview picture of one page object: the object drawn, centred and shrunk to fit, into a PNG
// file of a given pixel size over the window colour (the gallery items' "preview.png").
#pragma once

#include "annotations/annotation.h"
#include "core/files/path.h"

// E_INVALIDARG for a null object or a size below 1; E_FAIL when the PNG cannot be written; S_OK.
HRESULT RenderAnnotationPreview(IAnnotation4Base* annotation, const CFilePath& path, int width, int height);
