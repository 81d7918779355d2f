// Content import: outside files made into page objects (by their extension), pasted SVG read with
// private copies of its movies, and the pages and objects of other packages (documents, gallery
// items) brought into the working folder (the CTempFileManager members are in content_import.cpp).
// The pieces here stand on their own: rewriting references inside imported page SVG, choosing the
// file names of imported pages, the element text of an inserted picture, and fitting imported
// objects to the page width.
//
// Rules: a package comes from outside. It is unpacked only into the fix-up folder, whole or not at
// all; every name taken from it (a media file, a movie folder, an attachment, a page file) is one
// plain file-name component that stays inside the working folder, and links inside it are not
// followed. The rename map compares exactly; its keys are references as an imported package writes
// them, its values the references the same content has in this document. Page names are compared
// in lower case, and no two pages of a document ever share a file: a page for which no free name
// is left is not imported. Element text is built with the XML writer, so whatever a token holds
// stays an attribute value. UI thread only.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <string>
#include <vector>

#include "annotations/annotation_props.h"
#include "document/temp_file_manager.h"

class TiXmlElement;

// The highest number tried for a fresh page name ("page0.svg" ... "page9999.svg").
inline constexpr int kMaxImportedPageNumber = 9999;

// Rewrites, in the element and every element below it (depth first, each element before its
// children): "xlink:href" and "soundtoken" values that are keys of the map, and "shortcut" values
// "page://" + a key (the prefix compared without case), which become "page://" + the value, and
// "shortcut" values that are attachment links ("file://attachments/...") and keys.
void FixReferences(TiXmlElement* element, const CRenameMap& map);

// The file name each page of an imported package gets, in the package's order: the name in lower
// case when no page of the document (the set, lower case) uses it yet, else the first free
// "page%i.svg"; each chosen name joins the set, renamed ones also the map (old name to new). An
// empty name marks a page that found no free name: it is not to be imported.
std::vector<QString> ChooseImportedPageNames(const std::vector<QString>& packagePages, QSet<QString>& namesInUse,
                                             CRenameMap& map);

// <image x="0" y="0" width=".." height=".." xlink:href="token"/>, the token escaped.
std::string MakePictureElementText(int width, int height, const QString& token);

// Objects wider than the width keep their left and top and are scaled down to it, height in
// proportion; narrower ones keep their bounds.
void FitAnnotationsToWidth(const CAnnotationArray& annotations, float width);
