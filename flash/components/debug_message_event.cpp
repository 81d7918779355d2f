// The debug message family's event: commands matched by name, passed on unparsed.
#include "flash/components/debug_message_event.h"

#include <utility>

// Without the communication component nothing is connected, and the event is still built but gets
// no commands.
CDebugMessageEvent::CDebugMessageEvent(const flash::CFlashHubServices&) {
  CComponentRef<IFlashCommunicationComponent> communicationRef;
  if (IFlashCommunicationComponent* communication =
          communicationRef.Bind(flash::kFlashCommunicationGuid) ? communicationRef.Get() : nullptr) {
    communication->ConnectFlashCommand([this](int movieId, const QString& command, const QString& arguments) {
      OnFlashCommand(movieId, command, arguments);
    });
  }
}

void CDebugMessageEvent::OnFlashCommand(const int& movieId, const QString& command, const QString& arguments) {
  // The library is looked up again for each command, so one that is missing now drops only this
  // command.
  CComponentRef<IDebugMessageLibComponent> libRef;
  IDebugMessageLibComponent* lib = libRef.Bind(CDebugMessageFamily::kLibGuid) ? libRef.Get() : nullptr;
  if (!lib) return;
  const std::string name = command.toStdString();
  auto& familySignals = lib->FamilySignals(std::type_identity<flash::CDebugMessageSignals>{});
  [&]<size_t... I>(std::index_sequence<I...>) {
    (void)((flash::SameFlashName(CDebugMessageFamily::kMessages[I].name, name) &&
            (familySignals.template At<I>().Emit(movieId, arguments), true)) ||
           ...);
  }
  (std::make_index_sequence<CDebugMessageFamily::kMessages.size()>{});
}
