// The application object: start-up, shutdown, recent files, help and About.
#include "Source/Main Executable/main_app.h"

#include <QDir>
#include <QFileInfo>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/command_line.h"
#include "Source/Main Executable/file_types.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/platform_services.h"
#include "Source/Main Executable/running_viewer.h"
#include "Source/Main Executable/view_adapter.h"
#include "core/files/temp_files.h"
#include "core/lang/program_file.h"
#include "core/lang/resource_manager.h"
#include "core/lang/ui_language.h"
#include "core/stats/stat_collector.h"
#include "core/stats/usage_logging.h"
#include "core/ui/message_box.h"
#include "core/ui/window_layer.h"
#include "core/win/localized_files.h"
#include "core/zd/zd_image.h"
#include "dialogs/about_sheet.h"
#include "dialogs/desktop_help_launcher.h"
#include "dialogs/splash.h"
#include "document/manifest.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "exchange/interfaces/document_exports.h"
#include "flash/interfaces/flash_integration.h"
#include "page/tools/tool_manager.h"
#include "platform/shell/desktop_recent_files.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ipc.h"
#include "platform/ui/recent_files.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "services/interfaces/companion_services.h"

namespace {

// MarkSingleInstance uses this one name twice: to look for the marker window of a viewer that
// already runs, and to register the class of its own marker. Viewers with different names here do
// not find each other.
const QString kInstanceClass = QStringLiteral("KINTOOneInstanceClass");
// The help pages the installation puts beside the program's folder (<prefix>/share/pagora/help
// for <prefix>/bin/Pagora).
const char* const kHelpPage = "../share/pagora/help/index.html";
constexpr UINT kSplashPicture = 1179;

// With no resource manager the English text itself is the result, read as UTF-8, so a message can
// be built at any stage of start-up or shutdown. The lookup is made on each call and nothing is
// cached.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

}  // namespace

// Rebuilds one command line from the separate arguments. An argument with a space gets quotes,
// unless it already starts with one: "-x" and "/home/ann/My Lesson.pgi" become -x "/home/ann/My
// Lesson.pgi". Without the quotes a path with a space could not be told from two arguments.
QString JoinCommandLine(const QStringList& arguments) {
  QStringList parts;
  for (const QString& argument : arguments) {
    parts << (argument.contains(u' ') && !argument.startsWith(u'"') ? u'"' + argument + u'"' : argument);
  }
  return parts.join(u' ');
}

// The key is set here so that it is in place before the start-up steps load the settings and the
// recent files.
CMainApp::CMainApp(const CExchangeTables& exchange) : CWinApp(kViewerName), m_exchange(exchange) {
  SetRegistryKey(QStringLiteral("KAVRA Technologies Inc.\\PGIViewer"));
}

CMainApp::~CMainApp() {
  // The global launcher is cleared only while it is still this object's; one installed by other
  // code since then stays. This body runs before the member is destroyed, so the global pointer
  // does not outlive the launcher it points to.
  if (m_helpLauncher && GetHelpLauncher() == m_helpLauncher.get()) SetHelpLauncher(nullptr);
}

