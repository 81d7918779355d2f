// Drawing a whole page (background colour, background patterns, objects) into a graphics
// context: for the page model's drawing into a rectangle, the package's "preview.png" and the
// preview of a page gallery item; the template layer draws the patterns with the first routine.
//
// Rules: the page is 800 units wide. The background objects are moved in place while they are
// drawn and end where they were, so callers pass a rectangle whose left and top are 0 and
// translate the context for any other origin. Objects are drawn in list order, up to the first
// null entry, with the low-quality flag as their draw flag. UI thread only.
#pragma once

#include "annotations/annotation_props.h"
#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class ZDBitmap;
class ZDGraphicsContext;
struct IAnnotation4Base;
struct INotePageModel;

void DrawPageBackgroundPatterns(ZDGraphicsContext* context, const RECT& page, IAnnotation4Base* nonRepeating,
                                IAnnotation4Base* repeating, bool lowQuality);
void DrawPageContent(ZDGraphicsContext* context, bool lowQuality, bool flash, const CAnnotationArray& objects,
                     LONG backgroundColor, LONG height, IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating);
void DrawPageScaled(ZDGraphicsContext* context, LONG left, LONG top, LONG right, LONG bottom, bool lowQuality,
                    bool flash, const CAnnotationArray& objects, LONG backgroundColor, LONG height,
                    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating);

// The page model's content drawn scaled into the rectangle 0, 0, width, height.
void DrawPageModel(ZDGraphicsContext* context, INotePageModel* page, LONG width, LONG height, bool lowQuality);
// The page drawn into a new bitmap (the caller deletes it) that fits the largest size with the
// page's proportions; null when the size gives no pixels.
ZDBitmap* RenderPageImage(INotePageModel* page, int maxWidth, int maxHeight, bool lowQuality);
// RenderPageImage saved as an image file chosen by the extension.
HRESULT ExportPageImage(INotePageModel* page, const CFilePath& path, int maxWidth, int maxHeight, bool lowQuality);
