// Page objects for inserted files: a Flash object for a movie, a Flash video object for a video,
// and a text object carrying a link or a sound for any other file.
//
// Rules: no state; each answers an HRESULT and hands the new object over with one reference, or
// hands back no object with the parser's or reader's error. File references enter the element
// text escaped, so any name is carried as it is.
#pragma once

#include <QString>

#include "annotations/annotation.h"

struct ITempFileManager;

HRESULT CreateFlashAnnotationForFile(const QString& moviePath, const QString& fileReference, ITempFileManager* files,
                                     IAnnotation4Base** annotation);
HRESULT CreateVideoAnnotationForFile(const QString& videoPath, const QString& fileReference, ITempFileManager* files,
                                     IAnnotation4Base** annotation);
HRESULT CreateLinkTextAnnotation(const QString& link, const QString& text, ITempFileManager* files,
                                 IAnnotation4Base** annotation);
HRESULT CreateSoundTextAnnotation(const QString& soundToken, const QString& text, ITempFileManager* files,
                                  IAnnotation4Base** annotation);
HRESULT CreateSelfLinkTextAnnotation(const QString& text, ITempFileManager* files, IAnnotation4Base** annotation);
// A text object (not a group) showing the file's name and linking to "file://" and the path.
HRESULT CreateLinkGroupForFile(const QString& path, ITempFileManager* files, IAnnotation4Base** annotation);

// The size a movie of that size is inserted at: wider than 780 becomes 800 wide, its height
// scaled alike (truncated).
SIZE InsertedMovieSize(SIZE movie);
