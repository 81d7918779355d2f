// What a Flash movie hands the page as content: its SVG text with the resource files it names,
// read into a body to place and a list of files to copy, and the gallery item package built from
// them; and the rules that decide which files and folder names from a movie are taken at all.
//
// Rules: a movie is outside data. The folder names it gives are plain names (one component, no
// separators, not "." or ".."); the files it names are taken only when, after links and dots are
// resolved, they are files lying below the movie's own folder. The package is built in a private
// scratch folder of its own (made exclusively below the per-user temporary root), which the
// caller removes after use. Nothing here touches the page.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

// A resource a movie's SVG names: the gallery folder to put it in and the file it names.
struct CMovieSvgResource {
  QString folder;
  QString href;
};

struct CMovieSvg {
  std::string body;  // the root's children but "defs", serialised in order
  std::vector<CMovieSvgResource> resources;
};

// Movies write CDATA sections as "{![CDATA[" ... "]]}"; when that opener occurs past the first
// character, every opener and closer of that form becomes the XML one.
QString UnescapeMovieCdata(const QString& text);

// Unescapes and parses the text; E_FAIL when it is no XML document.
HRESULT ParseMovieSvg(const QString& text, CMovieSvg* svg);

// One file or folder name component that stays where it is put.
bool IsPlainComponentName(const QString& name);

// The file the name (relative to the folder, or absolute) stands for when it is an existing file
// below the folder once links and dots are resolved; empty otherwise.
CFilePath FileBelowFolder(const CFolderPath& folder, const QString& name);

// Builds the gallery item of the movie's SVG in a new private scratch folder: the resources
// copied from below the movie folder into "AnnCreator/<folder>/" (never over an existing file;
// refused names are left out), "page0.svg", and the folder zipped as "dropped.galleryitem". On
// success *package is that file and *scratch the folder to remove after use; on failure the
// scratch folder is removed again and the error answered.
HRESULT BuildMovieSvgPackage(const CMovieSvg& svg, const CFolderPath& movieFolder, CFolderPath* scratch,
                             CFilePath* package);