// The table is the start-up order, and the steps lean on earlier ones. The settings precede the
// splash (saved window position) and the tool set (user folder). The instance check precedes the
// clean-up, both hand-offs and the recovery. The platform services and the tool manager precede
// the main window, which is given pointers to both. The hand-offs come before the splash, so a
// second instance can end without showing anything. Check these dependencies before moving a step.
const std::vector<CMainApp::CStartupStep>& CMainApp::StartupSteps() {
  static const std::vector<CStartupStep> steps = {
      {"language", &CMainApp::LoadLanguage},
      {"manifest text", &CMainApp::SetManifestText},
      {"usage statistics", &CMainApp::StartUsageStatistics},
      {"settings", &CMainApp::LoadSettings},
      {"single instance", &CMainApp::MarkSingleInstance},
      {"temporary folder", &CMainApp::PrepareTemporaryFolder},
      {"old temporary files", &CMainApp::CleanOldTemporaryFiles},
      {"language library", &CMainApp::LoadLanguageLibrary},
      {"crash handler", &CMainApp::InstallCrashHandler},
      {"platform services", &CMainApp::CreatePlatformServices},
      {"sockets", &CMainApp::StartSockets},
      {"graphics", &CMainApp::StartGraphics},
      {"recent files", &CMainApp::LoadRecentFiles},
      {"capture group file", &CMainApp::HandOffCaptureGroupFile},
      {"running viewer", &CMainApp::HandOffToRunningViewer},
      {"display library", &CMainApp::LoadDisplayLibrary},
      {"splash", &CMainApp::ShowSplash},
      {"OLE", &CMainApp::InitOle},
      {"tool set", &CMainApp::LoadToolSet},
      {"file types", &CMainApp::RegisterFileTypes},
      {"main window", &CMainApp::CreateMainWindow},
      {"command line", &CMainApp::ProcessCommandLine},
      {"show", &CMainApp::ShowMainWindow},
      {"recovered documents", &CMainApp::OfferRecoveredDocuments},
      {"start-up dialogs", &CMainApp::RunStartupDialogs},
  };
  return steps;
}

BOOL CMainApp::InitInstance() {
  const auto& steps = StartupSteps();
  for (size_t i = 0; i < steps.size(); ++i) {
    // The first step that answers false ends the start-up, and the later ones do not run. False is
    // not only for failures: a second instance that has handed its file over ends this way too.
    // The splash may be up by then, so it is taken down here.
    if (!(this->*steps[i].run)()) {
      DestroySplash();
      return FALSE;
    }
  }
  return TRUE;
}

// Starts the presentation program through the exporters' table. An empty table entry leaves the
// pointer null and the start-up goes on. The object is kept until ExitInstance, which releases it
// after the main window is gone.
bool CMainApp::InitOle() {
  const auto start = m_exchange.exports.startPresentationProgram;
  m_presentationProgram = start ? start() : nullptr;
  return true;
}

bool CMainApp::LoadLanguage() {
  InstallCoreWindowLayer();
  StartUILanguage();
  return true;
}

bool CMainApp::SetManifestText() {
  SetManifestFileSource("KAVRA Pagora Windows Version BUILD_NUMBER");
  return true;
}

bool CMainApp::StartUsageStatistics() {
  RegisterCompanionServices();
  // Logging starts only with consent; without it the start-up continues in the same way.
  if (QueryUsageLoggingConsent()) StartUsageLogging(QStringLiteral("pg"));
  return true;
}

bool CMainApp::LoadSettings() {
  AppSettings().Load(this, arguments);
  // The test captures nothing and asks the settings at each call, so it follows later changes to
  // them and does not depend on this object's lifetime.
  shell::SetConvertibleSoundTest(
      [](const QString& extension) { return AppSettings().IsConvertibleSoundExtension(extension); });
  return true;
}

bool CMainApp::MarkSingleInstance() {
  platform::ui::StartMessageEndpoint();
  // The search has to come before this process creates its own marker below; otherwise it would
  // find itself and no instance would count as the first.
  m_firstInstance = ::FindWindowW(platform::WStr(kInstanceClass), nullptr) == nullptr;
  WNDCLASSEXW wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = 4;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = platform::WStr(kInstanceClass);
  if (RegisterClassExW(&wc)) {
    // The marker is a window without size or the visible style, and it exists to be found by its
    // class name. If the class cannot be registered, the viewer runs on without a marker, and
    // instances started later cannot find it.
    m_instanceMarker = ::CreateWindowExW(0, platform::WStr(kInstanceClass), u"Never Visible", WS_POPUP, 0, 0, 0, 0,
                                         nullptr, nullptr, wc.hInstance, nullptr);
  }
  return true;
}

// Builds "KAVRA Technologies", the viewer's name and "TempFiles" below the system's temporary
// folder. The clean-up step reads this root back, so it has to be set first.
bool CMainApp::PrepareTemporaryFolder() {
  CFolderPath folder = GetSystemTempFolder();
  folder.Append(QStringLiteral("KAVRA Technologies"));
  folder.Append(kViewerName);
  folder.Append(QStringLiteral("TempFiles"));
  SetTempRootFolder(folder);
  return true;
}

