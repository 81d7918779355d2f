// The attribute codecs of the stroked kinds: "points" of polylines and polygons, "d" of paths, the
// dash pattern and the line-end marker references, and the in-place simplification of an
// element's points or path.
//
// Rules: the readers take a parsed element and an attribute name; a missing attribute answers the
// XML reader's error (callers treat it as absent). A present value that does not read as numbers
// (a coordinate with other characters, a non-finite number) is malformed: the reader answers
// E_FAIL and hands back nothing, so no object is made from it. "points" are split at single blanks
// and each piece at its first comma; a piece without a comma is skipped. "d" pieces go in pairs
// (command letter with x, then y); a "Z" piece standing alone closes the path, a last piece
// without its partner is ignored. Numbers are written with "." whatever the locale.
#pragma once

#include <string>

#include "annotations/annotation_utils.h"
#include "annotations/ink/path_data.h"

class TiXmlElement;
struct IKAVRAXMLWriter;

HRESULT ReadPointsAttribute(const TiXmlElement* element, PointFList& points);
// Sets "points" with every point as "%.2f,%.2f " (the kinds with their own precision format
// their text themselves).
void WritePointsAttribute(TiXmlElement* element, const PointFList& points);
// Appends one point of a "points" text, "%.<decimals>f,%.<decimals>f ", without printf.
void AppendSvgPoint(std::string& text, Gdiplus::PointF point, int decimals);
HRESULT ReadPathData(const TiXmlElement* element, CPathData& path);
void WritePathData(TiXmlElement* element, const CPathData& path);

// Adds every point (every 'M' and 'L' point) to the box; nothing when the attribute cannot be read.
HRESULT ReadPointsBounds(const TiXmlElement* element, CFloatBounds& bounds);
HRESULT ReadPathBounds(const TiXmlElement* element, CFloatBounds& bounds);

// Reduce the element's points or path with the ink constants, the tolerance relative to the box's
// width and height, and write the result back; the first error leaves the attribute unchanged.
HRESULT SimplifyPointsAttribute(TiXmlElement* element, const CFloatBounds& bounds);
HRESULT SimplifyPathAttribute(TiXmlElement* element, const CFloatBounds& bounds);

// Dash codes 1 to 4 from "a,b[,c,d[,e,f]]": two equal numbers are 2 (dot), two others 1 (dash),
// four 3, six 4; any other count or an empty value is E_FAIL.
HRESULT ReadDashStyleAttribute(const TiXmlElement* element, const char* name, LONG& dashStyle);
// The pattern of the code in multiples of the unit (3u for a dash, u for a dot or a gap); an
// empty value for code 0 and unknown codes.
HRESULT WriteDashStyleAttribute(IKAVRAXMLWriter* writer, const char* name, LONG dashStyle, int unit);
// The line-end style from the word of a "url(#id)" reference: Square 17, Circle 18, Arrow 20,
// Diamond 19; E_FAIL for anything else.
HRESULT ReadLineEndMarkerAttribute(const TiXmlElement* element, const char* name, LONG& lineEndStyle);
