// The rules of the pane's commands that need no window: whether a drop onto a node copies, the
// file name a page gets when it is added to My Content, and the usage events the commands log
// (their names and letter strings, "s" a text and "i" an integer).
#pragma once

#include <QString>
#include <iterator>

#include "platform/win/types.h"

struct CGalleryObject;

// DROPEFFECT_COPY when the node exists, is not the node the drag comes from, takes dropped
// content (operation bit 0x0004) and the offered effects include copying; else DROPEFFECT_NONE.
DWORD GalleryDropEffect(const CGalleryObject* node, const CGalleryObject* dragSource, DWORD offered);

// The title of the temporary item file of a page: its name, or "page" when it has none, without
// the characters file names may not hold.
QString GalleryPageItemTitle(const QString& pageName);

struct CGalleryCommandUsage {
  const char* name;
  const char* letters;
};
inline constexpr CGalleryCommandUsage kGalleryCommandUsage[] = {
    {"Shortcut", "siiis"},
    {"OpenFold", "s"},
    {"OpenCont", "s"},
    {"NewFolder", "s"},
    {"AddMyContDot", "s"},
    {"Properties", "sis"},
    {"Copy", "sis"},
    {"Del", "sis"},
    {"AddObjMyC", "sis"},
    {"Export", "sis"},
    {"Insert", "sis"},
    {"Paste", "ss"},
    {"TeamContent", "s"},
    {"ToolsAddPage", "s"},
    {"ToolsAddPagora", "s"},
    {"ToolsAddFile", "s"},
    {"ToolsAdmin", "s"},
    {"ToolsAddRep", "s"},
    {"ConnectToTeamContent", "s"},
    {"ToolsChkUpd", "s"},
};
namespace gallery_usage_checks {
// Every event begins with its name ("s") and holds only texts and integers.
constexpr bool LettersWellFormed() {
  for (const CGalleryCommandUsage& u : kGalleryCommandUsage) {
    if (u.letters[0] != 's') return false;
    for (const char* c = u.letters; *c; ++c)
      if (*c != 's' && *c != 'i') return false;
  }
  return true;
}
}  // namespace gallery_usage_checks
static_assert(std::size(kGalleryCommandUsage) == 20);
static_assert(gallery_usage_checks::LettersWellFormed());
// The letters of a named event; null for a name the table lacks.
const char* GalleryCommandUsageLetters(const char* name);
