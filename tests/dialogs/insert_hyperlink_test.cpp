/*
 * Drives the insert-hyperlink dialog and its web, attachment and file panels through a UI script.
 * A fake model supplies three attachments, one of each kind from 0 to 2, and another fake keeps
 * the remembered folders. Run queues the callback that works the dialog, then the answers for
 * expected message boxes, and calls DoModal. Callbacks read the panels while the dialog is open;
 * the chosen link, display name and launch area are read from the dialog object after it closes.
 * Where a test checks Unanswered and Unused, both must be zero: no unexpected box appeared and no
 * queued answer was left over.
 */
#include "dialogs/insert_hyperlink.h"

#include <gtest/gtest.h>

#include <map>

#include "core/lang/lang_test_support.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "platform/ui/artwork.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;

// An attachment with fixed answers. The kind decides what the list shows as size: 0 gives
// kilobytes, 1 "shortcut" and 2 "URL".
class CFakeAttachment : public IPublicAttachmentInfo {
 public:
  CFakeAttachment(int kind, QString name, QString target, LONG size)
      : m_kind(kind), m_name(std::move(name)), m_target(std::move(target)), m_size(size) {}
  int GetKind() override { return m_kind; }
  void GetName(QString* name) override { *name = m_name; }
  void GetTarget(QString* target) override { *target = m_target; }
  LONG GetSize() override { return m_size; }
  HICON GetIcon() override { return nullptr; }
  void GetFilePath(CFilePath* path) override { *path = CFilePath(u"/work/attachments/"_qs + m_target); }
  HRESULT WriteLegacyXml(IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  void OpenStream(CComPtr<IStream>* stream) override { *stream = nullptr; }

 private:
  int m_kind;
  QString m_name, m_target;
  LONG m_size;
};

// Keys and infos are held apart on purpose: the vector sets the row order, and a key may be listed
// without an info to play a missing attachment.
class CFakeAttachments : public IAttachmentsModel {
 public:
  std::vector<QString> keys;
  std::map<QString, CFakeAttachment> infos;
  void GetNames(std::vector<QString>* names) override { *names = keys; }
  HRESULT GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) override {
    // Hands out a pointer into the map, which keeps ownership; map elements stay at their address
    // when others are inserted. An unknown key gives null and E_FAIL.
    auto found = infos.find(name);
    *info = found == infos.end() ? nullptr : &found->second;
    return *info ? S_OK : E_FAIL;
  }
  void OpenAttachmentStream(CComPtr<IStream>* stream, const QString&) override { *stream = nullptr; }
  void FindByDisplayName(QString*, const QString&) override {}
  void FindByDisplayNameAndKind(QString*, const QString&, int) override {}
  void FindByDisplayName2(QString*, const QString&) override {}
  bool AreAllFileLinks() override { return false; }
  // Counts keys, so one without an info is included.
  int GetCount() override { return static_cast<int>(keys.size()); }
  void GetAttachmentsFolder(CFolderPath*) override {}
};

// Provides the owner window, the three-row model, a plain text file and a program file. The script
// is a member, so a test can queue further answers before Run and inspect the requests afterwards.
class InsertHyperlinkTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateTopLevel());
    const std::string dir = testing_support::MakeTempFolder("insert-link");
    m_file = QString::fromStdString(testing_support::WriteFile(dir + "/notes.txt", "text"));
    // Looks like a program both by its extension and by its first two bytes, the MZ mark of
    // Windows executables.
    m_program = QString::fromStdString(testing_support::WriteFile(dir + "/tool.exe", "MZ"));
    m_model.keys = {u"attachments/a.pdf"_qs, u"attachments/link"_qs, u"attachments/web"_qs};
    // 1548 bytes is the smallest size in the SizesAndColumns table that shows as 2 K.
    m_model.infos.emplace(u"attachments/a.pdf"_qs, CFakeAttachment(0, u"Report"_qs, u"a.pdf"_qs, 1548));
    // The empty name makes the panel fall back to the link itself as display name.
    m_model.infos.emplace(u"attachments/link"_qs, CFakeAttachment(1, QString(), u"/home/u/plan.odt"_qs, 0));
    m_model.infos.emplace(u"attachments/web"_qs, CFakeAttachment(2, u"Site"_qs, u"http://example.org/"_qs, 0));
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  // Runs the dialog; the action works it; extra dialogs (message boxes) get the answers given.
  INT_PTR Run(CInsertHyperlink& dialog, std::function<INT_PTR(CInsertHyperlink&)> action,
              std::vector<INT_PTR> boxes = {}) {
    // Queued ahead of the boxes because the main dialog opens first and the boxes open from within
    // it. The callback refers to dialog and action by reference, which holds because DoModal
    // finishes before Run returns.
    m_script.Dialog([&](HWND) { return action(dialog); });
    for (INT_PTR answer : boxes) m_script.Dialog(answer);
    return dialog.DoModal();
  }
  // Sends the command a button click would send. SendMessage returns after the handler has run, so
  // its effect can be checked at once; whether the button is enabled is not considered.
  static void Click(CInsertHyperlink& d, UINT id) {
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
  }
  static bool Enabled(CInsertHyperlink& d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }

  platform::ui::CUiScript m_script;
  testing_support::CRecordingWnd m_owner;
  CFakeAttachments m_model;
  QString m_file, m_program;
};

