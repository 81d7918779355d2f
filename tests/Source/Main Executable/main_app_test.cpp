#include "Source/Main Executable/main_app.h"

#include <gtest/gtest.h>

#include <QDir>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/view_adapter.h"
#include "core/files/temp_files.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/stats/usage_logging.h"
#include "core/win/localized_files.h"
#include "dialogs/help_launcher.h"
#include "document/document_open.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "flash/interfaces/flash_container.h"
#include "core/lang/program_file.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "view/whiteboard_view.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"
#include "tests/core/settings/isolated_settings.h"

namespace {

using testing_support::MakeTempFolder;

// Every step recorded; one of them fails.
class CRecordingApp : public CMainApp {
 public:
  std::vector<std::string> ran;
  std::string failing;
  int splashDestroyed = 0;

#define STEP(name, text)    \
  bool name() override {    \
    ran.push_back(text);    \
    return failing != text; \
  }
  STEP(LoadLanguage, "language")
  STEP(SetManifestText, "manifest text")
  STEP(StartUsageStatistics, "usage statistics")
  STEP(LoadSettings, "settings")
  STEP(MarkSingleInstance, "single instance")
  STEP(PrepareTemporaryFolder, "temporary folder")
  STEP(CleanOldTemporaryFiles, "old temporary files")
  STEP(LoadLanguageLibrary, "language library")
  STEP(InstallCrashHandler, "crash handler")
  STEP(CreatePlatformServices, "platform services")
  STEP(StartSockets, "sockets")
  STEP(StartGraphics, "graphics")
  STEP(LoadRecentFiles, "recent files")
  STEP(HandOffCaptureGroupFile, "capture group file")
  STEP(HandOffToRunningViewer, "running viewer")
  STEP(LoadDisplayLibrary, "display library")
  STEP(ShowSplash, "splash")
  STEP(InitOle, "OLE")
  STEP(LoadToolSet, "tool set")
  STEP(RegisterFileTypes, "file types")
  STEP(CreateMainWindow, "main window")
  STEP(ProcessCommandLine, "command line")
  STEP(ShowMainWindow, "show")
  STEP(OfferRecoveredDocuments, "recovered documents")
  STEP(RunStartupDialogs, "start-up dialogs")
#undef STEP
  void DestroySplash() override { ++splashDestroyed; }
};

TEST(StartUp, TheStepsInOrderAndEachFailureEndsThere) {
  std::vector<std::string> all;
  for (const auto& step : CMainApp::StartupSteps()) all.push_back(step.name);
  {
    CRecordingApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ran, all);
    EXPECT_EQ(app.splashDestroyed, 0);
  }
  for (size_t failing = 0; failing < all.size(); ++failing) {
    CRecordingApp app;
    app.failing = all[failing];
    EXPECT_FALSE(app.InitInstance()) << all[failing];
    EXPECT_EQ(app.ran, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(failing) + 1));
    EXPECT_EQ(app.splashDestroyed, 1) << all[failing];
  }
}

// The real steps a test can run without the whole program.
class CPartlyRealApp : public CMainApp {
 public:
  using CMainApp::CreateMainWindow;
  using CMainApp::CreatePlatformServices;
  using CMainApp::StartUsageStatistics;
  using CMainApp::HandOffCaptureGroupFile;
  using CMainApp::LoadLanguageLibrary;
  using CMainApp::LoadRecentFiles;
  using CMainApp::OfferRecoveredDocuments;
  void SetFirstInstance(bool first) { m_firstInstance = first; }
};

TEST(StartUp, ASecondInstanceWithACaptureGroupFileEnds) {
  CPartlyRealApp app;
  app.arguments = {QStringLiteral("\"KAVRA Pagora Print Capture\""), QStringLiteral("x"), QStringLiteral("job.GRP")};
  app.SetFirstInstance(true);
  EXPECT_TRUE(app.HandOffCaptureGroupFile());
  app.SetFirstInstance(false);
  EXPECT_FALSE(app.HandOffCaptureGroupFile());
  app.arguments = {QStringLiteral("/srv/a.pagora")};
  EXPECT_TRUE(app.HandOffCaptureGroupFile());
}

