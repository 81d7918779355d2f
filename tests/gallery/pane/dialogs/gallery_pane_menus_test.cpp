// The pane's menus as a person sees them: entries and their looks from the command states, the
// separators, the record submenus and their ids, the options menu's conditions, and the sorting
// of chosen ids into separate ranges.
#include "gallery/pane/dialogs/gallery_pane_menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/zip_package.h"
#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "platform/win/registry.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

// One menu entry as read back from the menu. The defaulted comparison covers every field, so an
// expected entry that names only id and text also demands that it is no separator, not greyed, not
// the default and without a submenu.
struct CEntry {
  UINT id = 0;
  QString text;
  bool separator = false;
  bool greyed = false;
  bool isDefault = false;
  HMENU popup = nullptr;
  bool operator==(const CEntry&) const = default;
};

std::vector<CEntry> Entries(HMENU menu) {
  std::vector<CEntry> entries;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char16_t buffer[256] = {};
    MENUITEMINFOW info{};
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_FTYPE | MIIM_SUBMENU;
    info.dwTypeData = reinterpret_cast<LPWSTR>(buffer);
    // One less than the buffer's 256 characters; with the buffer zeroed beforehand, the text is
    // terminated even at full length.
    info.cch = 255;
    // TRUE makes the number a position. Reading by id would not do, since separators have no id of
    // their own to ask for.
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    CEntry e;
    e.id = info.wID;
    e.text = QString::fromUtf16(buffer);
    e.separator = (info.fType & MFT_SEPARATOR) != 0;
    e.greyed = (info.fState & MFS_GRAYED) != 0;
    e.isDefault = (info.fState & MFS_DEFAULT) != 0;
    e.popup = info.hSubMenu;
    entries.push_back(e);
  }
  return entries;
}

std::vector<QString> Texts(HMENU menu) {
  std::vector<QString> texts;
  // A separator becomes "-", so a single list of strings checks the entries, their order and the
  // grouping together.
  for (const CEntry& e : Entries(menu)) texts.push_back(e.separator ? u"-"_qs : e.text);
  return texts;
}

CGalleryCommandSlots AllHidden() {
  CGalleryCommandSlots states;
  // Tests start from here and switch on only the slots they name, so any other entry that turns up
  // in the menu is a failure.
  states.fill(kGalleryStateHidden);
  return states;
}

class GalleryPaneMenusTest : public testing_support::UiTest {
 protected:
  void TearDown() override {
    // DestroyMenu takes the submenus along with their parent. Therefore only outermost menus go
    // through Keep; a popup that was handed to a builder and attached must not be kept as well, or
    // it would be destroyed twice.
    for (HMENU m : m_menus) DestroyMenu(m);
    UiTest::TearDown();
  }
  HMENU Keep(HMENU menu) {
    m_menus.push_back(menu);
    return menu;
  }
  // A record whose files exist, titled in its metadata file.
  CGalleryRepositoryMenuRecord Record(const QString& title, bool enabled = true) {
    // A folder for each record, because the file names inside are the same for all of them. A test
    // can then make one record unusable by changing a path without touching the others.
    const std::string dir = testing_support::MakeTempFolder("record");
    CGalleryRepositoryMenuRecord r;
    // The title goes into the XML as it is, unescaped, so callers must pass plain text without
    // markup characters. An empty one leaves an empty string element, which serves as the untitled
    // record.
    r.metadataXml = QString::fromStdString(testing_support::WriteFile(
        dir + "/metadata.xml", "<lom:lom><lom:general><lom:title><lom:string language=\"en\">" + title.toStdString() +
                                   "</lom:string></lom:title></lom:general></lom:lom>"));
    r.appPath = QString::fromStdString(testing_support::WriteFile(dir + "/tool", "#!/bin/sh\n"));
    r.imsManifestXml = QString::fromStdString(testing_support::WriteFile(dir + "/imsmanifest.xml", "<manifest/>"));
    r.enabled = enabled;
    return r;
  }
  std::vector<HMENU> m_menus;
};

