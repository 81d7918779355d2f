// Flash object blocks of legacy documents: the movie, its resource files and its host settings,
// read from the parsed block and written as files under the package.
//
// Rules: every name taken from the block (the movie's id, folder attributes, resource ids and
// types, the thumbnail) is reduced to plain file-name components; a name left empty or naming
// ".." is refused, so nothing is written outside the object folder, except the object's preview
// picture, which becomes the package's "preview.png". Movie and Base64 resource data are decoded
// straight into their files. An error ends the reading of the block's files; what was written
// before it stays.
#pragma once

#include <string>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class TiXmlElement;

// The block's files, host element, about and help movies and its references (the xlink:href
// of its `flash` child, and the text after that reference's last "#"). E_FAIL without an id.
HRESULT ReadFlashBlock(TiXmlElement* block, const CFolderPath& package, const CFolderPath& objectFolder,
                       CFilePath& movie, std::string& help, std::string& about, std::string& object,
                       std::string& reference, std::string& secondReference);
// The movies and resources of the block's `defs`; the default movie's file into movie.
HRESULT ReadFlashFiles(const TiXmlElement* defs, const CFolderPath& package, const CFolderPath& objectFolder,
                       CFilePath& movie);
// One movie; the thumbnail is set for the default movie that names one.
HRESULT ReadSwf(const CFolderPath& package, const CFolderPath& objectFolder, const TiXmlElement* swf, CFilePath& file,
                bool& isDefault, CFilePath& thumbnail);
// One resource file: the package's "preview.png" when its id is the thumbnail's title.
HRESULT ReadResource(const TiXmlElement* resource, const CFolderPath& package, const CFolderPath& objectFolder,
                     const CFilePath& thumbnail);
HRESULT ReadResources(const TiXmlElement* resources, const CFolderPath& package, const CFolderPath& objectFolder);
// The host element without classid and codebase, as text.
HRESULT ReadObjectElement(TiXmlElement* object, std::string& text);
// folder + "\" + id of an `about` or `help` element.
HRESULT ReadMovieReference(const TiXmlElement* element, std::string& path);