TEST(RecentFiles, NewPathsGoFirstAndKnownOnesMoveUp) {
  CPartlyRealApp app;
  app.SetRegistryKey(QStringLiteral("Recent Test"));
  app.LoadRecentFiles();
  ASSERT_EQ(app.m_pRecentFileList->GetSize(), 4);
  for (const char* path : {"/a", "/b", "/c", "/d", "/e"}) app.AddToRecentFileList(QString::fromLatin1(path));
  auto entries = [&] {
    QStringList list;
    for (int i = 0; i < app.m_pRecentFileList->GetSize(); ++i) list << (*app.m_pRecentFileList)[i];
    return list.join(u' ');
  };
  EXPECT_EQ(entries(), QStringLiteral("/e /d /c /b"));  // the oldest went
  app.AddToRecentFileList(QStringLiteral("/c"));
  EXPECT_EQ(entries(), QStringLiteral("/c /e /d /b"));
  app.AddToRecentFileList(QStringLiteral("/C"));  // names differ by case here
  EXPECT_EQ(entries(), QStringLiteral("/C /c /e /d"));
}

TEST(StartUp, AKeptRecoveryFolderIsOfferedAndOpensAsRecovered) {
  // A saved document unpacked into the recovery root stands for the folder a crash leaves.
  CPartlyRealApp app;
  ASSERT_TRUE(app.CreateMainWindow());
  CMainWindow* frame = app.Frame();
  const QString package = QString::fromStdString(MakeTempFolder("crashed")) + QStringLiteral("/left.pagora");
  IPagoraDocument* document = frame->CreateDocumentFromFile(QString());
  ASSERT_NE(document, nullptr);
  document->GetPageListController()->AddPage(1);
  ASSERT_EQ(document->Save(package, nullptr, false), S_OK);
  document->DeleteDocument();
  CFolderPath root;
  GetCrashRecoveryRoot(&root);
  // One declined, one recovered, one whose lesson was saved after its last change (not offered).
  const CFolderPath declined(root.ToString() + QStringLiteral("/PGIViewer76"));
  const CFolderPath kept(root.ToString() + QStringLiteral("/PGIViewer77"));
  const CFolderPath saved(root.ToString() + QStringLiteral("/PGIViewer78"));
  for (const CFolderPath& folder : {declined, kept, saved}) {
    ASSERT_EQ(ExtractDocumentPackage(CFilePath(package), folder), S_OK);
  }
  SetWorkingFolderSaved(saved, true);

  app.SetFirstInstance(false);
  {
    platform::ui::CUiScript script;
    EXPECT_TRUE(app.OfferRecoveredDocuments());
    EXPECT_TRUE(script.Requests().empty());  // only the first instance looks
  }
  app.SetFirstInstance(true);
  {
    platform::ui::CUiScript script;
    script.Dialog(IDNO).Dialog(IDYES);
    EXPECT_TRUE(app.OfferRecoveredDocuments());
    EXPECT_EQ(script.Requests().size(), 2u);
  }
  EXPECT_FALSE(QDir(declined.ToString()).exists()) << "\"Don't Recover\" deletes the folder";
  EXPECT_FALSE(QDir(saved.ToString()).exists());
  ASSERT_NE(frame->GetDocument(), nullptr);
  EXPECT_EQ(frame->GetDocument()->GetPageListModel()->GetPageCount(), 2);
  // Its only copy is the folder that goes with it: closing it asks.
  EXPECT_TRUE(frame->GetDocument()->IsModified());
  WCHAR title[256] = {};
  ::GetWindowTextW(frame->GetSafeHwnd(), title, 256);
  EXPECT_TRUE(QString::fromUtf16(title).contains(QStringLiteral(" (Recovered) - ")))
      << QString::fromUtf16(title).toStdString();
  frame->DestroyWindow();
}