bool CMainApp::CleanOldTemporaryFiles() {
  // Only the first instance cleans up, because files in the shared folder may belong to a viewer
  // that is still running.
  if (m_firstInstance) DeleteOldFiles(GetTempRootFolder(), QStringLiteral("*.*"), 1);
  return true;
}

bool CMainApp::LoadLanguageLibrary() {
  // The UI language's resource library and help file; without them the program's own English
  // resources stay.
  LoadLanguageResourceDll();
  SetLocalizedHelpFile();
  // The dialogs' help shows the pages of this language; the new launcher is in place before
  // the one it replaces goes.
  auto launcher = std::make_unique<CDesktopHelpLauncher>(GetUILanguageId());
  SetHelpLauncher(launcher.get());
  m_helpLauncher = std::move(launcher);
  return true;
}

namespace {
// Kept in English: the crash reporter shows them as they are.
const char* const kCrashCaption = "%s Program Fatal Error";
const char* const kCrashMessage =
    "%1s has encountered a fatal error and will be terminated. You will need to start %2s again or reinstall %3s. "
    "If you encounter this problem again, contact KAVRA Technologies technical support for a resolution. Contact "
    "information is available in the About box of any %4s product.";
}  // namespace

// Uses no member of the application object: the version comes from the global settings, so the
// filter needs nothing but the exception data it is given.
int CMainApp::CrashHandlerFilter(EXCEPTION_POINTERS* pointers) {
  return ReportCrash(pointers, "KAVRA Board Software", kCrashCaption, kCrashMessage, AppSettings().currentVersion);
}

bool CMainApp::InstallCrashHandler() {
  SetCrashHandlerFilter(&CMainApp::CrashHandlerFilter);
  return true;
}

bool CMainApp::LoadToolSet() {
  const std::map<LONG, QString> names = {
      {2, Tr("Pen Tool")},           {3, Tr("Highlighter Tool")}, {4, Tr("Creative Pen Tool")}, {5, Tr("Text Tool")},
      {6, Tr("Straight Line Tool")}, {7, Tr("Shape Tool")},       {8, Tr("Eraser Tool")},
  };
  // The application keeps the pen and highlighter images and lends them to the tool manager as
  // plain pointers, so they must outlive it; ExitInstance releases the manager first. The eraser
  // images are handed over for good, in the order 1030, 1028, 1029.
  m_penImage.reset(LoadPngResource(1037));
  m_highlighterImage.reset(LoadPngResource(1027));
  std::vector<std::unique_ptr<ZDImage>> erasers;
  for (UINT id : {1030u, 1028u, 1029u}) erasers.emplace_back(LoadPngResource(id));
  // Without a user folder the path stays empty; otherwise it would become "/ToolsMenu.xml" at the
  // root of the file system.
  const QString file =
      AppSettings().userFolder.isEmpty() ? QString() : AppSettings().userFolder + QStringLiteral("/ToolsMenu.xml");
  m_toolManager = std::make_unique<CToolManager>(CFilePath(file), names, Tr("Customize..."), m_penImage.get(),
                                                 m_highlighterImage.get(), std::move(erasers));
  // A missing tool set ends the start-up, while custom tools that cannot be saved, tested further
  // down, bring only a warning. Both messages have no owner window because the main window is
  // created in a later step.
  if (!m_toolManager->IsToolSetLoaded()) {
    ShowErrorMessageBox(nullptr, kViewerName,
                        Tr("Cannot load Pagora software tools.\nPlease contact KAVRA Technical Support.\nPagora "
                           "software must close now."),
                        Tr("OK"));
    return false;
  }
  if (m_toolManager->CustomToolsCannotBeSaved()) {
    ShowErrorMessageBox(nullptr, kViewerName,
                        Tr("Cannot save custom tools.\nThe changes you make to Pagora software tools will not be\n"
                           "available the next time you open Pagora software.\nIf this error persists, please "
                           "contact KAVRA Technical Support."),
                        Tr("OK"));
  }
  return true;
}

