// The scripting family's one interface, IScriptingComponent: its two messages, a script a movie
// asks to run through the view ("execute") and one it has evaluated at once ("loadscript"), each
// with its emit and its four connection operations. A movie's scripting event checks that the
// component is registered and then hands the script to the script service itself; nothing in the
// program emits or connects to the two messages.
//
// Rules: as every family's: the movie id comes first, disconnect, block and unblock with an index
// that is no live connection do nothing. UI thread only.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"

namespace flash {
inline const QString kScriptingGuid = QStringLiteral("{3D51F7B4-5A4A-492e-A58D-2C3F883246B3}");

namespace scripting {
enum Message : size_t { kExecute, kLoadScript };
}
using CScriptingSignals =
    CFlashFamilySignals<FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& script)>,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& script)>>;
// One interface holds both sides: the two emits and the two groups of four.
static_assert(CScriptingSignals::kHostOperations + CScriptingSignals::kLibOperations == 10);
}  // namespace flash

class IScriptingComponent : public flash::IFlashFamilyInterface<flash::CScriptingSignals, flash::FlashSide::kLib>,
                            public flash::IFlashFamilyInterface<flash::CScriptingSignals, flash::FlashSide::kHost> {
  using LibSide = flash::IFlashFamilyInterface<flash::CScriptingSignals, flash::FlashSide::kLib>;
  using HostSide = flash::IFlashFamilyInterface<flash::CScriptingSignals, flash::FlashSide::kHost>;

 protected:
  template <size_t I>
  using Slot = flash::CScriptingSignals::SlotAt<I>;
  using HostSide::BlockMessage;
  using HostSide::ConnectMessage;
  using HostSide::DisconnectMessage;
  using HostSide::UnblockMessage;
  using LibSide::EmitMessage;

 public:
  using LibSide::FamilySignals;

  virtual void Execute(int movieId, QString script) { EmitMessage<flash::scripting::kExecute>(movieId, script); }
  PAGORA_FLASH_CONNECT_GROUP(Execute, flash::scripting::kExecute)
  virtual void LoadScript(int movieId, QString script) { EmitMessage<flash::scripting::kLoadScript>(movieId, script); }
  PAGORA_FLASH_CONNECT_GROUP(LoadScript, flash::scripting::kLoadScript)
};
