// The persistence family: a movie registered with "register" of type "PersistenceListener" hands
// over its state ("OnSetState" with the state text and "resource" children) and is handed it
// back, asked to write it and to restore its initial state.
//
// Rules: the family is its table plus two handlers. An incoming state needs text as the root's
// first child; its resources are rebuilt as bare "resource" elements with the XLink namespace,
// and a resource whose href is not a relative path inside the movie's files (absolute, with a
// drive, or climbing with "..") is dropped. The state goes back in CDATA (split at "]]>"), the
// resources as elements when they are well-formed, else not at all. The pattern's rules
// (flash_family.h) hold otherwise.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/persistence_components.h"

class CPersistenceEvent;

struct CPersistenceFamily {
  using Signals = flash::CPersistenceSignals;
  using Event = CPersistenceEvent;
  using Component =
      flash::CFlashFamilyComponent<CPersistenceFamily, IPersistenceHostComponent, IPersistenceLibComponent>;
  using Lib = IPersistenceLibComponent;

  static inline const QString kLibGuid = flash::kPersistenceLibGuid;
  static inline const QString kRegisterType = QStringLiteral("PersistenceListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kPersistenceHostGuid, QStringLiteral("ipersistencehostcomponents")},
      {flash::kPersistenceLibGuid, QStringLiteral("ipersistencelibcomponents")},
  };
  // Its events connect to the lib interface first.
  static constexpr bool kLibFirst = true;

  using P = flash::FlashPayload;
  // Both directions of the state use one root name.
  static constexpr std::array<flash::CFlashMessageSpec, 4> kMessages = {{
      {"OnSetState", flash::FlashDirection::kToMovie, {{P::kByHandler}}},
      {"OnRestoreInitial", flash::FlashDirection::kToMovie, {}},
      {"OnWriteState", flash::FlashDirection::kToMovie, {}},
      {"OnSetState", flash::FlashDirection::kToProgram, {{P::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CPersistenceFamily>());

using CPersistenceComponent = CPersistenceFamily::Component;

class CPersistenceEvent final : public flash::CFlashFamilyEvent<CPersistenceFamily, CPersistenceEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  // The "resource" children of the element, rebuilt; empty when there are none.
  static QString ExtractResources(const TiXmlElement& root);

  void ReadMessage(flash::FlashMessageTag<flash::persistence::kMovieSetState>, const TiXmlElement& root,
                   IPersistenceLibComponent& lib);
  void WriteMessage(flash::FlashMessageTag<flash::persistence::kSetState>, IKAVRAXMLWriter& writer,
                    const QString& state, const QString& resources);
};