TEST_F(GalleryPaneMenusTest, EntriesTakeTheirLookFromTheirStates) {
  CGalleryCommandSlots states = AllHidden();
  states[kGallerySlotInsert] = kGalleryStateDefault;
  states[kGallerySlotOpen] = kGalleryStateGreyed;
  states[kGallerySlotCopy] = kGalleryStatePlain;
  states[kGallerySlotDelete] = kGalleryStateDefaultGreyed;
  states[kGallerySlotProperties] = kGalleryStatePlain;
  HMENU menu = Keep(BuildGalleryContextMenu(states, nullptr));
  const std::vector<CEntry> entries = Entries(menu);
  // Five visible commands and two separators: one between Open and Copy, one between Delete and
  // Properties.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0], (CEntry{kGalleryCmdInsert, u"Insert in Pagora"_qs, false, false, true}));
  EXPECT_EQ(entries[1], (CEntry{kGalleryCmdOpen, u"Open"_qs, false, true, false}));
  EXPECT_TRUE(entries[2].separator);
  EXPECT_EQ(entries[3], (CEntry{kGalleryCmdCopy, u"Copy"_qs}));
  EXPECT_EQ(entries[4], (CEntry{kGalleryCmdDelete, u"Delete"_qs, false, true, true}));
  // Groups 3 and 4 added nothing: no separators of theirs, and none after Properties.
  EXPECT_TRUE(entries[5].separator);
  EXPECT_EQ(entries[6], (CEntry{kGalleryCmdProperties, u"Properties..."_qs}));
}

TEST_F(GalleryPaneMenusTest, EveryShownEntryInTableOrderWithRefreshKey) {
  CGalleryCommandSlots states;
  states.fill(kGalleryStatePlain);
  HMENU more = CreatePopupMenu();
  // The popup needs at least one entry to stand for a real submenu; its id is the first of the
  // repository range.
  AppendMenuW(more, MF_STRING, kGalleryRepositoryCommands.first, u"Tool");
  HMENU menu = Keep(BuildGalleryContextMenu(states, more));
  EXPECT_EQ(Texts(menu), (std::vector<QString>{u"Insert in Pagora"_qs,
                                               u"New Folder"_qs,
                                               u"Open"_qs,
                                               u"Open Containing Folder"_qs,
                                               u"New Repository"_qs,
                                               u"New Manifest"_qs,
                                               u"-"_qs,
                                               u"Cut"_qs,
                                               u"Copy"_qs,
                                               u"Paste"_qs,
                                               u"Delete"_qs,
                                               u"Disconnect"_qs,
                                               u"Refresh\tF5"_qs,
                                               u"Remove"_qs,
                                               u"-"_qs,
                                               u"Rename"_qs,
                                               u"-"_qs,
                                               u"Add to My Content..."_qs,
                                               u"Add to My Content"_qs,
                                               u"Export as Collection File..."_qs,
                                               u"More..."_qs,
                                               u"-"_qs,
                                               u"Properties..."_qs}));
  // Position 20 counts from zero and includes the separators at 6, 14 and 16. The popup there is
  // the very handle passed in, not a copy.
  EXPECT_EQ(Entries(menu)[20].popup, more);

  // "More..." alone does not earn group 4 a separator.
  CGalleryCommandSlots few = AllHidden();
  few[kGallerySlotRename] = kGalleryStatePlain;
  few[kGallerySlotProperties] = kGalleryStatePlain;
  HMENU more2 = CreatePopupMenu();
  AppendMenuW(more2, MF_STRING, kGalleryRepositoryCommands.first, u"Tool");
  // The one separator is the one that follows Rename. "More..." and Properties come after it with
  // nothing between them.
  EXPECT_EQ(Texts(Keep(BuildGalleryContextMenu(few, more2))),
            (std::vector<QString>{u"Rename"_qs, u"-"_qs, u"More..."_qs, u"Properties..."_qs}));
}

