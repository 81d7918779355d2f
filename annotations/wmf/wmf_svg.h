// Windows Metafile pictures as page objects: the shapes of the reader scaled to page units,
// written as one SVG group of basic shape elements, parsed back, simplified and made into a
// metafile object whose children are shape objects.
//
// Rules: a refused or damaged file makes no object and answers the reader's error. Numbers are
// written with "." whatever the locale. Clip rectangles are read but never written, so a picture
// of nothing but clip rectangles makes an empty group, which the import refuses with E_FAIL.
// The "AsPolygons" forms differ only in writing every open or closed point list of more than two
// points as "polygon" and in passing an empty group on.
#pragma once

#include "annotations/annotation.h"
#include "annotations/wmf/wmf_reader.h"
#include "core/files/path.h"

class TiXmlElement;
struct IKAVRAXMLWriter;
struct ITempFileManager;

// Moves the shapes to the window origin and scales them to 96 dots per inch (a placeable file's
// units per inch; 1 unit a pixel otherwise), flipping y when the window extent's y is negative.
void NormalizeWmfShapes(CWmfReader& reader);

// A "g" element of class "metafile" (group flag 0) or "group" (1) holding one element per shape.
HRESULT WriteWmfSvgGroup(const CWmfReader& reader, IKAVRAXMLWriter* writer, int groupFlag);
HRESULT WriteWmfSvgGroupAsPolygons(const CWmfReader& reader, IKAVRAXMLWriter* writer, int groupFlag);

// Reads, normalises and writes the group; the reader's error or S_OK.
HRESULT ConvertWmfToSvg(const CFilePath& path, IKAVRAXMLWriter* writer, int groupFlag);
HRESULT ConvertWmfToSvgAsPolygons(const CFilePath& path, IKAVRAXMLWriter* writer, int groupFlag);

// Reduces the points of the group's "polyline", "polygon" and "path" children, the tolerance
// relative to the box around all of them; the first child that cannot be reduced ends the step.
HRESULT SimplifyImportedPaths(TiXmlElement* group);

// A new object (one reference) of the file, its comment the file's title; or the first error.
HRESULT ImportWmfFile(ITempFileManager* files, const CFilePath& path, IAnnotation4Base** annotation, int groupFlag);
HRESULT ImportWmfFileAsPolygons(ITempFileManager* files, const CFilePath& path, IAnnotation4Base** annotation,
                                int groupFlag);
