// The communication component: each operation forwards to the hub's signals.
#include "flash/components/flash_communication_component.h"

// Relays movie commands, variable settings and movie releases onto three signals the hub owns, so
// senders and listeners meet only here. Family events bind to it through kFlashCommunicationGuid,
// keep the index a connect returns and hand it back to disconnect. Until SetSignals has run,
// connects answer -1 and the other operations do nothing.
CFlashCommunicationComponent::CFlashCommunicationComponent() {
  AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid);
  AddInterface(QStringLiteral("iflashcommunicationlibcomponents"), flash::kFlashCommunicationGuid);
}

void CFlashCommunicationComponent::DispatchFlashCommand(int movieId, QString command, QString arguments) {
  // Nothing is filtered by movie here; a family event compares the movie id and object name
  // itself.
  if (m_signals) m_signals->command.Emit(movieId, command, arguments);
}

int CFlashCommunicationComponent::ConnectFlashCommand(CommandSlot slot) {
  return m_signals ? m_signals->command.Connect(std::move(slot)) : -1;
}

void CFlashCommunicationComponent::DisconnectFlashCommand(int index) {
  if (m_signals) m_signals->command.Disconnect(index);
}

void CFlashCommunicationComponent::BlockFlashCommand(int index) {
  if (m_signals) m_signals->command.Block(index);
}

void CFlashCommunicationComponent::UnblockFlashCommand(int index) {
  if (m_signals) m_signals->command.Unblock(index);
}

void CFlashCommunicationComponent::SetFlashVariable(int movieId, QString path, QString value) {
  if (m_signals) m_signals->variable.Emit(movieId, path, value);
}

int CFlashCommunicationComponent::ConnectSetFlashVariable(VariableSlot slot) {
  return m_signals ? m_signals->variable.Connect(std::move(slot)) : -1;
}

void CFlashCommunicationComponent::DisconnectSetFlashVariable(int index) {
  if (m_signals) m_signals->variable.Disconnect(index);
}

void CFlashCommunicationComponent::BlockSetFlashVariable(int index) {
  if (m_signals) m_signals->variable.Block(index);
}

void CFlashCommunicationComponent::UnblockSetFlashVariable(int index) {
  if (m_signals) m_signals->variable.Unblock(index);
}

void CFlashCommunicationComponent::ReleaseMovie(int movieId) {
  // The hub's slot passes this to its registries, which detach the movie's events; those in turn
  // disconnect their command slots through this component.
  if (m_signals) m_signals->released.Emit(movieId);
}
