// The application object: start-up, shutdown, recent files, help and About.
#include "Source/Main Executable/main_app.h"

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/command_line.h"
#include "Source/Main Executable/file_types.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/platform_services.h"
#include "Source/Main Executable/running_viewer.h"
#include "Source/Main Executable/view_adapter.h"
#include "core/files/temp_files.h"
#include "core/lang/resource_manager.h"
#include "core/lang/ui_language.h"
#include "core/stats/stat_collector.h"
#include "core/stats/usage_logging.h"
#include "core/ui/message_box.h"
#include "core/ui/window_layer.h"
#include "core/zd/zd_image.h"
#include "document/manifest.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "flash/interfaces/flash_integration.h"
#include "page/tools/tool_manager.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ipc.h"
#include "platform/ui/recent_files.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "services/interfaces/companion_services.h"

namespace {

const QString kInstanceClass = QStringLiteral("KINTOOneInstanceClass");
const char* const kHelpAddress = "https://support.pagora.invalid/help/viewer";

QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

}  // namespace

QString JoinCommandLine(const QStringList& arguments) {
  QStringList parts;
  for (const QString& argument : arguments) {
    parts << (argument.contains(u' ') && !argument.startsWith(u'"') ? u'"' + argument + u'"' : argument);
  }
  return parts.join(u' ');
}

CMainApp::CMainApp() : CWinApp(kViewerName) { SetRegistryKey(QStringLiteral("KAVRA Technologies Inc.\\PGIViewer")); }

CMainApp::~CMainApp() = default;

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
    if (!(this->*steps[i].run)()) {
      DestroySplash();
      return FALSE;
    }
  }
  return TRUE;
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
  if (QueryUsageLoggingConsent()) StartUsageLogging(QStringLiteral("pg"));
  return true;
}

bool CMainApp::LoadSettings() {
  AppSettings().Load(this, arguments);
  shell::SetConvertibleSoundTest(
      [](const QString& extension) { return AppSettings().IsConvertibleSoundExtension(extension); });
  return true;
}

bool CMainApp::MarkSingleInstance() {
  platform::ui::StartMessageEndpoint();
  m_firstInstance = ::FindWindowW(platform::WStr(kInstanceClass), nullptr) == nullptr;
  WNDCLASSEXW wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = 4;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = platform::WStr(kInstanceClass);
  if (RegisterClassExW(&wc)) {
    m_instanceMarker = ::CreateWindowExW(0, platform::WStr(kInstanceClass), u"Never Visible", WS_POPUP, 0, 0, 0, 0,
                                         nullptr, nullptr, wc.hInstance, nullptr);
  }
  return true;
}

bool CMainApp::PrepareTemporaryFolder() {
  CFolderPath folder = GetSystemTempFolder();
  folder.Append(QStringLiteral("KAVRA Technologies"));
  folder.Append(kViewerName);
  folder.Append(QStringLiteral("TempFiles"));
  SetTempRootFolder(folder);
  return true;
}

bool CMainApp::CleanOldTemporaryFiles() {
  if (m_firstInstance) DeleteOldFiles(GetTempRootFolder(), QStringLiteral("*.*"), 1);
  return true;
}

bool CMainApp::LoadLanguageLibrary() { return true; }

namespace {
// Kept in English: the crash reporter shows them as they are.
const char* const kCrashCaption = "%s Program Fatal Error";
const char* const kCrashMessage =
    "%1s has encountered a fatal error and will be terminated. You will need to start %2s again or reinstall %3s. "
    "If you encounter this problem again, contact KAVRA Technologies technical support for a resolution. Contact "
    "information is available in the About box of any %4s product.";
}  // namespace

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
  m_penImage.reset(LoadPngResource(1037));
  m_highlighterImage.reset(LoadPngResource(1027));
  std::vector<std::unique_ptr<ZDImage>> erasers;
  for (UINT id : {1030u, 1028u, 1029u}) erasers.emplace_back(LoadPngResource(id));
  const QString file =
      AppSettings().userFolder.isEmpty() ? QString() : AppSettings().userFolder + QStringLiteral("/ToolsMenu.xml");
  m_toolManager = std::make_unique<CToolManager>(CFilePath(file), names, Tr("Customize..."), m_penImage.get(),
                                                 m_highlighterImage.get(), std::move(erasers));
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

bool CMainApp::CreatePlatformServices() {
  m_services = std::make_unique<CPlatformSpecificServicesForLibraries>();
  shell::SetPlatformServices(m_services.get());
  // Flash objects take their container from the integration, and its placeholder draws with the
  // services just published.
  RegisterFlashIntegration();
  return true;
}