// The shell slot holds a plain pointer to the object owned here, so ExitInstance empties the slot
// before it releases the object. Page links get their resolver only when the main window exists.
bool CMainApp::CreatePlatformServices() {
  m_services = std::make_unique<CPlatformSpecificServicesForLibraries>();
  shell::SetPlatformServices(m_services.get());
  // Flash objects take their container from the integration, and its placeholder draws with the
  // services just published.
  RegisterFlashIntegration();
  return true;
}

bool CMainApp::LoadRecentFiles() {
  // The list holds up to four files.
  LoadStdProfileSettings(4);
  // A save killed mid-write left its scratch copy beside the lesson, as large as the lesson, until
  // that lesson is saved again: the recent lessons are where such leftovers are.
  if (m_pRecentFileList) {
    std::vector<QString> lessons;
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) lessons.push_back((*m_pRecentFileList)[i]);
    RemoveSaveLeftovers(lessons);
  }
  return true;
}

// Answers false, which ends this process, only when the file is a capture group file and another
// viewer runs. A first instance goes on with such a file. The step stands before the general
// hand-off, which would otherwise pass the file to the running viewer.
bool CMainApp::HandOffCaptureGroupFile() {
  // The running instance learns of the printed pages from the capture driver itself.
  return !(IsPrintCaptureGroupFile(JoinCommandLine(arguments)) && !m_firstInstance);
}

bool CMainApp::HandOffToRunningViewer() {
  // A second instance started on a file leaves it to the viewer that runs, and ends.
  if (m_firstInstance) return true;
  // A successful hand-over becomes false here and ends this process. If it fails, this instance
  // starts up fully as a second viewer, and it then offers no recovered documents because it is
  // not the first.
  return !HandToRunningViewer(FileToHandOver(JoinCommandLine(arguments)));
}

bool CMainApp::ShowSplash() {
  // On the monitor where the main window will open.
  const RECT saved = AppSettings().placement.rcNormalPosition;
  // A saved position that no longer touches a monitor, such as one on a screen since unplugged,
  // falls back to the primary monitor.
  m_splash = std::make_unique<CSplash>(kSplashPicture, MonitorFromRect(&saved, MONITOR_DEFAULTTOPRIMARY));
  return true;
}

// Harmless when no splash is up, so a failed start, the shown main window and the exit can each
// call it without a test.
void CMainApp::DestroySplash() { m_splash.reset(); }

bool CMainApp::RegisterFileTypes() {
  RegisterViewerFileTypes(AppSettings().runningProgram);
  return true;
}

bool CMainApp::CreateMainWindow() {
  // The view adapter gets plain pointers to the services and the tool manager, so both must stay
  // alive until the frame is destroyed. The frame is not held by a smart pointer because it
  // deletes itself with its window.
  m_frame = new CMainWindow(m_exchange, std::make_unique<CWhiteboardViewAdapter>(m_services.get(), m_toolManager.get(),
                                                                                 m_exchange.drops, m_exchange.frame));
  m_frame->SetToolManager(m_toolManager.get());
  if (!m_frame->CreateFrame()) {
    m_frame = nullptr;  // a frame whose window fails is gone
    return false;
  }
  m_pMainWnd = m_frame;
  // Page links in exports and on pages resolve against the open document.
  CMainWindow* frame = m_frame;
  if (m_services) {
    // The resolver holds a plain pointer to the frame, so ExitInstance clears it before it
    // destroys the frame.
    m_services->resolveLinkTargetPage = [frame](const QString& link, int currentPage, int* page) {
      return frame->ResolveLinkTargetPage(link, currentPage, page);
    };
  }
  return true;
}

bool CMainApp::ProcessCommandLine() {
  const QString line = JoinCommandLine(arguments);
  // A failure code ends the start-up. The flag records whether a file was opened, and
  // RunStartupDialogs chooses by it later.
  return SUCCEEDED(m_frame->ProcessCommandLine(line, &m_openedFile));
}

