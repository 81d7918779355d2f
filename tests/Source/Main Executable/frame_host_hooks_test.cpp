// The main window's answers to the rest of what its view asks: the feedback, update, scanner,
// screen-capture, delete-page and text-tool commands as the view's table forwards them, the
// toolbar's state, the sides, the custom colours and the attachment message, the clipboard's
// paste check of the page menu, the Insert Link dialog's last-used folders and the start-up
// dialogs' silent update check — each through the frame with the real view.
#include "Source/Main Executable/frame_host_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <ctime>
#include <functional>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/toolbar_state.h"
#include "Source/Main Executable/view_adapter.h"
#include "Source/Main Executable/working_dir_folders.h"
#include "annotations/ink/annotation_pen.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/win/companion_programs.h"
#include "core/zd/zd_image.h"
#include "dialogs/browse_to_file_panel.h"
#include "dialogs/insert_hyperlink.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_holder.h"
#include "exchange/interfaces/frame_exchange.h"
#include "exchange/pagora_data_object.h"
#include "page/tools/tool_manager.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/local_http_server.h"
#include "tests/core/settings/isolated_settings.h"
#include "view/view_page_parent.h"
#include "view/whiteboard_view.h"

namespace {

using platform::ui::CMenuItemSnapshot;
using platform::ui::CUiScript;
using testing_support::MakeTempFolder;

constexpr UINT kInsertBlankPage = 30039;
constexpr UINT kDeletePage = 30088;

void Command(CMainWindow* frame, UINT id) { ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, id, 0); }

// A script answer that keeps the texts of a message box's children and ends it with the result.
std::function<INT_PTR(HWND)> BoxTexts(std::vector<QString>& shown, INT_PTR result = IDOK) {
  return [&shown, result](HWND box) -> INT_PTR {
    QString all;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      char16_t text[1024] = {};
      ::GetWindowTextW(child, text, 1024);
      all += QString::fromUtf16(text) + u'|';
    }
    shown.push_back(all);
    return result;
  };
}

QString WritePicture(const QString& path) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  picture.save(path, "PNG");
  return path;
}

// The frame with the real view on a new document, in settings of its own; the command states see
// the clipboard through the check the fixture holds when the frame is made (none by default).
class FrameHostHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = QString::fromStdString(MakeTempFolder("frame hooks"));
    MakeFrame();
  }
  void TearDown() override { EndFrame(); }
  void MakeFrame() {
    auto adapter = std::make_unique<CWhiteboardViewAdapter>(nullptr, nullptr, CDropImportCalls(), exchange.frame);
    view = adapter->View();
    frame = new CMainWindow(exchange, std::move(adapter));
    ASSERT_TRUE(frame->CreateFrame());
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
  }
  void EndFrame() {
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    frame = nullptr;
  }
  CPagoraDocument* Document() { return dynamic_cast<CPagoraDocument*>(frame->GetDocument()); }
  int PageCount() { return Document()->GetPageListModel()->GetPageCount(); }
  INotePageModel* CurrentModel() {
    QString name;
    frame->GetCurrentPageName(&name);
    return Document()->GetPageListModel()->GetPageModel(name);
  }
  // The enabled state of the page menu's Paste, as the menu was shown.
  bool PasteEnabledInPageMenu() {
    CUiScript ui;
    bool enabled = false;
    ui.PopupMenu([&](const std::vector<CMenuItemSnapshot>& items) {
      for (const CMenuItemSnapshot& item : items)
        if (item.id == 30492) enabled = item.enabled;
      return UINT{0};
    });
    view->PageParent()->ShowPageMenu(10, 10);
    return enabled;
  }

  CIsolatedSettings settings;
  CWinApp app{QStringLiteral("frame hooks test")};
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  CWhiteboardView* view = nullptr;
  QString folder;
};

TEST_F(FrameHostHooksTest, FeedbackTrackingStartsAndEndsTheUsageLog) {
  const QString key = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
  auto answer = [&] { return GetSettingInt(1, key, QStringLiteral("QueryLogUE"), -5); };
  auto recording = [] { return GetStatCollector() && GetStatCollector()->IsRecording(); };
  ASSERT_FALSE(recording());
  Command(frame, 30545);  // off while it is off: nothing is stored
  EXPECT_EQ(answer(), -5);
  Command(frame, 30542);
  EXPECT_TRUE(recording());
  EXPECT_EQ(answer(), 1);
  Command(frame, 30545);
  EXPECT_FALSE(recording());
  EXPECT_EQ(answer(), 0);
  DeleteStatCollector();
}