// The libraries ask the platform services which page a link names (the web-page export, the
// page's own links); the services ask the main window, for as long as it is there.
TEST(StartUp, ThePlatformServicesResolvePageLinksThroughTheMainWindow) {
  CPartlyRealApp app;
  ASSERT_TRUE(app.CreatePlatformServices());
  ASSERT_TRUE(app.CreateMainWindow());
  CMainWindow* frame = app.Frame();
  IPagoraDocument* document = frame->CreateDocumentFromFile(QString());
  ASSERT_NE(document, nullptr);
  document->GetPageListController()->AddPage(1);
  document->GetPageListController()->AddPage(2);
  ASSERT_EQ(frame->SetDocument(document, true), S_OK);
  QString third;
  document->GetPageListModel()->GetPageNameAt(2, &third);
  IPlatformServices* services = shell::GetPlatformServices();
  ASSERT_NE(services, nullptr);
  int page = 0;
  EXPECT_EQ(services->GetLinkTargetPage(QStringLiteral("page://") + third, 1, &page), S_OK);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(services->GetLinkTargetPage(QStringLiteral("lastPage();"), 1, &page), S_OK);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(services->GetLinkTargetPage(QStringLiteral("previousPage();"), 3, &page), S_OK);
  EXPECT_EQ(page, 2);
  // A link that names no page of the lesson is a failure, and the page asked for stays as it was.
  for (const char* none : {"http://example.org", "page://no such page", "someScript();"}) {
    page = -7;
    EXPECT_TRUE(FAILED(services->GetLinkTargetPage(QString::fromLatin1(none), 1, &page))) << none;
    EXPECT_EQ(page, -7) << none;
  }
  frame->DestroyWindow();
  shell::SetPlatformServices(nullptr);
}