TEST_F(GalleryPaneMenusTest, RecordMenusSkipUnusableRecordsButCountThem) {
  std::vector<CGalleryRepositoryMenuRecord> records{Record(u"First"_qs), Record(u"Off"_qs, false), Record(u"Third"_qs)};
  records.push_back(Record(u"No program"_qs));
  // The path now points to no file, which makes the record unusable although it is enabled and
  // titled.
  records.back().appPath += u".missing"_qs;
  records.push_back(Record(QString()));  // no title in the gallery language
  // The last two arguments are requireManifest and requireEnabled. Of the five records, the second
  // falls out as disabled, the fourth for its program and the fifth for its title.
  HMENU menu = Keep(BuildRepositoryCommandMenu(records, kGalleryRepositoryCommands, false, true));
  ASSERT_NE(menu, nullptr);
  const std::vector<CEntry> entries = Entries(menu);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (CEntry{kGalleryRepositoryCommands.first, u"First"_qs}));
  // The skipped second record still uses up first + 1, so the third keeps first + 2. The distance
  // from the start of the range is thus always the index into the records, which
  // ClassifyGalleryCommand relies on to name the chosen one.
  EXPECT_EQ(entries[1], (CEntry{kGalleryRepositoryCommands.first + 2, u"Third"_qs}));

  // Without requireEnabled the disabled one counts; with requireManifest a missing one does not.
  records[0].imsManifestXml += u".missing"_qs;
  // First is dropped for its manifest and Off comes in, now that being enabled is not asked for.
  // The records without a program or a title stay out under either setting.
  HMENU all = Keep(BuildRepositoryCommandMenu(records, kGalleryUpdateCommands, true, false));
  EXPECT_EQ(Texts(all), (std::vector<QString>{u"Off"_qs, u"Third"_qs}));
  EXPECT_EQ(Entries(all)[0].id, kGalleryUpdateCommands.first + 1);

  // No records give null and not an empty menu.
  EXPECT_EQ(BuildRepositoryCommandMenu({}, kGalleryToolsCommands, false, true), nullptr);
}

// The second record's entry is not Refresh, an update entry past the ninth is not a tools entry.
TEST_F(GalleryPaneMenusTest, ChosenIdsNameOneCommandEach) {
  // The index counts from the start of the id's own range and is -1 for the kinds that have no
  // records behind them. For example, first + 12 of the update range is update record 12.
  struct Case {
    UINT id;
    EGalleryCommandKind kind;
    int index;
  } cases[] = {
      {kGalleryCmdRefresh, EGalleryCommandKind::kContext, -1},
      {kGalleryRepositoryCommands.first + 1, EGalleryCommandKind::kRepository, 1},
      {kGalleryUpdateCommands.first + 9, EGalleryCommandKind::kUpdate, 9},
      {kGalleryUpdateCommands.first + 12, EGalleryCommandKind::kUpdate, 12},
      {kGalleryToolsCommands.first, EGalleryCommandKind::kTools, 0},
      {kGalleryOptAdministration, EGalleryCommandKind::kOptions, -1},
      {0, EGalleryCommandKind::kNone, -1},
      {50016, EGalleryCommandKind::kContext, -1},  // inside the fixed run, though no entry has it
  };
  for (const Case& c : cases) {
    const CGalleryChosenCommand chosen = ClassifyGalleryCommand(c.id);
    EXPECT_EQ(chosen.kind, c.kind) << c.id;
    EXPECT_EQ(chosen.index, c.index) << c.id;
  }
}