bool CMainApp::LoadRecentFiles() {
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

bool CMainApp::HandOffCaptureGroupFile() {
  // The running instance learns of the printed pages from the capture driver itself.
  return !(IsPrintCaptureGroupFile(JoinCommandLine(arguments)) && !m_firstInstance);
}

bool CMainApp::HandOffToRunningViewer() {
  // A second instance started on a file leaves it to the viewer that runs, and ends.
  if (m_firstInstance) return true;
  return !HandToRunningViewer(FileToHandOver(JoinCommandLine(arguments)));
}

bool CMainApp::ShowSplash() { return true; }

bool CMainApp::RegisterFileTypes() {
  RegisterViewerFileTypes(AppSettings().runningProgram);
  return true;
}

bool CMainApp::CreateMainWindow() {
  m_frame = new CMainWindow(std::make_unique<CWhiteboardViewAdapter>(m_services.get(), m_toolManager.get()));
  m_frame->SetToolManager(m_toolManager.get());
  if (!m_frame->CreateFrame()) {
    delete m_frame;
    m_frame = nullptr;
    return false;
  }
  m_pMainWnd = m_frame;
  return true;
}

bool CMainApp::ProcessCommandLine() {
  const QString line = JoinCommandLine(arguments);
  return SUCCEEDED(m_frame->ProcessCommandLine(line, &m_openedFile));
}

bool CMainApp::ShowMainWindow() { return m_frame->ShowAtStartup(showCommand) != 0; }

bool CMainApp::OfferRecoveredDocuments() {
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
    if (answer != IDYES) continue;
    if (!m_frame->QueryCloseDocument()) break;
    IPagoraDocument* document = CreateDocumentFromFolder(folder, QStringLiteral("Untitled"), m_frame,
                                                         AppSettings().videoPlayerMovie, AppSettings().videoPlayerSkin);
    // The recovered work is in no file but its folder, which goes with the document: closing it
    // must ask to save it.
    if (document) document->SetModified(true);
    if (document && FAILED(m_frame->SetDocument(document, true))) document->DeleteDocument();
    if (document) m_openedFile = true;
  }
  return true;
}

bool CMainApp::RunStartupDialogs() {
  if (arguments.isEmpty() && !m_openedFile) return m_frame->RunStartupDialogs(true);
  if (m_openedFile) return m_frame->RunStartupDialogs(false);
  return true;
}

int CMainApp::ExitInstance() {
  if (IStatCollector* collector = GetStatCollector()) collector->EndSession();
  UploadUsageLogAtExit();
  SaveStdProfileSettings();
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
  m_penImage.reset();
  m_highlighterImage.reset();
  if (m_instanceMarker) ::DestroyWindow(m_instanceMarker);
  m_instanceMarker = nullptr;
  platform::ui::StopMessageEndpoint();
  ReleaseResourceManager();
  return m_exitCode;
}

void CMainApp::AddToRecentFileList(const QString& path) {
  if (!m_pRecentFileList) return;
  if (m_pRecentFileList->GetSize() < 2) {
    m_pRecentFileList->SetEntry(0, path);
    return;
  }
  m_pRecentFileList->Add(path);
}

BOOL CMainApp::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  using M = CCommandMap<CMainApp>;
  static const M map{
      M::Command(57667, &CMainApp::OnShowHelp),
      M::Command(57669, &CMainApp::OnShowHelp),
      M::Command(57671, &CMainApp::OnShowHelp),
      M::CommandRange(cmd::kRecentFirst, cmd::kRecentLast, &CMainApp::OnOpenRecentFile),
      M::UpdateRange(cmd::kRecentFirst, cmd::kRecentLast, &CMainApp::OnUpdateRecentFileMenu),
      M::Update(cmd::kRecentPlaceholder, &CMainApp::OnUpdateRecentFileMenu),
      M::Command(cmd::kAbout, &CMainApp::OnAppAbout),
  };
  return map.Dispatch(this, id, code, extra, info) || CWinApp::OnCommandMap(id, code, extra, info);
}

void CMainApp::OnShowHelp() {
  ShellExecuteW(nullptr, u"open", platform::WStr(QString::fromLatin1(kHelpAddress)), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainApp::OnOpenRecentFile(UINT id) {
  if (IStatCollector* collector = GetStatCollector()) collector->Log(4, "i", static_cast<int>(cmd::kRecentFirst));
  if (!m_pRecentFileList || !m_frame) return;
  const int index = static_cast<int>(id - cmd::kRecentFirst);
  if (index >= m_pRecentFileList->GetSize()) return;
  const QString path = (*m_pRecentFileList)[index];
  if (m_frame->OpenDocument(path)) {
    AppSettings().lastUsedFolders.SetFolderFromPath(QStringLiteral("Last Used VQK"), path);
  }
}

void CMainApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  if (!m_pRecentFileList || m_pRecentFileList->GetSize() == 0 || (*m_pRecentFileList)[0].isEmpty()) {
    if (ui->m_pMenu && !m_recentPlaceholderShown) {
      ui->m_pMenu->InsertMenu(cmd::kRecentFirst, MF_BYCOMMAND, cmd::kRecentPlaceholder,
                              platform::WStr(Tr("Recent File")));
      m_recentPlaceholderShown = true;
      for (UINT item = cmd::kRecentFirst; item <= cmd::kRecentLast; ++item) ui->m_pMenu->DeleteMenu(item, MF_BYCOMMAND);
    }
    ui->Enable(FALSE);
    return;
  }
  if (m_recentPlaceholderShown && ui->m_pMenu) {
    ui->m_pMenu->DeleteMenu(cmd::kRecentPlaceholder, MF_BYCOMMAND);
    m_recentPlaceholderShown = false;
  }
  m_pRecentFileList->UpdateMenu(ui);
}

void CMainApp::OnAppAbout() {
  ShowInfoMessageBox(m_frame ? m_frame->GetSafeHwnd() : nullptr, Tr("About %1").arg(kViewerName),
                     kViewerName + QStringLiteral("\n") + Tr("Desktop notes for interactive whiteboards."), Tr("OK"));
}
