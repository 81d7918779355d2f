// The administrator's content-locations dialog: its settings written however it closes, the two
// folder refusals, registering and removing Dava Vurevez collections, and its refusal to run for
// a user who may not write the machine store.
#include "core/settings/settings_store.h"
#include "gallery/pane/dialogs/gallery_administration_content_locations_dlg.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery_dialogs_fixture.h"
#include "support/environment.h"

namespace {

using gallery_dialogs_test::GalleryDialogsTest;
using Dlg = CGalleryAdministrationContentLocationsDlg;

// Runs the real dialog with its services replaced by recorders. A test queues the steps for the
// open dialog in m_script before DoModal, which runs them, and then compares what was recorded.
class GalleryAdministrationDialogTest : public GalleryDialogsTest {
 protected:
  void SetUp() override {
    GalleryDialogsTest::SetUp();
    // The front folder is returned without being taken out, so a test sets m_folders again before
    // a press that needs another one. An empty list gives an empty string.
    m_services.selectFolder = [this](HWND, const QString& title) {
      m_titles.push_back(title);
      return m_folders.empty() ? QString() : m_folders.front();
    };
    // Turns the call into one string, such as the folder followed by " create" or " add", with "
    // node" and " shared" only when they apply. An unexpected argument therefore makes the
    // comparison fail. S_OK lets the dialog go on as after a successful export.
    m_services.exportCollection = [this](const QString& folder, bool create, CGalleryObject* node, bool shared) {
      m_exported.push_back(folder + (create ? u" create"_qs : u" add"_qs) + (node ? u" node"_qs : QString()) +
                           (shared ? u" shared"_qs : QString()));
      return S_OK;
    };
    m_services.forgetTeamContentRecord = [this](const QString& path) { m_forgotten.push_back(path); };
    m_services.restartSearch = [this] { ++m_restarts; };
  }
  // A value that does not exist comes back as "unset", which tells a setting that was not written
  // from one written empty.
  static QString Setting(int scope, const char16_t* name) {
    return GetSettingString(scope, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(name), u"unset"_qs);
  }
  // Presses a button as a person does: focus, then Enter.
  static void Press(HWND dialog, int id) {
    SetFocus(GetDlgItem(dialog, id));
    // The key goes to whatever holds the focus after SetFocus, so the dialog handles Enter by
    // itself.
    Key(GetFocus(), Qt::Key_Return);
  }
  // A collection folder of the test, with a manifest when asked.
  QString CollectionFolder(bool withManifest) {
    const std::string dir = testing_support::MakeTempFolder("team");
    // The manifest file is the only difference between a folder with Gallery content and one
    // without.
    if (withManifest) testing_support::WriteFile(dir + "/imsmanifest.xml", "<manifest identifier=\"team\"/>");
    return QString::fromStdString(dir);
  }

