// The process's script host: the engine started once, the three services, their registration.
#include "flash/interfaces/script_host.h"

#include <js/Initialization.h>

#include "flash/script/document_mutator.h"
#include "flash/script/page_navigator.h"
#include "flash/script/script_service.h"
#include "flash/script/service_broker.h"

struct CScriptHost::CServices {
  // Made in this order and ended in the reverse one.
  CScriptService scripts;
  CPageNavigator navigator;
  CDocumentMutator mutator;
};

namespace {
// The host main made, while it lives; RegisterScriptServices reaches it here.
CScriptHost::CServices*& InstalledServices() {
  static CScriptHost::CServices* services = nullptr;
  return services;
}
}  // namespace

CScriptHost::CScriptHost() {
  // Without the engine the broker gets none of the three: scripts and their requests do nothing.
  m_engineStarted = JS_Init();
  if (!m_engineStarted) return;
  m_services = std::make_unique<CServices>();
  InstalledServices() = m_services.get();
}

CScriptHost::~CScriptHost() {
  if (m_services) {
    InstalledServices() = nullptr;
    CServiceManager* broker = GetServiceBroker();
    broker->UnregisterComponent(&m_services->mutator);
    broker->UnregisterComponent(&m_services->navigator);
    broker->UnregisterComponent(&m_services->scripts);
    m_services.reset();
  }
  if (m_engineStarted) JS_ShutDown();
}

void RegisterScriptServices() {
  CScriptHost::CServices* services = InstalledServices();
  if (!services) return;
  CServiceManager* broker = GetServiceBroker();
  broker->RegisterComponent(&services->scripts);
  broker->RegisterComponent(&services->navigator);
  broker->RegisterComponent(&services->mutator);
}
