// Legacy text, whose runs each sit at a measured position, turned into the current text element
// of paragraphs, lines and runs.
#pragma once

#include "core/xml/xml_writer.h"

class TiXmlElement;
struct IAnnotation4Base;

// Writes the converted text element into the writer; S_OK or the first error (the caller drops a
// text that fails).
HRESULT ConvertLegacyText(TiXmlElement* text, IKAVRAXMLWriter* writer);

// Sets the bounds of a text object laid out again in the rectangle: a framed text takes the outer
// box of the rectangle; otherwise the object keeps its size times the scale, at the rectangle's
// bottom right when single-line, else at its top left, snapping to where it was when within 3.
void PlaceTextObject(IAnnotation4Base* object, float scale, int left, int top, int right, int bottom, bool singleLine);
