// A script service that records the scripts requested of it and runs nothing, for the layers and
// the view that hand scripts over.
#pragma once

#include <QString>
#include <vector>

#include "flash/interfaces/script_service.h"

class CScriptServiceFake final : public IScriptService {
 public:
  CScriptServiceFake() {
    Init();
    AddInterface(QStringLiteral("iscriptservice"), flash::kScriptServiceGuid);
  }
  void RequestScript(QString script) override { requested.push_back(script); }
  int ConnectScriptRequest(std::function<void(QString)>) override { return 0; }
  void DisconnectScriptRequest(int) override {}
  bool RunScript(const QString& script, unsigned*, QString*) override {
    run.push_back(script);
    return true;
  }
  int OpenDocumentScope() override { return 0; }
  void SelectDocumentScope(int) override {}
  void CloseDocumentScope(int) override {}

  std::vector<QString> requested;
  std::vector<QString> run;
};
