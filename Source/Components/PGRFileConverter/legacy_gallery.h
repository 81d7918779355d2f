// The legacy gallery files: clip-art items (".vqi"), templates (".vqt") and collections (".vqc"),
// each turned into small legacy XML documents that the package converter then builds into
// gallery item packages. The work is done on XML trees: an item's object is moved to the origin
// and its page takes the object's size, Flash object blocks move into the document's `defs`, and
// template backgrounds become protected pattern fills.
//
// Rules: the files are outside data and are read only through the guarded XML readers; the root
// element's name is not checked. A collection is split into a work folder of its own below the
// run's temporary root, named after the collection but reduced to one file-name component, and
// never shared with the package working folder. Scratch files (a video sized for its page) are
// deleted as soon as they have been read. Writing failures of the documents are not reported:
// the package converter then fails on the missing document.
#pragma once

#include <string>
#include <vector>

#include "core/files/path.h"

class TiXmlElement;
struct IAnnotation4Base;

// The item's page found and sized: the document is then written.
bool ConvertLegacyItem(const CFilePath& source, const CFilePath& document);
// The template's page found (the root's `svg`, else `Whiteboard`/`svg`): the document is written.
bool ConvertLegacyTemplate(const CFilePath& source, const CFilePath& document);
// One document per object of `annotations` (kind 2) and per template page (kind 3), in the work
// folder of LegacyCollectionFolder; the lists get each document, its ".galleryitem" package path
// and its kind. True only with both `annotations` and `templates` and every object sized.
bool SplitLegacyCollection(const CFilePath& source, std::vector<CFilePath>& documents, std::vector<CFilePath>& items,
                           std::vector<int>& kinds);
// The folder that SplitLegacyCollection writes the collection's documents into.
CFolderPath LegacyCollectionFolder(const CFilePath& source);

// Gives the page its object's size (unless it has an integer width and height); false when the
// object cannot be sized.
bool SizeItemPage(TiXmlElement* page);
// 800 x 600 unless the page has a size, or takes it from its one picture.
void EnsureTemplatePageSize(TiXmlElement* page);
// Moves the `vqf` blocks of the page's Flash objects (else its videos) into a new `defs`, given as
// text; empty when there are no such objects.
void MoveFlashBlocksToDefs(TiXmlElement* page, std::string& defs);
// The page's text: the size, its title and snap guides first, background groups made protected.
void BuildTemplatePage(TiXmlElement* page, std::string& text);
// A "protected" group whose pattern fill of the page's size draws the content.
std::string BuildProtectedPatternGroup(const std::string& content, const std::string& width, const std::string& height);
// Puts the object's own SVG (with the old element's sound) in place of the element, at the end of
// the page; false when that SVG cannot be read back.
bool ReplaceWithObjectSvg(TiXmlElement* page, TiXmlElement* element, IAnnotation4Base* object);
void CopySoundAttributes(const TiXmlElement* from, TiXmlElement* to);
// The legacy XML document of one page, byte for byte.
void WriteVqkSkeleton(const CFilePath& document, const std::string& page, const std::string& defs);
