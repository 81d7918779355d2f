// Whether the desktop names a program for a MIME type (a scheme such as
// "x-scheme-handler/mailto" included), read from the desktop's own association files the way its
// helper programs read them: the default, added and cached associations of every mimeapps.list,
// defaults.list and mimeinfo.cache in the configuration and data folders (XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS, and the desktop-specific lists named after
// XDG_CURRENT_DESKTOP), then the MimeType lines of the installed desktop entries. A program
// counts only when its desktop entry exists and is not hidden; an association removed in the
// list that names it does not count.
//
// It reads files only, so it answers in a few milliseconds where starting the desktop's query
// script takes a good part of a second: the program asks it while it builds its menus at start.
#pragma once

#include <QString>

namespace platform {

bool DesktopHasHandlerFor(const QString& mimeType);

}  // namespace platform
