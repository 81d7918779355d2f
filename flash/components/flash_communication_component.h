// CFlashCommunicationComponent: the relay of the movies' commands and of the variable settings
// for movies, over the signals the communication hub owns.
//
// Rules: the component keeps no state besides the pointer to the hub's signals (set right after
// construction, before the component is registered). Emission is synchronous, in connection
// order; bad indexes are ignored. UI thread only.
#pragma once

#include <QString>

#include "flash/interfaces/flash_communication.h"
#include "flash/interfaces/indexed_signal.h"

// The hub's signals of the communication: the commands of movies, the variable settings for
// movies and the movies whose containers have gone.
struct CFlashCommunicationSignals {
  CIndexedSignal<void(int movieId, const QString& command, const QString& arguments)> command;
  CIndexedSignal<void(int movieId, const QString& path, const QString& value)> variable;
  CIndexedSignal<void(int movieId)> released;
};

class CFlashCommunicationComponent final : public IFlashCommunicationComponent {
 public:
  CFlashCommunicationComponent();
  CFlashCommunicationComponent(const CFlashCommunicationComponent&) = delete;
  CFlashCommunicationComponent& operator=(const CFlashCommunicationComponent&) = delete;

  void SetSignals(CFlashCommunicationSignals* hubSignals) { m_signals = hubSignals; }

  void DispatchFlashCommand(int movieId, QString command, QString arguments) override;
  int ConnectFlashCommand(CommandSlot slot) override;
  void DisconnectFlashCommand(int index) override;
  void BlockFlashCommand(int index) override;
  void UnblockFlashCommand(int index) override;
  void SetFlashVariable(int movieId, QString path, QString value) override;
  int ConnectSetFlashVariable(VariableSlot slot) override;
  void DisconnectSetFlashVariable(int index) override;
  void BlockSetFlashVariable(int index) override;
  void UnblockSetFlashVariable(int index) override;
  void ReleaseMovie(int movieId) override;

 private:
  CFlashCommunicationSignals* m_signals = nullptr;
};