TEST_F(InsertHyperlinkTest, TheInitialLinkChoosesThePanel) {
  enum Which { kWeb, kAttachments, kFile };
  struct Case {
    QString link;
    Which panel;
    // Whether OK can be pressed at the start. The two attachment cases differ in letter case
    // alone: both choose the attachments panel, but the upper-case key selects no row and leaves
    // OK disabled.
    bool okEnabled;
  } cases[] = {
      {QString(), kWeb, false},
      {u"http://example.org/"_qs, kWeb, true},
      {u"file://ATTACHMENTS/a.pdf"_qs, kAttachments, false},  // no row has that key exactly
      {u"file://attachments/a.pdf"_qs, kAttachments, true},
      {u"file://"_qs + m_file, kFile, true},
      {u"nextPage();"_qs, kWeb, false},  // no page panel here: the web panel stays empty
  };
  for (const Case& c : cases) {
    CInsertHyperlink dialog(c.link, &m_model, 0, false, &m_owner);
    Run(dialog, [&](CInsertHyperlink& d) {
      // The casts give the branches one pointer type, as the panels are of different classes.
      CHyperlinkCWndAbstract* expected = c.panel == kWeb ? static_cast<CHyperlinkCWndAbstract*>(&d.WebPanel())
                                         : c.panel == kAttachments
                                             ? static_cast<CHyperlinkCWndAbstract*>(&d.AttachmentsPanel())
                                             : &d.FilePanel();
      EXPECT_EQ(d.CurrentPanel(), expected) << c.link.toStdString();
      EXPECT_TRUE(expected->GetStyle() & WS_VISIBLE) << c.link.toStdString();
      EXPECT_EQ(Enabled(d, IDOK), c.okEnabled) << c.link.toStdString();
      // Remove depends on whether a link was passed in, not on the panel: "nextPage();" enables it
      // although the web panel stays empty.
      EXPECT_EQ(Enabled(d, CInsertHyperlink::kRemoveId), !c.link.isEmpty()) << c.link.toStdString();
      return IDCANCEL;
    });
  }
}

