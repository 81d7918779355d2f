// CMainApp: the viewer's application object. It runs the start-up steps in their order, owns
// what lives as long as the program (the platform services, the single-instance marker), shuts
// down in order, keeps the recent-file list (and adds each file to the desktop's recently-used
// list) and answers help, the recent files and About. It installs the dialogs' help launcher for
// the language it starts in and takes it away again when it goes.
//
// Rules: each start-up step is one virtual operation answering whether start-up goes on, listed
// in one table (StartupSteps), so a test can record them and fail any one; the first that fails
// ends start-up (the splash goes with it) and the framework then runs ExitInstance. Old temporary
// files and the crash-recovery scan belong to the first instance only. A second instance started
// with a capture group file ends at once and tells the first nothing; one started on a file hands
// it to the running viewer and ends (running_viewer.h). The clipboard, import and export
// subsystem's tables are handed in by the program's start-up and passed on from here. UI thread
// only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/win/crash_handler.h"
#include "exchange/interfaces/exchange_tables.h"
#include "platform/ui/app.h"

class CDesktopHelpLauncher;
class CMainWindow;
class CPlatformSpecificServicesForLibraries;
class CSplash;
class CToolManager;
class ZDImage;

class CMainApp : public CWinApp {
 public:
  // Empty tables: none of the subsystem's pieces is there.
  explicit CMainApp(const CExchangeTables& exchange = {});
  ~CMainApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // Entry 0 of a list of fewer than two; else the path moves (or is put) to the front.
  void AddToRecentFileList(const QString& path) override;

  struct CStartupStep {
    const char* name;
    bool (CMainApp::*run)();
  };
  static const std::vector<CStartupStep>& StartupSteps();

  // The program's arguments (after its name) and its show command.
  QStringList arguments;
  int showCommand = 1;
  bool firstInstance() const { return m_firstInstance; }
  CMainWindow* Frame() const { return m_frame; }
  CToolManager* ToolManager() const { return m_toolManager.get(); }

 protected:
  BOOL OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // The steps, in order.
  virtual bool LoadLanguage();
  virtual bool SetManifestText();
  virtual bool StartUsageStatistics();
  virtual bool LoadSettings();
  virtual bool MarkSingleInstance();
  virtual bool PrepareTemporaryFolder();
  virtual bool CleanOldTemporaryFiles();
  virtual bool LoadLanguageLibrary();
  virtual bool InstallCrashHandler();
  // The crash handler's filter: the report with the program's texts.
  static int CrashHandlerFilter(EXCEPTION_POINTERS* pointers);
  virtual bool CreatePlatformServices();
  virtual bool StartSockets() { return true; }
  virtual bool StartGraphics() { return true; }
  virtual bool LoadRecentFiles();
  virtual bool HandOffCaptureGroupFile();
  virtual bool HandOffToRunningViewer();
  virtual bool LoadDisplayLibrary() { return true; }
  virtual bool ShowSplash();
  // Also starts our presentation program, so that the PowerPoint export finds it.
  virtual bool InitOle();
  virtual bool LoadToolSet();
  virtual bool RegisterFileTypes();
  virtual bool CreateMainWindow();
  virtual bool ProcessCommandLine();
  virtual bool ShowMainWindow();
  virtual bool OfferRecoveredDocuments();
  virtual bool RunStartupDialogs();
  // What ends with a failed start-up, and once the main window shows.
  virtual void DestroySplash();

  const CExchangeTables m_exchange;
  bool m_firstInstance = true;
  bool m_openedFile = false;
  CMainWindow* m_frame = nullptr;
  HWND m_instanceMarker = nullptr;
  std::unique_ptr<CPlatformSpecificServicesForLibraries> m_services;
  std::unique_ptr<CSplash> m_splash;
  // The one SetHelpLauncher holds while the program runs.
  std::unique_ptr<CDesktopHelpLauncher> m_helpLauncher;
  // The tool images outlive the tool manager that draws with them.
  std::unique_ptr<ZDImage> m_penImage;
  std::unique_ptr<ZDImage> m_highlighterImage;
  std::unique_ptr<CToolManager> m_toolManager;
  // Our presentation program, installed and serving while the viewer runs.
  std::shared_ptr<void> m_presentationProgram;

 private:
  void OnShowHelp();
  void OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* ui);
  void OnAppAbout();
  bool m_recentPlaceholderShown = false;
};

// The command line as one text, each argument with blanks quoted.
QString JoinCommandLine(const QStringList& arguments);
