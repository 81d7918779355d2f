// Link texts, Internet shortcuts, link files and "file:" URLs.
//
// An Internet shortcut (".url") is an INI-form text file, section "InternetShortcut", value "URL",
// as it is everywhere. A link file (".lnk") names its target in the same form: section
// "ShellLink", value "Target" (quoted, so blanks at its ends survive).
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/com/hresult.h"

// Scheme codes of link texts.
enum UrlScheme : int {
  kUrlSchemeHttp = 0,
  kUrlSchemeFile = 1,
  kUrlSchemeMailto = 2,
  kUrlSchemeFtp = 3,
  kUrlSchemeGopher = 4,
  kUrlSchemeNntp = 5,
  kUrlSchemeTelnet = 6,
  kUrlSchemeNews = 7,
  kUrlSchemeWais = 8,
  kUrlSchemeNone = 9,
  kUrlSchemeHttps = 10,
  kUrlSchemeProspero = 11,
};

// The scheme whose prefix stands at the very beginning of the text (compared without case);
// kUrlSchemeNone when there is none.
int GetUrlScheme(const QString& text);
// The prefix written for a scheme ("mailto://" for mail, "http://" for none and unknown codes).
QString GetUrlSchemePrefix(int scheme);
// A known scheme and more than its bare prefix.
bool HasUrlSchemeAndTarget(const QString& text);
// Trims the text, turns "\" into "/" and puts "http://" in front of a scheme-less web address (a
// text with a "/", "www." or "WWW." and no "://"); answers whether the text is a usable link.
bool NormalizeUrl(QString& text);

// An NT system of major version 4 or later, as the system reports itself (a current one unless a
// test puts other facts in place); it chooses the wide form of the link interfaces.
bool IsWindowsNT();

// Writes an Internet shortcut for the URL (normalized, with "http://" when it names no scheme).
// E_INVALIDARG for an empty path or URL or a folder; S_OK without writing when the file exists.
HRESULT CreateInternetShortcut(const QString& url, const CFilePath& path);
// Writes a link file naming the target.
HRESULT CreateShellLink(const CFilePath& linkPath, const CFilePath& target);
// The target of a link file; empty for an empty, missing or unreadable file.
CFilePath ResolveShellLink(const CFilePath& linkPath);
// The URL of an Internet shortcut; empty for an empty, missing or unreadable file.
QString ResolveInternetShortcut(const CFilePath& path);