  CGalleryDialogServices m_services;
  std::vector<QString> m_folders, m_titles, m_exported, m_forgotten;
  int m_restarts = 0;
  platform::ui::CUiScript m_script;
};

TEST_F(GalleryAdministrationDialogTest, ClosingWritesBothSettingsEvenUnchanged) {
  SetSettingString(0, QString::fromUtf16(kGallerySettingsKey), u"OnlineResources"_qs, u"https://example.org/feed"_qs);
  Dlg dialog(&m_owner, m_services);
  m_script.Dialog([](HWND d) {
    // The field is filled from the stored address, which has 24 characters.
    EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(d, Dlg::kOnlineResourcesId)), 24);
    Key(GetDlgItem(d, Dlg::kOnlineResourcesId), Qt::Key_Escape);
    // The script returns the opposite of what the key should cause. DoModal giving IDCANCEL here,
    // and IDOK in the second run, shows that the key press closed the dialog and not the script's
    // result.
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(Setting(0, u"OnlineResources"), u"https://example.org/feed"_qs);
  // Nobody chose a default manifest, yet closing writes one: the manifest file in the My Content
  // folder.
  EXPECT_EQ(Setting(1, kDefaultManifestValue),
            GetMyContentManifest()->GetFolder().Combine(QString::fromUtf16(kGalleryManifestFileName)).ToString());

  // A changed address is what is written; Enter on Close closes too.
  Dlg again(&m_owner, m_services);
  m_script.Dialog([](HWND d) {
    SetDlgItemTextW(d, Dlg::kOnlineResourcesId, u"https://example.org/other");
    Press(d, IDOK);
    return static_cast<INT_PTR>(IDCANCEL);
  });
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(Setting(0, u"OnlineResources"), u"https://example.org/other"_qs);
}

TEST_F(GalleryAdministrationDialogTest, FoldersAreRefusedOrRegistered) {
  const QString full = CollectionFolder(true), empty = CollectionFolder(false);
  Dlg dialog(&m_owner, m_services);
  // Each button is tried once with the wrong folder and once with the right one. Creating needs a
  // folder without content, adding needs one that has it.
  m_script.Dialog([&](HWND d) {
    m_folders = {full};
    Press(d, Dlg::kCreateNewId);  // refused: content is there already
    m_folders = {empty};
    Press(d, Dlg::kAddExistingId);  // refused: nothing there
    Press(d, Dlg::kCreateNewId);
    m_folders = {full};
    Press(d, Dlg::kAddExistingId);
    return static_cast<INT_PTR>(IDOK);
  });
  // DoModal blocks until the dialog closes, so the answers to the two refusals have to be queued
  // beforehand.
  m_script.MessageBox(IDOK).MessageBox(IDOK);
  dialog.DoModal();
  // Four titles for four presses: the folder is asked for before it can be refused.
  EXPECT_EQ(m_titles, std::vector<QString>(4, u"Browse..."_qs));
  ASSERT_GE(m_script.Requests().size(), 3u);
  // Request 0 is the dialog itself, so the message boxes start at index 1.
  EXPECT_EQ(m_script.Requests()[1].text, u"There is already Gallery content in "_qs + full + u"."_qs);
  EXPECT_EQ(m_script.Requests()[1].caption, u"Administration: Content Locations..."_qs);
  EXPECT_EQ(m_script.Requests()[2].text, u"There is no Gallery content in "_qs + empty + u"."_qs);
  EXPECT_EQ(m_exported, (std::vector<QString>{empty + u" create"_qs, full + u" add"_qs}));
}

TEST_F(GalleryAdministrationDialogTest, RemoveTakesCollectionsOutAndTellsTheObservers) {
  const QString folder = CollectionFolder(true);
  CGalleryManifest* manifest = OpenGalleryManifestFile(CFilePath(folder + u"/imsmanifest.xml"_qs), false);
  ASSERT_NE(manifest, nullptr);
  {
    // The lock covers only the insertion and is released at the end of the block, before the
    // dialog opens.
    const CGalleryLockHolder lock;
    ASSERT_EQ(GetInstalledManifestList()->InsertAt(-1, manifest), S_OK);
  }
  Dlg dialog(&m_owner, m_services);
  m_script.Dialog([&](HWND d) {
    EXPECT_EQ(dialog.Rows().size(), 1u);
    // Remove is enabled only once a row is selected.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, Dlg::kRemoveId)));
    dialog.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, Dlg::kRemoveId)));
    Press(d, Dlg::kRemoveId);
    EXPECT_TRUE(dialog.Rows().empty());
    return static_cast<INT_PTR>(IDOK);
  });
  dialog.DoModal();
  EXPECT_EQ(GetInstalledManifestList()->GetCount(), 0u);
  // One removal leads to one event, one forgotten record under the normalized manifest path and
  // one restart of the search.
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventNodesRemoved});
  EXPECT_EQ(m_forgotten, std::vector<QString>{NormalizeGalleryFilePath(CFilePath(folder + u"/imsmanifest.xml"_qs))});
  EXPECT_EQ(m_restarts, 1);
}

TEST_F(GalleryAdministrationDialogTest, ItDoesNotRunForAUserWhoCannotWriteTheMachineStore) {
  // Set before the dialog is built, since the dialog receives the services in its constructor.
  m_services.machineStoreWritable = [] { return false; };
  Dlg dialog(&m_owner, m_services);
  EXPECT_FALSE(Dlg::IsAvailable(m_services));
  // The refusal is silent: -1 comes back with no dialog or message box requested, and the default
  // manifest that closing would write stays unset.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_TRUE(m_script.Requests().empty());
  EXPECT_EQ(Setting(1, kDefaultManifestValue), u"unset"_qs);
}

}  // namespace