// Help > About runs the About sheet: the description, the intellectual-property and the
// technical-support pages (no licence file is installed here), each tab named after its page.
TEST(About, HelpAboutRunsTheAboutSheet) {
  CPartlyRealApp app;
  ASSERT_TRUE(app.CreateMainWindow());
  platform::ui::CUiScript script;
  std::vector<QString> tabs;
  QString caption;
  script.Dialog([&](HWND window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(window));
    WCHAR text[256] = {};
    ::GetWindowTextW(window, text, 256);
    caption = QString::fromUtf16(text);
    tabs = testing_support::TabTexts(sheet ? sheet->GetTabControl() : nullptr);
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_TRUE(app.OnCmdMsg(cmd::kAbout, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(caption, QStringLiteral("About KAVRA Pagora Interactive Viewer"));
  EXPECT_EQ(tabs, (std::vector<QString>{QStringLiteral("Description"), QStringLiteral("Intellectual Property"),
                                        QStringLiteral("Technical Support")}));
  app.Frame()->DestroyWindow();
}

// Help > Contents opens the help pages installed beside the program's folder; without them the
// person is told, rather than nothing happening.
TEST(Help, ContentsOpensTheInstalledHelpPage) {
  const QString prefix = QString::fromStdString(MakeTempFolder("prefix"));
  SetModuleFilePath(prefix + QStringLiteral("/bin/Pagora"));
  CPartlyRealApp app;
  {
    platform::ScopedShellRecorder shell;
    platform::ui::CUiScript script;
    script.Dialog(IDYES);
    EXPECT_TRUE(app.OnCmdMsg(cmd::kHelpContents, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(shell.Requests().empty());
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(script.Requests()[0].kind, platform::ui::CUiRequest::Kind::Dialog);
  }
  const std::string page = testing_support::WriteFile(prefix.toStdString() + "/share/pagora/help/index.html", "<p/>");
  {
    platform::ScopedShellRecorder shell;
    platform::ui::CUiScript script;
    EXPECT_TRUE(app.OnCmdMsg(cmd::kHelpContents, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].target.toStdString(), page);
    EXPECT_TRUE(script.Requests().empty());
  }
  SetModuleFilePath({});
}

// Once the language is loaded, the dialogs' help goes to the desktop's opener with the page of
// the language the program started in; the launcher goes with the application.
TEST(Help, TheDialogsHelpOpensTheStartLanguagesPage) {
  CIsolatedSettings settings;
  const QString folder = QString::fromStdString(MakeTempFolder("board help"));
  const std::string german =
      testing_support::WriteFile(folder.toStdString() + "/Languages/de/Help/HelpCenterSplash.htm", "<p/>");
  testing_support::WriteFile(folder.toStdString() + "/Help/HelpCenterSplash.htm", "<p/>");
  SetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information"),
                   QStringLiteral("HelpFilePath"), folder);
  const LANGID previous = GetUILanguageId();
  SetUILanguageId(MAKELANGID(0x07, 0x01));
  {
    CPartlyRealApp app;
    ASSERT_TRUE(app.LoadLanguageLibrary());
    ASSERT_NE(GetHelpLauncher(), nullptr);
    platform::ScopedShellRecorder shell;
    GetHelpLauncher()->ShowHelp(nullptr, 12, kHelpContextCommand);
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].target.toStdString(), german);
  }
  EXPECT_EQ(GetHelpLauncher(), nullptr);
  SetUILanguageId(previous);
}

// The view's product-update start (a while after start-up) finds the update program's shortcut
// in the folder its installer recorded.
TEST(ViewServices, TheProductUpdateShortcutIsFoundWhereItsInstallerSays) {
  CIsolatedSettings settings;
  const std::string folder = MakeTempFolder("product update");
  const std::string shortcut = testing_support::WriteFile(folder + "/Silent KavraProductUpdate.lnk", "[link]");
  SetSettingString(0, QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Product Update"),
                   QStringLiteral("ExePath"), QString::fromStdString(folder + "/"));
  CWhiteboardViewAdapter adapter(nullptr, nullptr);
  platform::ScopedShellRecorder shell;
  adapter.View()->LaunchProductUpdate();
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target.toStdString(), shortcut);
}

// The start-up steps start the floors above the shell through their published calls: Flash
// objects get a container once the platform services are there, and the usage-consent question
// is the companion services' dialog.
TEST(StartUp, TheFlashIntegrationAndTheConsentQuestionAreStarted) {
  CPartlyRealApp app;
  bool noPlayer = false;
  ASSERT_TRUE(app.CreatePlatformServices());
  IFlashInterface* container = CreateFlashContainer(nullptr, &noPlayer);
  EXPECT_NE(container, nullptr);
  EXPECT_TRUE(noPlayer);  // the placeholder: no player on this platform
  delete container;
  shell::SetPlatformServices(nullptr);

  CIsolatedSettings settings;
  const QString key = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer");
  SetSettingInt(0, key, QStringLiteral("UELogging"), 1);
  {
    platform::ui::CUiScript script;
    script.Dialog(2);  // closed: no answer, no logging
    EXPECT_TRUE(app.StartUsageStatistics());
    EXPECT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(GetSettingInt(1, key, QStringLiteral("QueryLogUE"), -5), -5);
  }
  const CFolderPath temporary = GetTempRootFolder();
  SetTempRootFolder(CFolderPath(QString::fromStdString(MakeTempFolder("usage log"))));
  DeleteStatCollector();
  {
    platform::ui::CUiScript script;
    script.Dialog(1);  // yes
    EXPECT_TRUE(app.StartUsageStatistics());
    EXPECT_EQ(GetSettingInt(1, key, QStringLiteral("QueryLogUE"), -5), 1);
    EXPECT_NE(dynamic_cast<CPGStatCollector*>(GetStatCollector()), nullptr);
  }
  UploadUsageLog();  // the log goes with its collector
  SetUsageConsentPrompt(nullptr);
  SetTempRootFolder(temporary);
}

}  // namespace
