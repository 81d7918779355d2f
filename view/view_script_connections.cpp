// The view's connections to the script services.
#include "view/view_script_connections.h"

#include "view/whiteboard_view.h"

// Binds the three script services from the broker, connects the view's handlers to their signals
// and keeps one script scope for the document shown. Scripts go out through RunScripts, while
// signals come back through lambdas that call the view. Each connection index is stored beside its
// signal, and the destructor walks those stores to disconnect. The lambdas hold a bare view
// pointer, so the view must destroy this object before the parts its handlers use.
CViewScriptConnections::CViewScriptConnections(CWhiteboardView* view) {
  m_navigator.Bind(flash::kPageNavigatorGuid);
  m_mutator.Bind(flash::kDocumentMutatorGuid);
  m_scripts.Bind(flash::kScriptServiceGuid);
  ConnectNavigator(view);
  ConnectMutator(view);
  if (IScriptService* scripts = m_scripts.Get())
    m_requestConnection =
        scripts->ConnectScriptRequest([view](const QString& script) { view->OnScriptRequest(script); });
}

CViewScriptConnections::~CViewScriptConnections() {
  if (IPageNavigator* navigator = m_navigator.Get())
    for (const auto& [signal, index] : m_navigatorConnections) navigator->Disconnect(signal, index);
  if (IDocumentMutator* mutator = m_mutator.Get())
    for (const auto& [signal, index] : m_mutatorConnections) mutator->Disconnect(signal, index);
  if (IScriptService* scripts = m_scripts.Get()) {
    // The index starts at -1, so 0 counts as a real connection and is ended like the others.
    if (m_requestConnection >= 0) scripts->DisconnectScriptRequest(m_requestConnection);
    if (m_scope != 0) scripts->CloseDocumentScope(m_scope);
  }
}

void CViewScriptConnections::ConnectNavigator(CWhiteboardView* view) {
  IPageNavigator* n = m_navigator.Get();
  if (!n) return;
  using S = NavigatorSignal;
  // Stays empty when the service is absent, so the destructor's loop then has nothing to
  // disconnect.
  m_navigatorConnections = {
      {S::DisplayPage, n->ConnectDisplayPage([view](tagPAGEID page) { view->OnDisplayPage(page); })},
      {S::PageId, n->ConnectGetPageId([view] { return view->GetCurrentPageId(); })},
      {S::NextPage, n->ConnectNextPage([view] { view->OnNextPage(); })},
      {S::PreviousPage, n->ConnectPreviousPage([view] { view->OnPreviousPage(); })},
      {S::FirstPage, n->ConnectFirstPage([view] { view->OnFirstPage(); })},
      {S::LastPage, n->ConnectLastPage([view] { view->OnLastPage(); })},
  };
}

void CViewScriptConnections::ConnectMutator(CWhiteboardView* view) {
  IDocumentMutator* m = m_mutator.Get();
  if (!m) return;
  using S = MutatorSignal;
  m_mutatorConnections = {
      {S::InsertPage, m->ConnectInsertPage([view] { view->OnInsertPage(); })},
      {S::DeletePage, m->ConnectDeletePage([view] { view->OnDeletePage(); })},
      {S::ClearPage, m->ConnectClearPage([view] { view->OnClearPage(); })},
      {S::SetPageName, m->ConnectSetPageName([view](const QString& name) { view->OnSetPageName(name); })},
      {S::PageName, m->ConnectGetPageName([view] { return view->GetCurrentPageName(); })},
  };
}

void CViewScriptConnections::OnDocumentChanged(bool hasDocument) {
  IScriptService* scripts = m_scripts.Get();
  if (!scripts) return;
  if (m_scope != 0) scripts->CloseDocumentScope(m_scope);
  // Scope 0 stands for no document. RunScripts passes it on as it is, and neither the next change
  // nor the destructor tries to close it.
  m_scope = hasDocument ? scripts->OpenDocumentScope() : 0;
}

void CViewScriptConnections::RunScripts(const std::vector<QString>& scripts) {
  IScriptService* service = m_scripts.Get();
  if (!service) return;
  for (const QString& script : scripts) {
    // Selected before each script: one of them may have made the page work run another
    // view's scripts meanwhile.
    service->SelectDocumentScope(m_scope);
    service->RunScript(script);
  }
}
