// The injection family's two interfaces: a movie putting new objects on its page at a point of
// its own coordinates — a text, typed content ("svg" or "file"), or a picture of an area of its
// own display. The movies' events send on the lib side; the page engine's Flash layer connects on
// the host side and makes the objects.
//
// Rules: every handler receives the movie id of the message and acts only for a movie of its own
// page. Coordinates are the movie's; texts are Unicode as the movie wrote them. Nothing goes back
// to the movie. Disconnect, block and unblock with an index that is no live connection do
// nothing, as in every family.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"
#include "platform/win/types.h"

namespace flash {
inline const QString kInjectionHostGuid = QStringLiteral("{C5632529-1933-4077-BB3D-260BAEB2AD4A}");
inline const QString kInjectionLibGuid = QStringLiteral("{9B2B25CB-4AFE-4b21-850D-1F480CC6AE10}");

namespace injection {
enum Message : size_t { kInjectText, kInjectXml, kInjectScreenCapture };
}
using CInjectionSignals =
    CFlashFamilySignals<FlashMessage<FlashDirection::kToProgram, void(int movieId, int x, int y, const QString& text)>,
                        FlashMessage<FlashDirection::kToProgram,
                                     void(int movieId, int x, int y, const QString& type, const QString& content)>,
                        FlashMessage<FlashDirection::kToProgram, void(int movieId, int x, int y, const RECT& area)>>;
static_assert(CInjectionSignals::kHostOperations == 12 && CInjectionSignals::kLibOperations == 3);
}  // namespace flash

class IInjectionHostComponent : public flash::IFlashFamilyInterface<flash::CInjectionSignals, flash::FlashSide::kHost> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(InjectText, flash::injection::kInjectText)
  PAGORA_FLASH_CONNECT_GROUP(InjectXml, flash::injection::kInjectXml)
  PAGORA_FLASH_CONNECT_GROUP(InjectScreenCapture, flash::injection::kInjectScreenCapture)
};

class IInjectionLibComponent : public flash::IFlashFamilyInterface<flash::CInjectionSignals, flash::FlashSide::kLib> {
 public:
  virtual void SendInjectText(int movieId, int x, int y, QString text) {
    EmitMessage<flash::injection::kInjectText>(movieId, x, y, text);
  }
  virtual void SendInjectXml(int movieId, int x, int y, QString type, QString content) {
    EmitMessage<flash::injection::kInjectXml>(movieId, x, y, type, content);
  }
  virtual void SendInjectScreenCapture(int movieId, int x, int y, RECT area) {
    EmitMessage<flash::injection::kInjectScreenCapture>(movieId, x, y, area);
  }
};
