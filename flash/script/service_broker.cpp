// The service broker: GUID strings to components, and the process-wide instance.
#include "flash/script/service_broker.h"

#include <vector>

IGeneric* CServiceBroker::FindComponent(const QString& guid) {
  const auto found = m_components.find(guid);
  return found == m_components.end() ? nullptr : found->second;
}

int CServiceBroker::RegisterComponent(IGeneric* component) {
  if (!component) return 0;
  int count = component->Count();
  std::vector<std::pair<QString, QString>> pairs(static_cast<size_t>(count > 0 ? count : 0));
  component->ListInterfaces(&count, pairs.data());
  for (const auto& [guid, name] : pairs) {
    // A component listing two real GUIDs and a null one gets two entries. The map holds bare
    // pointers and owns nothing, so a component must be unregistered before it ends.
    if (guid != flash::kNullComponentGuid) m_components[guid] = component;
  }
  return 0;
}

void CServiceBroker::UnregisterComponent(IGeneric* component) {
  // Matches by pointer, so a GUID that another component has since taken over stays with that one.
  std::erase_if(m_components, [component](const auto& entry) { return entry.second == component; });
}

CServiceManager::CServiceManager() { flash::InstallServiceBroker(this); }

CServiceManager::~CServiceManager() {
  // A broker installed later in place of this one is left installed.
  if (flash::InstalledServiceBroker() == this) flash::InstallServiceBroker(nullptr);
}

CServiceManager* GetServiceBroker() {
  static CServiceManager broker;
  return &broker;
}