TEST_F(GalleryPaneMenusTest, OptionsMenuFollowsTheDocumentAndTheSwitches) {
  CGalleryOptionsMenuFacts facts;
  facts.currentPageBlank = true;
  facts.pageCount = 1;
  HMENU plain = Keep(BuildGalleryOptionsMenu(facts));
  const std::vector<CEntry> entries = Entries(plain);
  EXPECT_EQ(Texts(plain),
            (std::vector<QString>{u"Add Current Page to My Content"_qs, u"Add Current File to My Content"_qs,
                                  u"Add Other Files to My Content..."_qs, u"Connect to Dava Vurevez..."_qs,
                                  u"Check for Updates..."_qs}));
  EXPECT_TRUE(entries[0].greyed);
  // The only page is blank, so the file as a whole counts as blank and cannot be added either.
  EXPECT_TRUE(entries[1].greyed);
  EXPECT_FALSE(entries[2].greyed);
  // No update records: one greyed entry of the updates' range.
  EXPECT_EQ(entries[4].id, kGalleryUpdateCommands.first);
  EXPECT_TRUE(entries[4].greyed);

  // The facts carry over from one menu to the next in this test; each step changes only what is
  // assigned here, and currentPageBlank stays true throughout.
  facts.pageCount = 2;
  facts.administrator = true;  // "/admin" alone offers nothing
  facts.contentCreatorTools = true;
  facts.toolsMenu = CreatePopupMenu();
  AppendMenuW(facts.toolsMenu, MF_STRING, kGalleryToolsCommands.first, u"Tool");
  HMENU admin = Keep(BuildGalleryOptionsMenu(facts));
  EXPECT_FALSE(Entries(admin)[1].greyed);  // two pages: the file is not blank
  EXPECT_EQ(Texts(admin),
            (std::vector<QString>{u"Add Current Page to My Content"_qs, u"Add Current File to My Content"_qs,
                                  u"Add Other Files to My Content..."_qs, u"Connect to Dava Vurevez..."_qs,
                                  u"Add Repository..."_qs, u"More..."_qs, u"Check for Updates..."_qs}));

  // The administrator flag is still set from above, so this supplies the second condition and the
  // Administration entry appears at position 4, right after the connect entry.
  facts.machineStoreWritable = true;
  // The tools popup already hangs in the previous menu. Passing it on would give it two parents,
  // and TearDown would destroy it twice.
  facts.toolsMenu = nullptr;
  facts.updatesMenu = CreatePopupMenu();
  AppendMenuW(facts.updatesMenu, MF_STRING, kGalleryUpdateCommands.first, u"Update");
  HMENU both = Keep(BuildGalleryOptionsMenu(facts));
  const std::vector<QString> texts = Texts(both);
  EXPECT_EQ(texts[4], u"Administration: Content Locations..."_qs);
  // With a popup supplied, the updates entry opens it in place of the single greyed command seen
  // in the first menu.
  EXPECT_EQ(Entries(both).back().popup, facts.updatesMenu);
}

// The machine store's folder decides, as the store itself judges writes.
TEST_F(GalleryPaneMenusTest, MachineStoreWritableFollowsItsFolder) {
  const std::string machine = testing_support::TestRoot() + "/registry/machine";
  EXPECT_TRUE(CanWriteMachineGalleryStore());
  // Mode 0555 takes the write permission from the folder but leaves it readable.
  ASSERT_EQ(::chmod(machine.c_str(), 0555), 0);
  // The loaded registry is dropped after each change of mode, so the next question is answered
  // from the folder as it is now and not from what was loaded earlier.
  platform::ForgetLoadedRegistry();
  EXPECT_FALSE(CanWriteMachineGalleryStore());
  // The administrator argument is true, so the refusal comes from the store alone.
  EXPECT_FALSE(IsGalleryAdministrationOffered(true, CanWriteMachineGalleryStore()));
  // Gives the owner write permission back, both for the check below and for whatever uses this
  // folder after the test.
  ASSERT_EQ(::chmod(machine.c_str(), 0700), 0);
  platform::ForgetLoadedRegistry();
  EXPECT_TRUE(CanWriteMachineGalleryStore());
}

}  // namespace
