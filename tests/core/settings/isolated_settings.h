// Fresh registry stores for one test, and a settings store that decides its INI redirection anew;
// everything is put back when the object goes.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/settings/settings_store.h"
#include "platform/win/registry.h"
#include "support/environment.h"

class CIsolatedSettings {
 public:
  CIsolatedSettings() : m_folder(testing_support::MakeTempFolder("settings")) {
    m_user = Swap("PAGORA_USER_REGISTRY", m_folder + "/user");
    m_machine = Swap("PAGORA_MACHINE_REGISTRY", m_folder + "/machine");
    platform::ForgetLoadedRegistry();
    ResetIniSettingsDecision();
  }
  ~CIsolatedSettings() {
    Restore("PAGORA_USER_REGISTRY", m_user);
    Restore("PAGORA_MACHINE_REGISTRY", m_machine);
    platform::ForgetLoadedRegistry();
    ResetIniSettingsDecision();
  }
  CIsolatedSettings(const CIsolatedSettings&) = delete;
  CIsolatedSettings& operator=(const CIsolatedSettings&) = delete;

  // A folder of the test's own.
  const std::string& Folder() const { return m_folder; }
  // From now on a user cannot write HKEY_LOCAL_MACHINE.
  void MakeMachineStoreReadOnly() const {
    std::string machine = m_folder + "/machine";
    ::mkdir(machine.c_str(), 0700);
    ::chmod(machine.c_str(), 0500);
  }

 private:
  static std::optional<std::string> Swap(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name, value.c_str(), 1);
    return previous;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

  std::string m_folder;
  std::optional<std::string> m_user;
  std::optional<std::string> m_machine;
};
