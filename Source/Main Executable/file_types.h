// The viewer's file types in the user's "Software\Classes": each extension names its program
// identifier ("PGIViewer" and the extension), which carries the description, the icon and the
// Open command.
//
// Rules: written at every start before the main window exists. The Open command quotes the
// program path, so a path with blanks starts the program and not a prefix of it. A failed write
// leaves that row incomplete and is not reported.
#pragma once

#include <QString>

bool RegisterViewerFileType(const QString& programPath, const QString& extension, const QString& description,
                            const QString& mimeType, int iconIndex, bool shellNew, bool openCommand);
// Every row, in order, for the program file; false when a row failed.
bool RegisterViewerFileTypes(const QString& programPath);
// The MIME type of one of the viewer's files by its extension (any case); the document's type
// for every other name.
QString ViewerFileMimeType(const QString& path);
