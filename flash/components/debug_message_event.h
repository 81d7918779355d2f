// The debug message family: a movie's commands "alert", "trace" and "warn", whose argument is
// plain text, offered to the program as signals of (movie id, text). No movie registers for it:
// the hub makes its one event, which serves every movie.
//
// Rules: the command names are compared without regard to case; the text is passed on as the
// movie sent it, neither parsed nor checked. Nothing in the program listens by default, so the
// commands change nothing until a listener connects on the host side.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/debug_message_components.h"

class CDebugMessageEvent;

struct CDebugMessageFamily {
  using Signals = flash::CDebugMessageSignals;
  using Event = CDebugMessageEvent;
  using Component =
      flash::CFlashFamilyComponent<CDebugMessageFamily, IDebugMessageHostComponent, IDebugMessageLibComponent>;
  using Lib = IDebugMessageLibComponent;

  static inline const QString kLibGuid = flash::kDebugMessageLibGuid;
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kDebugMessageHostGuid, QStringLiteral("idebugmessagehostcomponents")},
      {flash::kDebugMessageLibGuid, QStringLiteral("idebugmessagelibcomponents")},
  };

  // The names are the movies' command names; the argument is the text as it came.
  static constexpr std::array<flash::CFlashMessageSpec, 3> kMessages = {{
      {"alert", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"trace", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"warn", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CDebugMessageFamily>());

using CDebugMessageComponent = CDebugMessageFamily::Component;

// The one event: it has no subscription, so its object name, variable name and version stay
// empty and it has no movie id.
class CDebugMessageEvent final : public IFlashEvent {
 public:
  explicit CDebugMessageEvent(const flash::CFlashHubServices& services);

  // Every command of every movie: the three names go to their signals.
  void OnFlashCommand(const int& movieId, const QString& command, const QString& arguments);
};
