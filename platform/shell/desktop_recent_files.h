// The desktop's list of recently used files (the freedesktop bookmark file
// $XDG_DATA_HOME/recently-used.xbel, else ~/.local/share/recently-used.xbel), which file choosers
// and file managers show: a file the program opened or saved is added to it, or moved up when it
// is there already.
//
// Rules: the list belongs to every program of the user, so it is never damaged: a file that does
// not read as such a list (or is larger than kMaxRecentListBytes) is left exactly as it is and
// nothing is added; every other program's entry, and every part of an entry this program does not
// know, is copied as it stands. The new list is written to a temporary file in the same folder and
// renamed over the old one. Only local files with absolute paths are added. UI thread only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

constexpr qsizetype kMaxRecentListBytes = 16 * 1024 * 1024;

// One use of a file by a program, as the list records it.
struct CRecentFileUse {
  QString path;      // absolute
  QString mimeType;  // e.g. "application/x-kavratech-pagora"
  QString appName;   // the program's name in the list ("Pagora")
  QString appExec;   // its command for a file ("'/usr/bin/Pagora' %u")
  QDateTime when;    // the time of the use (UTC)
};

// The list with the use added: the file's bookmark (found by its file address) gets the new
// modified and visited times and this program's count one higher, or is made. Nothing when the
// text is not a readable list (an empty text is an empty list).
std::optional<QByteArray> AddRecentFileUse(const QByteArray& list, const CRecentFileUse& use);

// The path of the user's list; empty without an absolute home.
QString DesktopRecentFilesPath();

// Adds the use to the user's list; false when nothing was written.
bool AddToDesktopRecentFiles(const CRecentFileUse& use);
