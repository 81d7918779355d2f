// CFlashCommunicationHub: the one object that owns the Flash messaging: a listener registry per
// family (signals, component, events), the communication component with its signals, and the
// "register" handler that makes a family's event for a movie.
//
// Rules: members are built in declaration order and go in the reverse order: the families that
// movies register for, then the communication component and its signals, then the debug family,
// whose one event the constructor makes last. Each component is registered with the broker as it
// is built; the communication component after the hub's own handler is connected, so the hub
// hears every command first. A "register" with a type of no family is logged and creates
// nothing; bad XML is ignored without a word. When a movie's container goes (ReleaseMovie), its
// events of every family go with their connections. The process has one hub
// (GetFlashCommunicationHub); tests build their own over their own broker. UI thread only.
#pragma once

#include <QString>

#include "flash/components/debug_message_event.h"
#include "flash/components/drag_and_drop_event.h"
#include "flash/components/flash_communication_component.h"
#include "flash/components/flash_family.h"
#include "flash/components/injection_event.h"
#include "flash/components/message_event.h"
#include "flash/components/pen_tray_event.h"
#include "flash/components/pen_xy_event.h"
#include "flash/components/persistence_event.h"
#include "flash/components/scripting_event.h"
#include "flash/components/text_recognition_event.h"
#include "flash/components/window_control_event.h"

// The registries of the given families, built in this order, each a member of its own.
template <class... Families>
class CFlashRegistryChain {
 public:
  explicit CFlashRegistryChain(const flash::CFlashHubServices&) {}
  bool AddListener(const QString&, int, const QString&, const QString&, const QString&) { return false; }
  void ReleaseMovie(int) {}
};

template <class Family, class... Rest>
class CFlashRegistryChain<Family, Rest...> {
 public:
  explicit CFlashRegistryChain(const flash::CFlashHubServices& services) : m_first(services), m_rest(services) {}

  // The listener of the family whose "register" type the type is (without regard to case).
  bool AddListener(const QString& type, int movieId, const QString& objectName, const QString& variableName,
                   const QString& version) {
    if (type.compare(Family::kRegisterType, Qt::CaseInsensitive) != 0)
      return m_rest.AddListener(type, movieId, objectName, variableName, version);
    m_first.AddListener(movieId, objectName, variableName, version);
    return true;
  }
  void ReleaseMovie(int movieId) {
    m_first.ReleaseMovie(movieId);
    m_rest.ReleaseMovie(movieId);
  }
  template <class Wanted>
  flash::CFlashListenerRegistry<Wanted>& Registry() {
    if constexpr (std::is_same_v<Wanted, Family>) {
      return m_first;
    } else {
      return m_rest.template Registry<Wanted>();
    }
  }

 private:
  flash::CFlashListenerRegistry<Family> m_first;
  CFlashRegistryChain<Rest...> m_rest;
};

class CFlashCommunicationHub {
 public:
  // The families movies register for, in the order they are built: persistence, pen position,
  // pen tray, text recognition, injection, scripting, window control, drag and drop, messages
  // (each goes in its place as it is built).
  using Registries =
      CFlashRegistryChain<CPersistenceFamily, CPenFamily, CPenTrayFamily, CTextRecognitionFamily, CInjectionFamily,
                          CScriptingFamily, CWindowControlFamily, CDragAndDropFamily, CMessageFamily>;

  explicit CFlashCommunicationHub(flash::CFlashHubServices services);
  CFlashCommunicationHub(const CFlashCommunicationHub&) = delete;
  CFlashCommunicationHub& operator=(const CFlashCommunicationHub&) = delete;

  // The "register" handler on the command signal.
  void OnFlashCommand(int movieId, const QString& command, const QString& arguments);

  template <class Family>
  flash::CFlashListenerRegistry<Family>& Registry() {
    if constexpr (std::is_same_v<Family, CDebugMessageFamily>) {
      return m_debug;
    } else {
      return m_registries.template Registry<Family>();
    }
  }
  CFlashCommunicationComponent& Communication() { return m_communication; }

 private:
  void OnMovieReleased(int movieId);

  flash::CFlashHubServices m_services;
  Registries m_registries;
  CFlashCommunicationComponent m_communication;
  CFlashCommunicationSignals m_signals;
  flash::CFlashListenerRegistry<CDebugMessageFamily> m_debug;
};