TEST_F(FrameHostHooksTest, DeletePageGoesThroughThePageSorter) {
  Command(frame, kInsertBlankPage);
  ASSERT_EQ(PageCount(), 2);
  Command(frame, kDeletePage);
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(Document()->GetUndoRedoManager()->GetUndoKind(), 46);
  // The last page stays: the page list keeps one.
  Command(frame, kDeletePage);
  EXPECT_GE(PageCount(), 1);
}

// "Text..." (enabled only on a selected text) asks for the default text tool.
TEST_F(FrameHostHooksTest, TheDefaultToolOfAKindBecomesCurrent) {
  ZDBitmap pen(24, 24), highlighter(24, 24);
  std::vector<std::unique_ptr<ZDImage>> erasers;
  for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
  CToolManager tools(CFilePath(folder + QStringLiteral("/ToolsMenu.xml")), {}, QStringLiteral("Customize..."), &pen,
                     &highlighter, std::move(erasers));
  frame->SetToolManager(&tools);
  for (LONG kind : {TOOLKIND_TEXT, TOOLKIND_PEN}) {
    view->Host()->SelectDefaultTool(kind);
    EXPECT_EQ(tools.GetToolKind(0), kind);
  }
  frame->SetToolManager(nullptr);
}

TEST_F(FrameHostHooksTest, TheScreenShadeButtonFollowsTheShadeAndTellsTheToolbar) {
  std::vector<CMainToolbarState::Change> heard;
  frame->ToolbarState().SetListener([&](CMainToolbarState::Change change) { heard.push_back(change); });
  Command(frame, 715);
  EXPECT_TRUE(frame->ToolbarState().IsScreenShadeChecked());
  Command(frame, 715);
  EXPECT_FALSE(frame->ToolbarState().IsScreenShadeChecked());
  // The toggle and the command state's follow-up both tell it; only the shade changed.
  EXPECT_GE(heard.size(), 2u);
  for (CMainToolbarState::Change change : heard) EXPECT_EQ(change, CMainToolbarState::Change::ScreenShade);
  frame->ToolbarState().SetListener({});
}

TEST_F(FrameHostHooksTest, TheColourButtonGivesOnlyAChoiceItHas) {
  IWhiteboardViewHost* host = view->Host();
  LONG outline = 7, fill = 7;
  EXPECT_FALSE(host->GetColorButtonChoice(&outline, &fill));
  EXPECT_EQ(outline, 7);
  frame->ToolbarState().SetChosenColors(0x0000FF, -1);
  ASSERT_TRUE(host->GetColorButtonChoice(&outline, &fill));
  EXPECT_EQ(outline, 0x0000FF);
  EXPECT_EQ(fill, -1);
  host->ShowColorButtonColors(0x00FF00, -2);
  EXPECT_EQ(frame->ToolbarState().ShownOutline(), 0x00FF00);
  EXPECT_EQ(frame->ToolbarState().ShownFill(), -2);
}

TEST_F(FrameHostHooksTest, SidesAndCustomColoursAreTheSettings) {
  IWhiteboardViewHost* host = view->Host();
  CAppSettings& settings = AppSettings();
  const CAppSettings saved = settings;
  for (int right : {0, 1}) {
    settings.dockedOnRight = right;
    EXPECT_EQ(host->IsSideBarOnRight(), right == 1);
  }
  for (bool bottom : {false, true}) {
    settings.toolbarOnBottom = bottom;
    EXPECT_EQ(host->IsToolbarAtBottom(), bottom);
  }
  // The colour dialogs write the colours the settings save.
  COLORREF* colors = host->CustomColors();
  ASSERT_NE(colors, nullptr);
  colors[15] = 0x123456;
  EXPECT_EQ(settings.customColors[15], 0x123456);
  settings.dockedOnRight = saved.dockedOnRight;
  settings.toolbarOnBottom = saved.toolbarOnBottom;
  settings.customColors = saved.customColors;
}

// An update service of the test's own whose manifest names a version id; the settings point at it
// while it lives, and get their update values back afterwards.
struct CUpdateService {
  explicit CUpdateService(const QByteArray& versionId) {
    server.Answer("/pgv.xml", 200,
                  "<updates><win uri=\"http://127.0.0.1:1/setup\" versionId=\"" + versionId + "\"/></updates>");
    AppSettings().updateAddress = server.Address("/pgv.xml").toStdString();
  }
  ~CUpdateService() {
    CAppSettings& settings = AppSettings();
    settings.updateAddress = saved.updateAddress;
    settings.currentVersion = saved.currentVersion;
    settings.lastUpdateCheck = saved.lastUpdateCheck;
  }
  const CAppSettings saved = AppSettings();
  testing_support::CLocalHttpServer server;
};

