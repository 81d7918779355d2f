// The files of the print-capture printer: its "bi_group.ini", the group file of each job (an INI
// file listing the job's page images) and the page images, all in the capture folder.
//
// Every name read from these files is outside data. A name is used only when it lies inside the
// capture folder: relative names are taken inside it, no component may be "..", and the file's
// canonical path (links resolved) must be inside the folder's canonical path. Names that fail
// are dropped, so nothing outside the folder is ever read or deleted through them.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace platform::capture {

constexpr const char16_t* kGroupIniName = u"bi_group.ini";
// A job lists at most this many pages.
constexpr int kMaxCapturedPages = 10'000;

// The canonical path of an existing file named inside the folder; nothing otherwise.
std::optional<QString> ConfinedFile(const QString& folder, const QString& name);

// The job's group file as the driver's message protocol names it: "Group File" of the section
// named by the capture printer in bi_group.ini.
std::optional<QString> DriverGroupFile(const QString& folder, const QString& printerName);
// The same for the colour protocol: "Groupfile name" of the section that "Name and Port" of
// "Current setting" names.
std::optional<QString> ColorGroupFile(const QString& folder);

// The page images of a group file ("FileName" of the sections "Page 1", "Page 2" …, up to the
// first missing entry); pages whose file is not inside the folder are left out.
std::vector<QString> CapturedPages(const QString& folder, const QString& groupFile);

// Deletes a file of the capture folder; false (and nothing deleted) for any other file.
bool DeleteCaptureFile(const QString& folder, const QString& path);

}  // namespace platform::capture
