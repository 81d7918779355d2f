// The process-wide service broker and the movie-id counter of the Flash integration.
//
// Rules: the broker is built on the first GetServiceBroker call and lives until process exit; it
// installs itself for the users that see only flash/interfaces (CComponentRef) while it lives.
// The map is ordered by exact, case-sensitive comparison of the GUID strings; registering again
// under a GUID replaces the component. Movie ids start at 0 and are never reused. UI thread only.
#pragma once

#include <QString>
#include <map>

#include "flash/interfaces/component_model.h"

class CServiceBroker : public IServiceBroker {
 public:
  IGeneric* FindComponent(const QString& guid) override;
  int RegisterComponent(IGeneric* component) override;
  // Forgets every GUID that maps to the component (one that ends before the broker).
  void UnregisterComponent(IGeneric* component);
  virtual ~CServiceBroker() = default;

 private:
  std::map<QString, IGeneric*> m_components;
};

class CServiceManager : public CServiceBroker {
 public:
  CServiceManager();
  ~CServiceManager() override;
};

CServiceManager* GetServiceBroker();
