// CScriptHost: the JavaScript engine of the process and the three script services over it (the
// script service, the page navigator and the document mutator), and RegisterScriptServices, which
// makes them reachable through the service broker.
//
// Rules: the program's main makes one host before anything else runs and keeps it to the end; it
// starts the engine (once per process) and its end takes the services out of the broker, ends
// them in reverse order and shuts the engine down. Without a host, or before RegisterScriptServices,
// the broker has none of the three and scripts do nothing. The Flash integration implements both.
// UI thread only.
#pragma once

#include <memory>

class CScriptHost {
 public:
  CScriptHost();
  ~CScriptHost();
  CScriptHost(const CScriptHost&) = delete;
  CScriptHost& operator=(const CScriptHost&) = delete;

  struct CServices;

 private:
  std::unique_ptr<CServices> m_services;
  bool m_engineStarted = false;
};

// Registers the host's services with the broker (script service, navigator, mutator, in this
// order); nothing without a host.
void RegisterScriptServices();
