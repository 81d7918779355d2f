// The player connection's events, handed to the container.
#include "flash/player/flash_event_handler.h"

#include "flash/player/windowless_flash_container.h"

// Forwards player events at once and keeps nothing; only a command changes form, from QString to
// the UTF-8 std::string the container's OnFlashCommand takes.
void CFlashEventHandler::OnFrame(const QImage& frame) { m_container->OnFrame(frame); }

void CFlashEventHandler::OnFlashCommand(const QString& command, const QString& arguments) {
  m_container->OnFlashCommand(command.toStdString(), arguments.toStdString());
}

void CFlashEventHandler::OnPlayerFailed(const QString& reason) { m_container->OnPlayerFailed(reason); }
