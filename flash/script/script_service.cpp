// The script service: requests, runs, document scopes and the last error.
#include "flash/script/script_service.h"

#include "flash/script/script_functions.h"

CScriptService::CScriptService(std::chrono::milliseconds budget) {
  Init();
  AddInterface(QStringLiteral("iscriptservice"), flash::kScriptServiceGuid);
  auto engine = std::make_unique<CJSEngine>(budget);
  // The engine is kept only if Init took the function table, so the other methods need to test
  // just the pointer.
  if (engine->Init(ScriptFunctions())) m_engine = std::move(engine);
}

// The engine goes first (its context and globals), then the request's connections.
CScriptService::~CScriptService() { m_engine.reset(); }

int CScriptService::ConnectScriptRequest(std::function<void(QString)> handler) {
  return m_request.Connect(std::move(handler));
}

int CScriptService::SelectedGlobal() {
  if (!m_engine) return 0;
  // A selected id whose global is gone stays in m_selected but is passed over; the run then goes
  // to the no-document global, remade if that is gone too.
  if (m_selected != 0 && m_engine->HasGlobal(m_selected)) return m_selected;
  if (m_noDocumentGlobal == 0 || !m_engine->HasGlobal(m_noDocumentGlobal)) m_noDocumentGlobal = m_engine->NewGlobal();
  return m_noDocumentGlobal;
}

bool CScriptService::RunScript(const QString& script, unsigned* errorLine, QString* errorMessage) {
  const int global = SelectedGlobal();
  if (global == 0) return false;
  // A failure the engine does not report leaves m_lastError as it was, so the caller then gets the
  // line and message of an earlier error.
  if (m_engine->Evaluate(global, script, &m_lastError)) return true;
  if (errorLine) *errorLine = m_lastError.line;
  if (errorMessage) *errorMessage = m_lastError.message;
  return false;
}

int CScriptService::OpenDocumentScope() {
  const int scope = m_engine ? m_engine->NewGlobal() : 0;
  // A failed open keeps the earlier selection.
  if (scope != 0) m_selected = scope;
  return scope;
}

void CScriptService::SelectDocumentScope(int scope) { m_selected = scope; }

void CScriptService::CloseDocumentScope(int scope) {
  if (scope == 0 || scope == m_noDocumentGlobal || !m_engine) return;
  m_engine->DropGlobal(scope);
  // Closing a scope that is not selected leaves the selection alone.
  if (m_selected == scope) m_selected = 0;
}
