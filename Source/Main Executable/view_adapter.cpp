// The main window's whiteboard view over CWhiteboardView, and the frame's view host.
#include "Source/Main Executable/view_adapter.h"

#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/interfaces/document_parent.h"
#include "Source/Main Executable/app_settings.h"
#include "document/pagora_document.h"
#include "page/commands/whiteboard_command_helper.h"
#include "page/interfaces/whiteboard_page3.h"
#include "view/whiteboard_view.h"

void CFrameViewHost::RunCommand(UINT id) {
  if (m_frame && m_frame->m_hWnd) m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

DWORD CFrameViewHost::LastMessageTime() { return ::GetMessageTime(); }

void CFrameViewHost::PrintPages(int mode, int first, int last) {
  if (auto* frame = dynamic_cast<CMainWindow*>(m_frame)) frame->PrintDocument(mode, first, last);
}

void CFrameViewHost::SetPageTitle(const QString& page) {
  if (auto* parent = dynamic_cast<IDocumentParent*>(m_frame)) parent->SetPageTitle(page);
}

CWhiteboardViewAdapter::CWhiteboardViewAdapter(IPlatformServices* platform, IToolManager* tools)
    : m_tools(tools), m_host(std::make_unique<CFrameViewHost>()) {
  CViewServices services;
  services.platform = platform;
  services.tools = tools;
  services.host = m_host.get();
  m_view = std::make_unique<CWhiteboardView>(std::move(services));
}

CWhiteboardViewAdapter::~CWhiteboardViewAdapter() {
  // The view ends its page and window before the host it reports to and the command helper go.
  m_view.reset();
  m_commands.reset();
}

BOOL CWhiteboardViewAdapter::CreateView(CWnd* parent, const RECT& rect, DWORD, DWORD) {
  m_host->SetFrame(parent);
  return m_view->CreateView(parent, rect, 0);
}

CWnd* CWhiteboardViewAdapter::Window() { return m_view.get(); }

HRESULT CWhiteboardViewAdapter::SetDocument(IPagoraDocument* document) {
  auto* model = dynamic_cast<CPagoraDocument*>(document);
  if (document && !model) return E_INVALIDARG;
  std::unique_ptr<CWhiteboardCommandHelper> commands;
  if (model)
    commands = std::make_unique<CWhiteboardCommandHelper>(model, m_tools, GetSoundFormatMask(), model->GetUIState());
  const HRESULT hr = m_view->SetDocument(model, commands.get());
  m_commands = std::move(commands);
  return hr;
}

void CWhiteboardViewAdapter::RebuildWhiteboard() { m_view->RebuildWhiteboard(); }

void CWhiteboardViewAdapter::RelayoutWhiteboard() { m_view->RelayoutWhiteboard(); }

void CWhiteboardViewAdapter::InvalidateWholePage() {
  if (m_view->m_hWnd) m_view->Invalidate(FALSE);
}

void CWhiteboardViewAdapter::InvalidatePageArea(const RECT& rect) {
  if (m_view->m_hWnd) m_view->InvalidatePageRect(rect);
}

void CWhiteboardViewAdapter::OnVisiblePartChanged(const RECT&) { m_view->OnVisiblePartChanged(); }

void CWhiteboardViewAdapter::SetBoardMouseEvents(int toolKind, int contact) {
  m_view->SetBoardMouseEvents(toolKind, contact);
}

bool CWhiteboardViewAdapter::IsEditingText() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->IsEditingText();
}

void CWhiteboardViewAdapter::EndTextEditing() { m_view->FinishTextEditing(); }

bool CWhiteboardViewAdapter::HasTextEditObject() { return IsEditingText(); }

bool CWhiteboardViewAdapter::HasSelection() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->GetSelectionCount() > 0;
}

bool CWhiteboardViewAdapter::IsFlashObjectSelected() {
  IWhiteboardPage3* page = m_view->GetWhiteboard();
  return page && page->GetSelectionCount() > 0 && page->SelectionContainsFlashObject();
}

bool CWhiteboardViewAdapter::IsBoardConnected() { return m_view->IsBoardConnected(); }

BOOL CWhiteboardViewAdapter::RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return m_view->m_hWnd ? m_view->OnCmdMsg(id, code, extra, info) : FALSE;
}

void CWhiteboardViewAdapter::OnBoardNewPage(LPARAM request) { m_view->OnBoardNewPage(static_cast<int>(request)); }

int CWhiteboardViewAdapter::InsertDroppedFiles(const std::vector<QString>& paths) {
  std::vector<CFilePath> files;
  files.reserve(paths.size());
  for (const QString& path : paths) files.emplace_back(path);
  std::vector<LONG> ids;
  if (!m_view->InsertFiles(files, &ids)) return 0;
  return static_cast<int>(ids.size());
}
