// A script service that records the scripts requested and run, runs nothing, and hands each
// request to its connected handlers, for the layers and the view that hand scripts over.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "flash/interfaces/script_service.h"

class CScriptServiceFake final : public IScriptService {
 public:
  CScriptServiceFake() {
    Init();
    AddInterface(QStringLiteral("iscriptservice"), flash::kScriptServiceGuid);
  }
  void RequestScript(QString script) override {
    requested.push_back(script);
    for (const auto& handler : handlers)
      if (handler) handler(script);
  }
  int ConnectScriptRequest(std::function<void(QString)> handler) override {
    handlers.push_back(std::move(handler));
    return static_cast<int>(handlers.size()) - 1;
  }
  void DisconnectScriptRequest(int index) override {
    if (index >= 0 && index < static_cast<int>(handlers.size())) handlers[static_cast<size_t>(index)] = nullptr;
  }
  bool RunScript(const QString& script, unsigned*, QString*) override {
    run.push_back(script);
    return true;
  }
  int OpenDocumentScope() override { return ++scopesOpened; }
  void SelectDocumentScope(int scope) override { selected = scope; }
  void CloseDocumentScope(int scope) override { closed.push_back(scope); }

  std::vector<std::function<void(QString)>> handlers;
  int scopesOpened = 0;
  int selected = 0;
  std::vector<int> closed;
  std::vector<QString> requested;
  std::vector<QString> run;
};