TEST_F(FrameHostHooksTest, MessagesForTheUpdateCheckAndAFailedAttachmentCopy) {
  // The update service says the running build is the current one.
  CUpdateService service("1.2.3.4");
  CAppSettings& settings = AppSettings();
  settings.currentVersion = "1.2.3.4";
  // The program's message boxes are dialogs of their own: their texts are their static children.
  std::vector<QString> shown;
  CUiScript ui;
  ui.Dialog(BoxTexts(shown)).Dialog(BoxTexts(shown));
  Command(frame, 30458);
  view->Host()->ShowAttachmentCopyFailed();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("No updates available at this time"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[1].contains(QStringLiteral("The file cannot be copied into the Attachments tab.")))
      << shown[1].toStdString();
  EXPECT_EQ(service.server.Requests().size(), 1u);
  EXPECT_EQ(settings.lastUpdateCheck, service.saved.lastUpdateCheck);  // the verbose check leaves the day alone
}

// The start-up dialogs end with the silent check: it asks the service only when it is due, shows
// only an available update, and is left out when the viewer is ending.
TEST_F(FrameHostHooksTest, TheStartUpDialogsEndWithTheSilentUpdateCheck) {
  CUpdateService service("9.9");
  const testing_support::CLocalHttpServer& server = service.server;
  CAppSettings& settings = AppSettings();
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  {
    settings.lastUpdateCheck = utc.tm_yday;  // asked today already
    CUiScript ui;
    EXPECT_TRUE(frame->RunStartupDialogs(false));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(server.Requests().empty());
  }
  {
    settings.lastUpdateCheck = utc.tm_yday + 1;  // a day of last year
    std::vector<QString> shown;
    CUiScript ui;
    ui.Dialog(BoxTexts(shown, IDNO));
    EXPECT_TRUE(frame->RunStartupDialogs(false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Available updates"))) << shown[0].toStdString();
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(settings.lastUpdateCheck, utc.tm_yday);
  }
  {
    // Cancelling the File Open dialog ends the viewer, and then nothing is checked.
    settings.lastUpdateCheck = utc.tm_yday + 1;
    CUiScript ui;
    ui.OpenFile({});
    EXPECT_TRUE(frame->RunStartupDialogs(true));
    EXPECT_TRUE(frame->IsClosing());
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ui.Unanswered(), 0);
    MSG quit;
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }
}

TEST_F(FrameHostHooksTest, LearnMoreOpensTheProductPageOnlyForAWebAddress) {
  CAppSettings& settings = AppSettings();
  const std::string saved = settings.updateAddress;
  const struct {
    const char* update;
    const char* page;
  } cases[] = {
      {"https://updates.example.org/products/updates/pgv.xml", "https://updates.example.org/"},
      {"HTTP://example.org:8080/a.xml", "http://example.org:8080/"},
      {"ftp://example.org/a.xml", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductPageAddress(QString::fromUtf8(c.update)), QString::fromUtf8(c.page)) << c.update;
    platform::ScopedShellRecorder shell;
    settings.updateAddress = c.update;
    Command(frame, 30549);
    if (*c.page) {
      ASSERT_EQ(shell.Requests().size(), 1u) << c.update;
      EXPECT_EQ(shell.Requests()[0].kind, platform::ShellRequest::kOpenAddress);
      EXPECT_EQ(shell.Requests()[0].target, QString::fromUtf8(c.page));
    } else {
      EXPECT_TRUE(shell.Requests().empty()) << c.update;
    }
  }
  settings.updateAddress = saved;
}

TEST_F(FrameHostHooksTest, ScannedPicturesGoOnThePageAndTheirScratchFilesGo) {
  CFrameExchangeCalls& calls = exchange.frame;
  static QString scanned;
  scanned = WritePicture(folder + QStringLiteral("/PGRTemp(1).png"));
  calls.runScannerDialog = [](CWnd*, std::vector<QString>* files) -> INT_PTR {
    files->push_back(scanned);
    return IDOK;
  };
  Command(frame, 30069);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1);
  EXPECT_FALSE(QFile::exists(scanned));
  // Cancelled, or without the scanner dialog: nothing.
  calls.runScannerDialog = [](CWnd*, std::vector<QString>*) -> INT_PTR { return IDCANCEL; };
  Command(frame, 30069);
  calls.runScannerDialog = nullptr;
  Command(frame, 30069);
  EXPECT_EQ(CurrentModel()->GetAnnotationCount(), 1);
}

