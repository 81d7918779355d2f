// The message family's two interfaces: the general text channel between a movie and the program,
// one message each way. The program sends a text to a movie with SendHostMessage and hears what
// movies send through ConnectFlashMessage; the movies' events use the lib side.
//
// Rules: every handler receives the movie id of the message; the host side hears the messages of
// every movie, so a listener acts only for the movie it belongs to. Texts are Unicode both ways.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"

namespace flash {
inline const QString kMessageHostGuid = QStringLiteral("{3CE6F500-DCE2-46dd-B047-5DDF6E137DC5}");
inline const QString kMessageLibGuid = QStringLiteral("{81FA1DF5-5079-4189-A913-FD67981DA6B0}");

namespace messages {
enum Message : size_t { kHostMessage, kFlashMessage };
}
using CMessageSignals =
    CFlashFamilySignals<FlashMessage<FlashDirection::kToMovie, void(int movieId, const QString& text)>,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& text)>>;
static_assert(CMessageSignals::kHostOperations == 5 && CMessageSignals::kLibOperations == 5);
}  // namespace flash

class IMessageHostComponent : public flash::IFlashFamilyInterface<flash::CMessageSignals, flash::FlashSide::kHost> {
 public:
  virtual void SendHostMessage(int movieId, QString text) { EmitMessage<flash::messages::kHostMessage>(movieId, text); }
  PAGORA_FLASH_CONNECT_GROUP(FlashMessage, flash::messages::kFlashMessage)
};

class IMessageLibComponent : public flash::IFlashFamilyInterface<flash::CMessageSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(HostMessage, flash::messages::kHostMessage)
  virtual void SendFlashMessage(int movieId, QString text) {
    EmitMessage<flash::messages::kFlashMessage>(movieId, text);
  }
};
