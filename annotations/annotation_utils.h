// Small functions over page objects: kind tests, common flags, centres, rotating, mirroring and
// scaling objects, bounds of arrays of objects, rendering an object into a bitmap, the files an
// object refers to, link classification, data URIs and a float bounding-box accumulator.
//
// Rules: they keep no state and work through IAnnotation4Base and the property values; the tests
// answer false for null objects and the bounds functions an empty rectangle for an empty array.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/files/path.h"

// "file://attachments": a link into the document's attachments folder (compared without case).
bool IsAttachmentLink(const QString& link);

// The link kind of a link text. True when the text is NOT a recognised link (the kind is then left
// alone); false with the kind set when it is. Schemes ignore case, the page scripts keep it.
bool ClassifyLinkTarget(const QString& text, BYTE* kind);
