// The host components of the Flash integration as the page objects reach them through the service
// broker: the operations a Flash object connects to or sends through, and the GUID strings they
// are registered under.
//
// Rules: every Connect answers an index that the matching Disconnect takes; handlers receive the
// movie id of the message and act only for their own movie. A component that is not registered is
// simply absent: its users skip the step. The components themselves are the Flash integration's;
// these are their interfaces only, so earlier floors may include this header.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"
#include "flash/interfaces/drag_and_drop_components.h"
#include "flash/interfaces/message_components.h"
#include "flash/interfaces/persistence_components.h"
#include "flash/interfaces/text_recognition_components.h"
#include "flash/interfaces/window_control_components.h"

namespace flash {
inline const QString kPenHostGuid = QStringLiteral("{9FC376F6-5354-4c02-BC1F-174E55CB6843}");
inline const QString kInjectionHostGuid = QStringLiteral("{C5632529-1933-4077-BB3D-260BAEB2AD4A}");
}  // namespace flash

// Content a movie puts on the page at a movie point: typed data ("svg" or "file"), plain text, and
// a region of the movie as a picture.
class IInjectionHostComponent : public virtual IGenericBase {
 public:
  virtual int ConnectContent(std::function<void(int movieId, int x, int y, QString type, QString data)> slot) = 0;
  virtual void DisconnectContent(int index) = 0;
  virtual int ConnectText(std::function<void(int movieId, int x, int y, QString text)> slot) = 0;
  virtual void DisconnectText(int index) = 0;
  virtual int ConnectCapture(
      std::function<void(int movieId, int x, int y, int left, int top, int right, int bottom)> slot) = 0;
  virtual void DisconnectCapture(int index) = 0;
};

// A movie asking for pen input, and for smoothed pen moves.
class IPenHostComponent : public virtual IGenericBase {
 public:
  virtual int ConnectEventConsumed(std::function<void(int movieId, bool value)> slot) = 0;
  virtual void DisconnectEventConsumed(int index) = 0;
  virtual int ConnectSmoothInk(std::function<void(int movieId, bool value)> slot) = 0;
  virtual void DisconnectSmoothInk(int index) = 0;
};
