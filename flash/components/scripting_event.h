// The scripting family: a movie runs JavaScript in the program's script service. "execute" hands
// its script to the view the way link scripts go (RequestScript: held while the view's script
// lock is taken), "loadscript" evaluates it at once (RunScript), so functions a movie loads stay
// for its later scripts and the lesson's links. A movie subscribes with "register" of type
// "ScriptingListener". Nothing goes back to the movie.
//
// Rules: the pattern's (flash_family.h) hold, and the event acts only while the scripting
// component is registered. The script is the root element's text, Unicode as the movie wrote it;
// one without text, or without a script service, does nothing. A script that fails is the script
// service's affair and reported to nobody.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/scripting_components.h"

class CScriptingEvent;

struct CScriptingFamily {
  using Signals = flash::CScriptingSignals;
  using Event = CScriptingEvent;
  using Component = flash::CFlashFamilyComponent<CScriptingFamily, IScriptingComponent>;
  using Lib = IScriptingComponent;

  static inline const QString kLibGuid = flash::kScriptingGuid;
  static inline const QString kRegisterType = QStringLiteral("ScriptingListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kScriptingGuid, QStringLiteral("iscriptinglibcomponents")},
  };
  static constexpr bool kLibFirst = false;

  // Both go to the script service, not through the component's signals.
  static constexpr std::array<flash::CFlashMessageSpec, 2> kMessages = {{
      {"execute", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"loadscript", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CScriptingFamily>());

using CScriptingComponent = CScriptingFamily::Component;

class CScriptingEvent final : public flash::CFlashFamilyEvent<CScriptingFamily, CScriptingEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  void ReadMessage(flash::FlashMessageTag<flash::scripting::kExecute>, const TiXmlElement& root,
                   IScriptingComponent& component);
  void ReadMessage(flash::FlashMessageTag<flash::scripting::kLoadScript>, const TiXmlElement& root,
                   IScriptingComponent& component);
};