TEST_F(FrameHostHooksTest, PasteIsOfferedOnlyWithSomethingToPaste) {
  EndFrame();
  exchange.frame = ClipboardFrameExchangeCalls();
  MakeFrame();
  OleSetClipboard(nullptr);
  EXPECT_FALSE(PasteEnabledInPageMenu());

  IAnnotation4Base* ink = CreatePenAnnotation(nullptr);
  ink->SetPoints({{1, 20}, {30, 40}});
  IDataObject* copy = nullptr;
  ASSERT_EQ(CreateDataObjectForAnnotations({ink}, &copy), S_OK);
  ink->Release();
  ASSERT_EQ(SetClipboardDataObject(copy), S_OK);
  copy->Release();
  EXPECT_TRUE(PasteEnabledInPageMenu());

  // Without the clipboard subsystem's check nothing can be pasted.
  EndFrame();
  exchange.frame = CFrameExchangeCalls();
  MakeFrame();
  EXPECT_FALSE(PasteEnabledInPageMenu());
  OleSetClipboard(nullptr);
}

TEST_F(FrameHostHooksTest, TheLinkDialogBrowsesFromAndRemembersTheImportFolder) {
  CWorkingDirHelper& folders = AppSettings().lastUsedFolders;
  const QString key = QStringLiteral("Last File Import");
  const bool added = folders.AddKey(key, folder, true);
  const QString before = folders.GetFolder(key);
  const QString chosenFolder = QString::fromStdString(MakeTempFolder("import here"));
  const QString chosen = WritePicture(chosenFolder + QStringLiteral("/photo.png"));
  CUiScript ui;
  ui.Dialog([](HWND dialog) -> INT_PTR {
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1495, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 1495)));
      auto* link = dynamic_cast<CInsertHyperlink*>(CWnd::FromHandle(dialog));
      if (link)
        ::SendMessageW(link->FilePanel().m_hWnd, WM_COMMAND, MAKEWPARAM(CBrowseToFileCWnd::kBrowseId, BN_CLICKED), 0);
      return IDCANCEL;
    }).OpenFile({chosen});
  view->PageParent()->EditLinkOfSelection();
  EXPECT_EQ(ui.Unanswered(), 0);
  EXPECT_EQ(folders.GetFolder(key), chosenFolder);

  // The shell's folders: an unknown key, a vanished folder and an empty one give nothing.
  CWorkingDirFolders shell(&folders);
  EXPECT_EQ(shell.LastFolder(key), chosenFolder);
  EXPECT_EQ(shell.LastFolder(QStringLiteral("No Such Key")), QString());
  shell.StoreFolder(QStringLiteral("No Such Key"), chosenFolder);
  EXPECT_FALSE(folders.HasKey(QStringLiteral("No Such Key")));
  shell.StoreFolder(key, QString());
  shell.StoreFolder(key, chosenFolder + QStringLiteral("/gone"));
  EXPECT_EQ(folders.GetFolder(key), chosenFolder);
  if (!added) folders.SetFolderFromFilePath(key, before + u'/');
}

// The screen-capture command is there only with the board software's program, which it starts.
TEST_F(FrameHostHooksTest, ScreenCaptureStartsTheBoardSoftwaresProgram) {
  auto enabled = [&] {
    struct CState final : CCmdUI {
      void Enable(BOOL on) override { enabled = on != FALSE; }
      bool enabled = true;
    } item;
    item.m_nID = 30134;
    frame->OnCmdMsg(30134, CN_UPDATE_COMMAND_UI, &item, nullptr);
    return item.enabled;
  };
  EXPECT_FALSE(enabled());
  const QString board = QString::fromStdString(MakeTempFolder("board software"));
  const QString program = board + u'/' + QString::fromUtf16(CompanionProgram(CCompanionProgram::kScreenCapture).executable);
  testing_support::WriteFile(program.toStdString(), "#!/bin/sh\n");
  ::chmod(program.toUtf8().constData(), 0755);
  SetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information"),
                   QStringLiteral("Board Directory"), board + u'/');
  EXPECT_EQ(ScreenCaptureProgram(), program);
  // The view asks once, when it is made.
  EndFrame();
  MakeFrame();
  EXPECT_TRUE(enabled());
  platform::ScopedShellRecorder shell;
  Command(frame, 30134);
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, program);
}

}  // namespace
