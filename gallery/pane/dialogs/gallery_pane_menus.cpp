// The gallery pane's menus.
#include "gallery/pane/dialogs/gallery_pane_menus.h"

#include <tinyxml.h>

#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "dialogs/translated_text.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"

namespace {

// Builds the pane's popup menus from tables and turns a chosen id back into the command it names.
// The context menu takes each entry's look from a state slot, while the options menu asks two
// functions per row, one for showing and one for greying. Record submenus are built first and
// handed in, and the menu that attaches one owns it from then on. A record's position in its
// vector is carried in its id, so the index got from a chosen id is good only for the same vector
// in the same order.
struct CGalleryOptionsEntry {
  UINT id;
  const char* text;
  bool (*shown)(const CGalleryOptionsMenuFacts&);
  bool (*greyed)(const CGalleryOptionsMenuFacts&);
};

bool Always(const CGalleryOptionsMenuFacts&) { return true; }
bool Never(const CGalleryOptionsMenuFacts&) { return false; }
bool PageBlank(const CGalleryOptionsMenuFacts& f) { return f.currentPageBlank; }
// Both conditions must hold: a file of two pages stays addable while a blank page is current,
// whereas with 0 or 1 pages the current page decides.
bool FileBlank(const CGalleryOptionsMenuFacts& f) { return f.pageCount < 2 && f.currentPageBlank; }
bool Administration(const CGalleryOptionsMenuFacts& f) {
  return IsGalleryAdministrationOffered(f.administrator, f.machineStoreWritable);
}
bool CreatorTools(const CGalleryOptionsMenuFacts& f) { return f.contentCreatorTools; }

// The plain entries in menu order; the two submenus follow them.
constexpr CGalleryOptionsEntry kOptionsMenu[] = {
    {kGalleryOptAddCurrentPage, "Add Current Page to My Content", Always, PageBlank},
    {kGalleryOptAddCurrentFile, "Add Current File to My Content", Always, FileBlank},
    {kGalleryOptAddOtherFiles, "Add Other Files to My Content...", Always, Never},
    {kGalleryOptConnectTeamContent, "Connect to Dava Vurevez...", Always, Never},
    {kGalleryOptAdministration, "Administration: Content Locations...", Administration, Never},
    {kGalleryOptAddRepository, "Add Repository...", CreatorTools, Never},
};

bool AppendText(HMENU menu, UINT flags, UINT_PTR item, const QString& text) {
  return AppendMenuW(menu, flags, item, reinterpret_cast<LPCWSTR>(text.utf16())) != FALSE;
}

// The record's title in the gallery language, read from its metadata file; "" when unreadable.
QString RecordTitle(const QString& metadataXml) {
  // The document owns the element tree, so it has to outlive the uses of root below.
  TiXmlDocument document;
  if (FAILED(LoadXmlFile(document, CFilePath(metadataXml)))) return {};
  TiXmlElement* root = GetXmlRootElement(&document);
  CGalleryMetadata* metadata = nullptr;
  if (!root || FAILED(CreateGalleryMetadataRecord(&metadata))) return {};
  QString title;
  // The text is copied into the QString here, before the record that holds it is released. A
  // failed read leaves the title empty and still reaches the release.
  if (SUCCEEDED(metadata->ReadLomRecord(root)) && metadata->title)
    title = QString::fromUtf16(metadata->title->GetText(GetGalleryLanguage()));
  ReleaseGalleryMetadataRecord(&metadata);
  return IsEmptyGalleryText(reinterpret_cast<const char16_t*>(title.utf16())) ? QString() : title;
}

// The record's own fields are tested first, so the disk is asked only about records that can still
// pass. With requireManifest the manifest must exist and be writable; without it the path may be
// empty.
bool RecordUsable(const CGalleryRepositoryMenuRecord& r, bool requireManifest, bool requireEnabled) {
  if ((requireEnabled && !r.enabled) || (requireManifest && r.imsManifestXml.isEmpty())) return false;
  if (r.metadataXml.isEmpty() || r.appPath.isEmpty()) return false;
  const CFilePath manifest(r.imsManifestXml);
  const bool manifestOk = !requireManifest || (FileExists(manifest) && IsFileWritable(manifest));
  return manifestOk && FileExists(CFilePath(r.metadataXml)) && FileExists(CFilePath(r.appPath));
}

}  // namespace

bool AppendGalleryMenuItem(HMENU menu, int32_t state, UINT id, const QString& text) {
  if (!menu || state == kGalleryStateHidden) return false;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
  info.wID = id;
  info.fState = 0;
  if (state == kGalleryStateGreyed || state == kGalleryStateDefaultGreyed) info.fState |= MFS_GRAYED | MFS_DISABLED;
  if (state == kGalleryStateDefault || state == kGalleryStateDefaultGreyed) info.fState |= MFS_DEFAULT;
  // dwTypeData is a non-const pointer, so the text gets a buffer of its own that lives until the
  // insert returns.
  std::u16string buffer = text.toStdU16String();
  info.dwTypeData = reinterpret_cast<LPWSTR>(buffer.data());
  info.cch = static_cast<UINT>(buffer.size());
  // The item count, used as a position, puts the entry after the last one.
  return InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info) != FALSE;
}