bool CMainApp::ShowMainWindow() {
  // The splash goes after the window has been shown, and also when showing fails. The recovery
  // questions come in the next step, so the splash cannot cover them.
  const bool shown = m_frame->ShowAtStartup(showCommand) != 0;
  DestroySplash();
  return shown;
}

bool CMainApp::OfferRecoveredDocuments() {
  // A second instance asks nothing, since a folder found now may belong to a document the running
  // viewer has open.
  if (!m_firstInstance) return true;
  CFolderPath root;
  GetCrashRecoveryRoot(&root);
  std::vector<CFolderPath> folders;
  FindRecoveryFolders(root, folders);
  for (const CFolderPath& folder : folders) {
    const int answer = ShowCustomMessageBox(
        m_frame->GetSafeHwnd(), platform::WStr(kViewerName),
        platform::WStr(Tr("Pagora software closed before a document was saved. Do you want to recover it? A "
                          "document that is not recovered is deleted.")),
        kMessageBoxQuestionIcon, Tr("Recover"), Tr("Don't Recover"), QString(), QString());
    // Kept, a declined folder would be asked about at every start, holding its lesson's size.
    if (answer == IDNO) DiscardRecoveryFolder(folder);
    // An answer that is neither yes nor no leaves the folder alone, so it is offered again at the
    // next start.
    if (answer != IDYES) continue;
    // The window shows one document, so the current one has to be closed before the next is
    // recovered. With two folders accepted, the first recovered document is asked about here
    // before the second replaces it. If the user refuses, the loop ends, and this folder and the
    // remaining ones stay for the next start.
    if (!m_frame->QueryCloseDocument()) break;
    IPagoraDocument* document = CreateDocumentFromFolder(folder, QStringLiteral("Untitled"), m_frame,
                                                         AppSettings().videoPlayerMovie, AppSettings().videoPlayerSkin);
    // The recovered work is in no file but its folder, which goes with the document: closing it
    // must ask to save it.
    if (document) document->SetModified(true);
    // A document the window does not accept has no other owner, so it is deleted here.
    if (document && FAILED(m_frame->SetDocument(document, true))) document->DeleteDocument();
    if (document) m_openedFile = true;
  }
  return true;
}

bool CMainApp::RunStartupDialogs() {
  // There are three cases. With no arguments and nothing opened, the dialogs run with true. With a
  // file opened, from the command line or by recovery, they run with false; a start without
  // arguments that recovers a lesson is such a case. With arguments that opened nothing, no
  // dialogs run.
  if (arguments.isEmpty() && !m_openedFile) return m_frame->RunStartupDialogs(true);
  if (m_openedFile) return m_frame->RunStartupDialogs(false);
  return true;
}

// Takes things down in the order their pointers require: the link resolver before the frame, the
// frame before the services and tools it uses, the tool manager before its images. It can also
// follow a start-up that stopped early, so members that may still be null are tested or reset
// harmlessly.
int CMainApp::ExitInstance() {
  DestroySplash();
  if (IStatCollector* collector = GetStatCollector()) collector->EndSession();
  UploadUsageLogAtExit();
  SaveStdProfileSettings();
  if (m_services) m_services->resolveLinkTargetPage = nullptr;
  // Only a frame with a living window deletes itself. One whose window is already gone or was not
  // created is deleted directly, and deleting null does nothing.
  if (m_frame && ::IsWindow(m_frame->GetSafeHwnd())) {
    m_frame->DestroyWindow();  // the frame deletes itself with its window
  } else {
    delete m_frame;
  }
  m_frame = nullptr;
  m_pMainWnd = nullptr;
  shell::SetPlatformServices(nullptr);
  m_services.reset();
  m_toolManager.reset();
  m_presentationProgram.reset();
  m_penImage.reset();
  m_highlighterImage.reset();
  if (m_instanceMarker) ::DestroyWindow(m_instanceMarker);
  m_instanceMarker = nullptr;
  platform::ui::StopMessageEndpoint();
  // Released near the end because closing the window may still need translated text; from here on
  // Tr falls back to English.
  ReleaseResourceManager();
  return m_exitCode;
}

