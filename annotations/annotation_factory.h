// Making page objects: empty ones by kind code, filled ones from SVG elements or SVG text, and the
// string round trips (write one object as SVG text, parse it back) through which objects are
// cloned, copied and kept in tools.
//
// Rules: every function hands its caller exactly one reference on what it makes. The element
// names and "class" values that choose a kind are the file format and stay fixed here; the
// classes behind the kind codes are a table that each kind joins with one row (annotation_kinds.cpp);
// RegisterAnnotationKind replaces a row at run time (tests, kinds made outside this library). A kind without a class in
// this build is not made: CreateAnnotationOfKind answers null and the element readers E_NOTIMPL. Element names compare
// with case, "class" values without.
#pragma once

#include <string>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "core/files/path.h"

class TiXmlElement;
struct ITempFileManager;
struct IAnnotation4List;

// Makes an object of one kind in its initial state.
using AnnotationMaker = IAnnotation4Base* (*)(ITempFileManager* files);

// Sets the class of a kind code (1 to 11); answers the maker it replaces (null when none).
// Null removes the kind. Out-of-range codes are ignored.
AnnotationMaker RegisterAnnotationKind(LONG kind, AnnotationMaker maker);

// The kind an element stands for: S_OK with the kind, or E_INVALIDARG for an element that is no
// page object (an unknown name, a "g" without "class", a "group" without child elements).
HRESULT GetAnnotationKindOfElement(const TiXmlElement* element, LONG* kind);

IAnnotation4Base* CreateAnnotationOfKind(LONG kind, ITempFileManager* files);
// An empty group's child list; null when the group kind is not built.
IAnnotation4List* CreateEmptyGroup(ITempFileManager* files);
// Chooses the kind by the element, makes the object and lets it read the element. E_FAIL (and
// null) when the object cannot read it.
HRESULT CreateAnnotationFromSvgElement(const TiXmlElement* element, ITempFileManager* files,
                                       IAnnotation4Base** annotation);
// Parses the UTF-8 text through the guarded reader and makes the object of its root element.
HRESULT ParseAnnotationFromSvgText(const std::string& text, ITempFileManager* files, IAnnotation4Base** annotation);
// The object's element as SVG text (no declaration), written in the mode for page 0.
HRESULT WriteAnnotationToSvgString(IAnnotation4Base* annotation, std::string* text, int mode);
// Written in mode 0 and parsed back; the object id is not carried over.
IAnnotation4Base* CloneAnnotation(IAnnotation4Base* annotation, ITempFileManager* files);
// Reads every child element of the parent, in document order, into the array (one reference
// each). Elements that are no page object, or fail to read, are skipped; an "a" element gives its
// "xlink:href" to the object read just before it.
HRESULT ReadAnnotationElement(CAnnotationArray& annotations, const TiXmlElement* parent, ITempFileManager* files);
// A stand-alone SVG file holding the one object, moved to the origin for the writing; the file is
// replaced only once it is complete, and the object's frame is restored in every case.
HRESULT WriteAnnotationAsSvgDocument(IAnnotation4Base* annotation, const CFilePath& path, int mode);