HMENU BuildGalleryContextMenu(const CGalleryCommandSlots& states, HMENU repositoryMenu) {
  HMENU menu = CreatePopupMenu();
  int group = kGalleryContextMenu[0].group;
  bool groupAdded = false;
  for (const CGalleryContextMenuEntry& e : kGalleryContextMenu) {
    if (e.group != group) {
      // The submenu is added on leaving its group, ahead of that group's separator, so the table
      // needs a later group for this branch to run. groupAdded stays as it was: with all of group
      // 4 hidden, no separator follows "More...".
      if (group == kGalleryRepositoryMenuGroup && repositoryMenu)
        AppendText(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(repositoryMenu), TranslatedText("More..."));
      if (groupAdded) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      group = e.group;
      groupAdded = false;
    }
    QString text = TranslatedText(e.text);
    if (e.id == kGalleryCmdRefresh) text += u'\t' + TranslatedText("F5");
    groupAdded |= AppendGalleryMenuItem(menu, states[static_cast<size_t>(e.slot)], e.id, text);
  }
  return menu;
}

HMENU BuildRepositoryCommandMenu(const std::vector<CGalleryRepositoryMenuRecord>& records, const CGalleryIdRange& range,
                                 bool requireManifest, bool requireEnabled) {
  HMENU menu = CreatePopupMenu();
  bool any = false;
  // A skipped record still uses up its number: in the range from 50100, record 2 gets 50102 even
  // when record 1 is unusable. Records at index range.count and beyond get no entry, which keeps
  // the ids inside the range.
  for (size_t i = 0; i < records.size() && i < range.count; ++i) {
    if (!RecordUsable(records[i], requireManifest, requireEnabled)) continue;
    const QString title = RecordTitle(records[i].metadataXml);
    if (title.isEmpty()) continue;
    any |= AppendText(menu, MF_STRING, range.first + static_cast<UINT>(i), title);
  }
  if (any) return menu;
  // An empty menu was never attached to an owner, so it is destroyed here, and null tells the
  // caller there is no submenu.
  DestroyMenu(menu);
  return nullptr;
}

bool IsGalleryAdministrationOffered(bool administrator, bool machineStoreWritable) {
  return administrator && machineStoreWritable;
}

HMENU BuildGalleryOptionsMenu(const CGalleryOptionsMenuFacts& facts) {
  HMENU menu = CreatePopupMenu();
  for (const CGalleryOptionsEntry& e : kOptionsMenu) {
    if (!e.shown(facts)) continue;
    AppendText(menu, MF_STRING, e.id, TranslatedText(e.text));
    if (e.greyed(facts)) EnableMenuItem(menu, e.id, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  }
  // Ownership came with the facts: an attached submenu is destroyed along with the menu, so one
  // that is left out has to be destroyed here.
  if (facts.contentCreatorTools && facts.toolsMenu)
    AppendText(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(facts.toolsMenu), TranslatedText("More..."));
  else if (facts.toolsMenu)
    DestroyMenu(facts.toolsMenu);
  const QString updates = TranslatedText("Check for Updates...");
  if (facts.updatesMenu) {
    AppendText(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(facts.updatesMenu), updates);
  } else {
    AppendText(menu, MF_STRING, kGalleryUpdateCommands.first, updates);
    EnableMenuItem(menu, kGalleryUpdateCommands.first, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  }
  return menu;
}

CGalleryChosenCommand ClassifyGalleryCommand(UINT id) {
  // The ranges do not overlap, so the order of these tests does not affect the result. For
  // example, 50203 gives kUpdate with index 3, while 0 lies in no range and gives kNone with index
  // -1.
  if (id >= kGalleryContextFirst && id <= kGalleryContextLast) return {EGalleryCommandKind::kContext, id, -1};
  if (id >= kGalleryOptionsFirst && id <= kGalleryOptionsLast) return {EGalleryCommandKind::kOptions, id, -1};
  if (kGalleryRepositoryCommands.Contains(id))
    return {EGalleryCommandKind::kRepository, id, kGalleryRepositoryCommands.IndexOf(id)};
  if (kGalleryUpdateCommands.Contains(id))
    return {EGalleryCommandKind::kUpdate, id, kGalleryUpdateCommands.IndexOf(id)};
  if (kGalleryToolsCommands.Contains(id)) return {EGalleryCommandKind::kTools, id, kGalleryToolsCommands.IndexOf(id)};
  return {};
}
