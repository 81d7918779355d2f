// CScriptService: the script service (flash/interfaces/script_service.h) over the one engine
// context, with its document scopes and the record of the last error.
//
// Rules: see the interface. Without an engine (it failed to start) every run fails and no scope
// can be opened, while requests still reach their handlers. Scope 0 is the scope of no document,
// made on its first use; a closed or unknown scope falls back to it. The error record is written
// only by errors the engine reports and never cleared. UI thread only.
#pragma once

#include <chrono>
#include <memory>

#include "flash/interfaces/indexed_signal.h"
#include "flash/interfaces/script_service.h"
#include "flash/script/js_engine.h"

// A script's time budget: long enough for any page work a lesson asks for, short enough that a
// script that never ends leaves the viewer at once.
inline constexpr std::chrono::milliseconds kScriptTimeBudget{3000};

class CScriptService final : public IScriptService {
 public:
  explicit CScriptService(std::chrono::milliseconds budget = kScriptTimeBudget);
  ~CScriptService() override;

  void RequestScript(QString script) override { m_request(script); }
  int ConnectScriptRequest(std::function<void(QString)> handler) override;
  void DisconnectScriptRequest(int index) override { m_request.Disconnect(index); }
  bool RunScript(const QString& script, unsigned* errorLine = nullptr, QString* errorMessage = nullptr) override;
  int OpenDocumentScope() override;
  void SelectDocumentScope(int scope) override;
  void CloseDocumentScope(int scope) override;

  bool HasEngine() const { return m_engine != nullptr; }

 private:
  // The global of the selected scope, made for scope 0 when needed; 0 when there is none.
  int SelectedGlobal();

  std::unique_ptr<CJSEngine> m_engine;
  CIndexedSignal<void(QString)> m_request;
  CScriptError m_lastError;
  int m_selected = 0;
  int m_noDocumentGlobal = 0;
};