// Every control of every panel lies inside the dialog, in English and with the longer German
// texts of the tabs and panels.
TEST_F(InsertHyperlinkTest, EveryPanelFitsInsideTheDialog) {
  // Declared first, so it goes out of scope after the loop has switched the resource language for
  // the last time.
  lang_test::CLanguageStateReset reset;
  const std::string tables = testing_support::MakeTempFolder("tables");
  lang_test::WriteTable(tables, "de",
                        u"\"Web Page\" = \"Webseite\";\n\"Page in this File\" = \"Seite in dieser Datei\";\n"
                        u"\"Current Attachments\" = \"Aktuelle Anh\u00e4nge\";\n"
                        u"\"File on this Computer\" = \"Datei auf diesem Computer\";\n"
                        u"\"Browse...\" = \"Durchsuchen...\";\n");
  // Language 0 runs without a table and so shows the source texts; 1031 is German and reads the
  // table written above.
  for (const LANGID language : {LANGID(0), LANGID(1031)}) {
    // Has to come before the dialog is created, so that its controls get their texts in this
    // language.
    SetResourceLanguage(language, language ? QString::fromStdString(tables) : QString(), QStringLiteral("Pagora"));
    CInsertHyperlink dialog(QString(), &m_model, 0, false, &m_owner);
    Run(dialog, [&](CInsertHyperlink& d) {
      // Client coordinates start at 0,0, while GetWindowRect gives screen coordinates, so both
      // corners are mapped to the screen first. A client area 400 wide whose left edge is at
      // screen 100 becomes 100 to 500.
      RECT client{};
      ::GetClientRect(d, &client);
      ::MapWindowPoints(d, nullptr, reinterpret_cast<POINT*>(&client), 2);
      for (CWnd* panel : {static_cast<CWnd*>(&d.WebPanel()), static_cast<CWnd*>(&d.AttachmentsPanel()),
                          static_cast<CWnd*>(&d.FilePanel())}) {
        // Walks the direct children of the panel whether or not they are visible, so panels that
        // are not the current one are measured too.
        for (HWND child = ::GetWindow(*panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
          RECT r{};
          ::GetWindowRect(child, &r);
          EXPECT_LE(r.right, client.right) << language << " control " << ::GetDlgCtrlID(child);
          EXPECT_GE(r.left, client.left) << language << " control " << ::GetDlgCtrlID(child);
        }
      }
      return IDCANCEL;
    });
  }
}

TEST_F(InsertHyperlinkTest, EachPanelGivesItsLinkAndDisplayName) {
  CInsertHyperlink dialog(QString(), &m_model, 0, false, &m_owner);
  Run(dialog, [&](CInsertHyperlink& d) {
    // The blanks around the address are trimmed and the missing scheme is added, which the next
    // two lines check.
    d.WebPanel().SetLink(u" www.example.org "_qs);
    EXPECT_EQ(d.WebPanel().GetLink(), u"http://www.example.org"_qs);
    EXPECT_EQ(d.WebPanel().GetDisplayName(), u"http://www.example.org"_qs);
    EXPECT_TRUE(d.WebPanel().IsValid());
    EXPECT_TRUE(Enabled(d, IDOK));

    CAttachmentsCWnd& attachments = d.AttachmentsPanel();
    EXPECT_EQ(attachments.List().GetItemCount(), 3);
    struct Row {
      int row;
      QString link, name;
    } rows[] = {{0, u"file://attachments/a.pdf"_qs, u"Report"_qs},
                {1, u"file:///home/u/plan.odt"_qs, u"file:///home/u/plan.odt"_qs},
                {2, u"http://example.org/"_qs, u"Site"_qs}};
    for (const Row& r : rows) {
      // Clears the selection of all three rows first, so exactly one is selected even if the list
      // allows several.
      for (int other = 0; other < 3; ++other) attachments.List().SetItemState(other, 0, LVIS_SELECTED);
      attachments.List().SetItemState(r.row, LVIS_SELECTED, LVIS_SELECTED);
      EXPECT_EQ(attachments.GetLink(), r.link) << r.row;
      EXPECT_EQ(attachments.GetDisplayName(), r.name) << r.row;
    }
    EXPECT_EQ(attachments.List().GetItemText(0, 1), u"2 K"_qs);
    EXPECT_EQ(attachments.List().GetItemText(1, 1), u"shortcut"_qs);
    EXPECT_EQ(attachments.List().GetItemText(2, 1), u"URL"_qs);

    d.FilePanel().SetLink(u"file://"_qs + m_file);
    EXPECT_EQ(d.FilePanel().GetLink(), u"file://"_qs + m_file);
    EXPECT_EQ(d.FilePanel().GetDisplayName(), u"notes.txt"_qs);
    EXPECT_TRUE(d.FilePanel().IsValid());
    // No file has this name, so the link can be set but must not count as valid.
    d.FilePanel().SetLink(u"file://"_qs + m_file + u".gone"_qs);
    // The value is dropped; the call keeps the same order as above, GetLink before IsValid.
    d.FilePanel().GetLink();
    EXPECT_FALSE(d.FilePanel().IsValid());
    return IDCANCEL;
  });
  EXPECT_EQ(m_script.Unanswered(), 0);
  EXPECT_EQ(m_script.Unused(), 0u);
}

TEST_F(InsertHyperlinkTest, AKeyWithoutAnAttachmentGetsAnErrorBoxAndNoRow) {
  // The keys now run a.pdf, gone, link, web, with the one at index 1 lacking an info.
  m_model.keys.insert(m_model.keys.begin() + 1, u"attachments/gone"_qs);
  CAttachmentsCWnd panel(&m_model);
  // Must be queued before CreatePanel, because the rows are filled, and the error box shown,
  // during creation.
  m_script.Dialog(IDOK);
  ASSERT_TRUE(panel.CreatePanel(&m_owner, CRect(0, 0, 300, 200), u"AttachmentPanel"_qs));
  EXPECT_EQ(panel.List().GetItemCount(), 3);
  EXPECT_EQ(m_script.Requests().size(), 1u);
  EXPECT_EQ(m_script.Unused(), 0u);
  // Row 1 holds the link attachment, whose key has index 2 since index 1 got no row.
  EXPECT_EQ(panel.List().GetItemData(1), 2u);  // rows keep the index of their key
  // The web key has index 3 but sits in row 2, so finding its name fails if rows and key indices
  // are mixed up.
  panel.SetLink(u"file://attachments/web"_qs);
  EXPECT_EQ(panel.GetDisplayName(), u"Site"_qs);
  // This panel was created without the dialog, so the test destroys its window itself before the
  // object goes away.
  panel.DestroyWindow();
}

TEST_F(InsertHyperlinkTest, SizesAndColumns) {
  // Sizes up to 1547 bytes, zero included, show as 1 K and 1548 as 2 K. Kinds 1 and 2 ignore the
  // byte count: 9999 bytes still read "shortcut".
  struct Case {
    int kind;
    LONG bytes;
    QString text;
  } cases[] = {{0, 0, u"1 K"_qs},    {0, 300, u"1 K"_qs},       {0, 1547, u"1 K"_qs},
               {0, 1548, u"2 K"_qs}, {1, 9999, u"shortcut"_qs}, {2, 0, u"URL"_qs}};
  for (const Case& c : cases) EXPECT_EQ(CAttachmentsCWnd::SizeText(c.kind, c.bytes), c.text) << c.bytes;
  int name = 0, size = 0;
  // At a width of 199 the name column takes everything and the size column gets 0; at 300 the size
  // column gets 100 and the name the remaining 200.
  CAttachmentsCWnd::CFileListCtrl::ColumnWidths(199, &name, &size);
  EXPECT_EQ(std::pair(name, size), std::pair(199, 0));
  CAttachmentsCWnd::CFileListCtrl::ColumnWidths(300, &name, &size);
  EXPECT_EQ(std::pair(name, size), std::pair(200, 100));
}

TEST_F(InsertHyperlinkTest, FileToCopyAndRemoveLink) {
  // A file is reported for copying in just one case: the file panel is current, copy is chosen and
  // the link is not removed.
  struct Case {
    const char* name;
    bool filePanel, copy, remove;
    bool expected;
  } cases[] = {
      {"copy of a file", true, true, false, true},
      {"shortcut to a file", true, false, false, false},
      {"web page", false, true, false, false},
      {"removed", true, true, true, false},
  };
  for (const Case& c : cases) {
    CInsertHyperlink dialog(u"http://example.org/"_qs, &m_model, 1, false, &m_owner);
    const INT_PTR result = Run(dialog, [&](CInsertHyperlink& d) {
      if (c.filePanel) {
        // The web link opens the dialog on the web panel, so the file tab has to be clicked before
        // OK can take the file panel's link.
        Click(d, CInsertHyperlink::kFileTabId);
        // After the path is set, the message runs the panel's handler for the chosen option and
        // CheckRadioButton sets the marks, since a message sent by hand does not move them.
        d.FilePanel().Edit().SetWindowText(m_file);
        ::SendMessageW(d.FilePanel(), WM_COMMAND,
                       MAKEWPARAM(c.copy ? CBrowseToFileCWnd::kCopyId : CBrowseToFileCWnd::kShortcutId, BN_CLICKED), 0);
        ::CheckRadioButton(d.FilePanel(), CBrowseToFileCWnd::kCopyId, CBrowseToFileCWnd::kShortcutId,
                           c.copy ? CBrowseToFileCWnd::kCopyId : CBrowseToFileCWnd::kShortcutId);
      }
      // Remove closes the dialog with IDOK just as OnOK does, so the result code can't tell them
      // apart; the emptied link can.
      if (c.remove)
        Click(d, CInsertHyperlink::kRemoveId);
      else
        d.OnOK();
      return IDCANCEL;
    });
    EXPECT_EQ(result, IDOK) << c.name;
    CFilePath path;
    EXPECT_EQ(dialog.GetFileToCopy(&path), c.expected) << c.name;
    if (c.expected) EXPECT_EQ(path.ToString(), m_file) << c.name;
    if (c.remove) {
      EXPECT_TRUE(dialog.GetLink().isEmpty());
      EXPECT_TRUE(dialog.GetDisplayName().isEmpty());
      // The launch area was passed in as 1, so 0 shows that removal resets it.
      EXPECT_EQ(dialog.GetLaunchArea(), 0);
    } else {
      EXPECT_EQ(dialog.GetLaunchArea(), 1) << c.name;
    }
  }
}

TEST_F(InsertHyperlinkTest, TheTabsShowTheirIcons) {
  // Registered before the dialog is built, so that the tabs can find their images on creation.
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  CInsertHyperlink dialog(QString(), &m_model, 0, false, &m_owner);
  Run(dialog, [&](CInsertHyperlink& d) {
    for (size_t i = 0; i < 4; ++i) {
      ZDBitmap* image = d.Tab(i).GetImage();
      EXPECT_NE(image, nullptr) << i;
      // EXPECT_NE does not stop the test, so a missing image must be kept from being dereferenced.
      if (image) {
        EXPECT_EQ(std::pair(image->GetWidth(), image->GetHeight()), std::pair(24u, 24u)) << i;
      }
    }
    return IDCANCEL;
  });
}

// Folders kept as the application keeps them, with the keys asked for.
struct CFakeFolders final : ILastUsedFolders {
  // Notes the key before answering. An unknown key yields an empty folder, which operator[] also
  // adds to the map.
  QString LastFolder(const QString& key) override {
    asked.push_back(key);
    return folders[key];
  }
  void StoreFolder(const QString& key, const QString& folder) override { folders[key] = folder; }
  std::map<QString, QString> folders;
  std::vector<QString> asked;
};

TEST_F(InsertHyperlinkTest, BrowseStartsInAndRemembersTheLastImportFolder) {
  CFakeFolders folders;
  folders.folders[u"Last File Import"_qs] = u"/tmp"_qs;
  CInsertHyperlink dialog(QString(), &m_model, 0, false, &m_owner);
  // The dialog is given a pointer, so folders is declared ahead of it and outlives it.
  dialog.SetLastUsedFolders(&folders);
  // Answers the file dialog that the Browse click opens. It can be queued before the main dialog's
  // entry although it is used after that one has opened.
  m_script.OpenFile({m_file});
  Run(dialog, [&](CInsertHyperlink& d) {
    Click(d, CInsertHyperlink::kFileTabId);
    ::SendMessageW(d.FilePanel(), WM_COMMAND, MAKEWPARAM(CBrowseToFileCWnd::kBrowseId, BN_CLICKED), 0);
    EXPECT_EQ(d.FilePanel().Edit().GetWindowText(), m_file);
    return IDCANCEL;
  });
  // Browse must ask once, and for this key alone.
  EXPECT_EQ(folders.asked, std::vector<QString>{u"Last File Import"_qs});
  // The stored folder has changed from /tmp to the one that holds the picked file.
  EXPECT_EQ(folders.folders[u"Last File Import"_qs], CFilePath(m_file).GetFolder().ToString());
  EXPECT_EQ(m_script.Unanswered(), 0);
}

TEST_F(InsertHyperlinkTest, ABareSchemeIsRefusedAndTheDialogStaysOpen) {
  CInsertHyperlink dialog(QString(), &m_model, 0, true, &m_owner);
  const INT_PTR result = Run(dialog,
                             [&](CInsertHyperlink& d) {
                               EXPECT_FALSE(Enabled(d, CInsertHyperlink::kObjectId));
                               // A scheme with nothing after it is not a link, so the first OnOK
                               // meets the one box answered with IDOK.
                               d.WebPanel().SetLink(u"http://"_qs);
                               d.OnOK();  // the warning, then still open
                               d.WebPanel().SetLink(u"www.example.org"_qs);
                               d.OnOK();
                               // The second OnOK has already ended the dialog, so the result is
                               // IDOK and not this value.
                               return IDCANCEL;
                             },
                             {IDOK});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetLink(), u"http://www.example.org"_qs);
  EXPECT_EQ(m_script.Unanswered(), 0);
}

TEST_F(InsertHyperlinkTest, AProgramFileIsLinkedOnlyAfterTheProgramQuestion) {
  // Cancel in the question keeps the dialog open; Copy Anyway then takes the link.
  CInsertHyperlink dialog(QString(), &m_model, 0, false, &m_owner);
  int asked = 0;
  // The answers 7 and 6 are used in that order: the first OnOK meets 7 and leaves the dialog open,
  // the second meets 6 and closes it with the link.
  const INT_PTR result = Run(dialog,
                             [&](CInsertHyperlink& d) {
                               Click(d, CInsertHyperlink::kFileTabId);
                               d.FilePanel().Edit().SetWindowText(m_program);
                               d.OnOK();
                               // A live window handle shows that the dialog is still open, and an
                               // empty link that the refused OnOK stored nothing.
                               asked = d.m_hWnd && d.GetLink().isEmpty() ? 1 : 0;  // still open, nothing taken
                               d.OnOK();
                               return IDCANCEL;
                             },
                             {7, 6});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetLink(), u"file://"_qs + m_program);
  EXPECT_EQ(m_script.Unanswered(), 0);
  EXPECT_EQ(m_script.Unused(), 0u);
}

}  // namespace
