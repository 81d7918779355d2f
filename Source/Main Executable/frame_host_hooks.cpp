// The main window's side of the view's remaining requests (CFrameHostHooks): feedback tracking on
// and off, the board software's screen-capture program, the scanner's pictures, the verbose update
// check and the product page, deleting a page through the page sorter, a tool kind's default
// tool, the side bar's side and the application's custom colours.
#include "Source/Main Executable/frame_host_hooks.h"

#include <QUrl>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/side_bar.h"
#include "Source/Main Executable/whiteboard_view_interface.h"
#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "core/stats/stat_collector.h"
#include "core/stats/usage_logging.h"
#include "core/win/board_tools_launcher.h"
#include "exchange/interfaces/frame_exchange.h"
#include "page/tools/tool_manager.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"
#include "services/interfaces/update_check.h"

namespace {

// The usage log records only while the recording collector is installed.
bool IsUsageLoggingRunning() {
  IStatCollector* collector = GetStatCollector();
  return collector && collector->IsRecording();
}

}  // namespace

QString ScreenCaptureProgram() {
  const CBoardToolsLauncher launcher;
  if (!launcher.IsCaptureToolInstalled()) return QString();
  const QString name = QString::fromUtf16(CompanionProgram(CCompanionProgram::kScreenCapture).executable);
  const CFilePath program(launcher.GetProgramDirectory() + u'/' + name);
  return FileExists(program) ? program.ToString() : QString();
}

QString ProductPageAddress(const QString& updateAddress) {
  const QUrl address(updateAddress.trimmed(), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return QString();
  // The update manifest lives on the maker's site; its home page is the product page.
  return scheme + QStringLiteral("://") + address.authority(QUrl::FullyEncoded) + u'/';
}

// ---- the main window's answers ----------------------------------------------------------------------

void CFrameHostHooks::SetFeedbackTracking(bool on) {
  if (on == IsUsageLoggingRunning()) return;
  SetSettingInt(1, kViewerUserKey, QStringLiteral("QueryLogUE"), on ? 1 : 0);
  if (on) {
    // The collector that only counted gives way to the recording one.
    DeleteStatCollector();
    StartUsageLogging(QStringLiteral("pg"));
  } else {
    UploadUsageLog();
  }
}

bool CFrameHostHooks::StartScreenCapture() {
  const QString program = ScreenCaptureProgram();
  if (program.isEmpty()) return false;
  const QString folder = CFilePath(program).GetFolder().ToString();
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(m_frame.GetSafeHwnd(), u"open", platform::WStr(program), nullptr,
                                                   platform::WStr(folder), SW_SHOWNORMAL)) > 32;
}

int CFrameHostHooks::InsertFromScanner() {
  const auto run = m_exchange.runScannerDialog;
  IWhiteboardView* view = m_frame.View();
  std::vector<QString> files;
  if (!m_frame.GetDocument() || !view || !run || run(&m_frame, &files) != IDOK) return 0;
  const int inserted = files.empty() ? 0 : view->InsertDroppedFiles(files);
  // The pictures are scratch files: the page keeps its own copies.
  for (const QString& file : files) DeleteFileForced(CFilePath(file));
  return inserted;
}

void CFrameHostHooks::CheckForUpdates() {
  CAppUpdateSettings settings(AppSettings());
  RunUpdateCheck(&m_frame, settings, true);
}

int CFrameHostHooks::DeletePageFromSorter(const QString& page) {
  CSideBar* sideBar = m_frame.SideBar();
  if (!m_frame.GetDocument() || page.isEmpty() || !sideBar) return 0;
  return sideBar->Sorter().DeletePage(page);
}

void CFrameHostHooks::SelectDefaultTool(LONG kind) {
  if (CToolManager* tools = m_frame.ToolManager()) tools->SelectDefaultToolOfKind(kind);
}

bool CFrameHostHooks::IsSideBarOnRight() const { return AppSettings().dockedOnRight != 0; }

bool CFrameHostHooks::IsToolbarAtBottom() const { return AppSettings().toolbarOnBottom; }

COLORREF* CFrameHostHooks::CustomColors() {
  // The settings keep the sixteen colours as ints of the same width; the colour dialogs write
  // through this pointer and the settings save what they wrote.
  static_assert(sizeof(COLORREF) == sizeof(int), "the custom colours are shared in place");
  return reinterpret_cast<COLORREF*>(AppSettings().customColors.data());
}