void CMainApp::AddToRecentFileList(const QString& path) {
  // The desktop's own list too, so file choosers and file managers offer the lesson again.
  // The command is read as a shell-quoted line: a quote inside the path is closed, escaped and
  // opened again.
  QString program = AppSettings().runningProgram;
  // For example, /opt/Teacher's/Pagora becomes '/opt/Teacher'\''s/Pagora' once the outer quotes
  // are added below. The %u after it is the desktop's placeholder for the file to open.
  program.replace(u'\'', QStringLiteral("'\\''"));
  AddToDesktopRecentFiles(CRecentFileUse{path, ViewerFileMimeType(path), QStringLiteral("Pagora"),
                                         u'\'' + program + QStringLiteral("' %u"), QDateTime::currentDateTimeUtc()});
  if (!m_pRecentFileList) return;
  if (m_pRecentFileList->GetSize() < 2) {
    m_pRecentFileList->SetEntry(0, path);
    return;
  }
  m_pRecentFileList->Add(path);
}

BOOL CMainApp::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  using M = CCommandMap<CMainApp>;
  // The map is built once, at the first command. The placeholder has its own update entry because
  // the recent-file items are deleted while it is shown, so their range would no longer bring the
  // handler a call.
  static const M map{
      M::Command(cmd::kHelpContents, &CMainApp::OnShowHelp),
      M::Command(cmd::kContextHelp, &CMainApp::OnShowHelp),
      M::Command(cmd::kDefaultHelp, &CMainApp::OnShowHelp),
      M::CommandRange(cmd::kRecentFirst, cmd::kRecentLast, &CMainApp::OnOpenRecentFile),
      M::UpdateRange(cmd::kRecentFirst, cmd::kRecentLast, &CMainApp::OnUpdateRecentFileMenu),
      M::Update(cmd::kRecentPlaceholder, &CMainApp::OnUpdateRecentFileMenu),
      M::Command(cmd::kAbout, &CMainApp::OnAppAbout),
  };
  // What this map does not handle goes on to the base class.
  return map.Dispatch(this, id, code, extra, info) || CWinApp::OnCommandMap(id, code, extra, info);
}

void CMainApp::OnShowHelp() {
  // The page is found relative to the program's folder: from /usr/bin the cleaned path is
  // /usr/share/pagora/help/index.html.
  const QString page = QDir::cleanPath(GetModuleFolder() + u'/' + QLatin1String(kHelpPage));
  const auto opened =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", platform::WStr(page), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a number dressed as a handle, and only values above 32 mean success.
  if (opened <= 32) {
    ShowErrorMessageBox(m_frame ? m_frame->GetSafeHwnd() : nullptr, kViewerName,
                        Tr("Pagora software cannot show its help. Please reinstall Pagora software."), Tr("OK"));
  }
}

void CMainApp::OnOpenRecentFile(UINT id) {
  if (IStatCollector* collector = GetStatCollector()) collector->Log(4, "i", static_cast<int>(cmd::kRecentFirst));
  if (!m_pRecentFileList || !m_frame) return;
  // The command's distance from the first recent command is the position in the list, so the third
  // item gives 2. A position past the end is ignored, as the menu may be older than the list.
  const int index = static_cast<int>(id - cmd::kRecentFirst);
  if (index >= m_pRecentFileList->GetSize()) return;
  // The path is copied, so a change to the list while the document opens does not affect the
  // folder remembered afterwards. That folder is stored only when the opening succeeds.
  const QString path = (*m_pRecentFileList)[index];
  if (m_frame->OpenDocument(path)) {
    AppSettings().lastUsedFolders.SetFolderFromPath(QStringLiteral("Last Used VQK"), path);
  }
}

void CMainApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  // A list whose first entry is empty counts as empty, whatever its size.
  if (!m_pRecentFileList || m_pRecentFileList->GetSize() == 0 || (*m_pRecentFileList)[0].isEmpty()) {
    if (ui->m_pMenu && !m_recentPlaceholderShown) {
      // The placeholder is inserted in front of the first recent item, so that item must still be
      // there; the recent items are deleted only afterwards. The flag keeps later updates from
      // inserting a second placeholder.
      ui->m_pMenu->InsertMenu(cmd::kRecentFirst, MF_BYCOMMAND, cmd::kRecentPlaceholder,
                              platform::WStr(Tr("Recent File")));
      m_recentPlaceholderShown = true;
      for (UINT item = cmd::kRecentFirst; item <= cmd::kRecentLast; ++item) ui->m_pMenu->DeleteMenu(item, MF_BYCOMMAND);
    }
    ui->Enable(FALSE);
    return;
  }
  // Once there is a file to show, the placeholder leaves before the list writes its entries, so
  // the two do not stand in the menu together.
  if (m_recentPlaceholderShown && ui->m_pMenu) {
    ui->m_pMenu->DeleteMenu(cmd::kRecentPlaceholder, MF_BYCOMMAND);
    m_recentPlaceholderShown = false;
  }
  m_pRecentFileList->UpdateMenu(ui);
}

namespace {

// The maker's contact details the About sheet shows (configuration of this build).
struct CAboutContact {
  const char* emailAddress;
  const char* webAddress;
  // This block goes through Tr because it contains words such as "Telephone"; the other contact
  // fields are shown as they stand and must be Latin-1 text.
  const char* phoneBlock;
  const char* addressBlock;
};
constexpr CAboutContact kAboutContact = {
    "support@pagora.invalid",
    "https://support.pagora.invalid/",
    "Telephone: +1 555 0100\nFax: +1 555 0101",
    "KAVRA Technologies Inc.\n100 Lesson Lane\nSpringfield",
};

// Fills everything but the tab captions, which OnAppAbout adds because they depend on whether the
// licence file exists.
CAboutTexts AboutTexts() {
  CAboutTexts texts;
  texts.title = kViewerName;
  texts.description1 = Tr("Pagora software creates, shows and annotates lessons on interactive whiteboards: pages "
                          "written with pens and highlighters, with pictures, sounds, movies, links and attachments.");
  texts.description2 = Tr("Questions about the use of this program are answered by its license agreement.");
  texts.warning = Tr("Warning: This program is protected by copyright law and international treaties. Unauthorized "
                     "reproduction or distribution of this program, or any portion of it, may result in severe "
                     "civil and criminal penalties.");
  texts.legalNotice = Tr("Copyright KAVRA Technologies Inc. All rights reserved.");
  texts.emailLabel = Tr("E-mail:");
  texts.emailAddress = QString::fromLatin1(kAboutContact.emailAddress);
  texts.webLabel = Tr("Web:");
  texts.webAddress = QString::fromLatin1(kAboutContact.webAddress);
  texts.phoneBlock = Tr(kAboutContact.phoneBlock);
  texts.addressBlock = QString::fromLatin1(kAboutContact.addressBlock);
  texts.version = QString::fromStdString(AppSettings().currentVersion);
  return texts;
}

}  // namespace

void CMainApp::OnAppAbout() {
  CAboutTexts texts = AboutTexts();
  const QString license = GetLicenseTextPathForUILanguage();
  const QString legal = GetLocalizedLegalNoticePath(GetUILanguageId());
  // The sheet names its tabs by position: the licence tab only when its page is there, so no
  // page carries another page's name.
  QStringList captions{Tr("Description")};
  if (!license.isEmpty() && QFileInfo(license).isFile()) captions << Tr("License");
  captions << Tr("Intellectual Property") << Tr("Technical Support");
  // With a licence file the captions fill positions 0 to 3; without one "Intellectual Property"
  // moves up to 1, "Technical Support" to 2, and position 3 keeps its initial value. The array
  // needs room for four.
  for (qsizetype i = 0; i < captions.size(); ++i) texts.tabCaptions[i] = captions[i];
  CAboutSheet sheet(Tr("About %1").arg(kViewerName), m_frame, 0, texts, license, GetUILanguageId(), legal);
  sheet.DoModal();
}
