// The debug message family's two interfaces: a movie's "alert", "trace" and "warn" commands as
// signals of (movie id, text). Program code that wants a movie's diagnostics (a log window)
// connects on the host side; the one built-in event emits on the lib side.
//
// Rules: any movie may send the three commands, registered or not; the text arrives as the movie
// sent it, unparsed. Disconnect, block and unblock with an index that is no live connection do
// nothing, as in every family.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"

namespace flash {
inline const QString kDebugMessageHostGuid = QStringLiteral("{DC4D5F2F-2B84-416d-806B-BA68E05A25FC}");
inline const QString kDebugMessageLibGuid = QStringLiteral("{0FEDF6CF-3B01-4727-BB11-E6D7A83385A0}");

namespace debug_messages {
enum Message : size_t { kAlert, kTrace, kWarn };
}
using CDebugMessageSignals =
    CFlashFamilySignals<FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& text)>,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& text)>,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& text)>>;
static_assert(CDebugMessageSignals::kHostOperations == 12 && CDebugMessageSignals::kLibOperations == 3);
}  // namespace flash

class IDebugMessageHostComponent
    : public flash::IFlashFamilyInterface<flash::CDebugMessageSignals, flash::FlashSide::kHost> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(Alert, flash::debug_messages::kAlert)
  PAGORA_FLASH_CONNECT_GROUP(Trace, flash::debug_messages::kTrace)
  PAGORA_FLASH_CONNECT_GROUP(Warn, flash::debug_messages::kWarn)
};

class IDebugMessageLibComponent
    : public flash::IFlashFamilyInterface<flash::CDebugMessageSignals, flash::FlashSide::kLib> {
 public:
  virtual void Alert(int movieId, QString text) { EmitMessage<flash::debug_messages::kAlert>(movieId, text); }
  virtual void Trace(int movieId, QString text) { EmitMessage<flash::debug_messages::kTrace>(movieId, text); }
  virtual void Warn(int movieId, QString text) { EmitMessage<flash::debug_messages::kWarn>(movieId, text); }
};
