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
#include "flash/interfaces/injection_components.h"
#include "flash/interfaces/message_components.h"
#include "flash/interfaces/pen_components.h"

namespace flash {
inline const QString kDragDropHostGuid = QStringLiteral("{2A6144C3-BE33-468e-B040-559B52EE5023}");
inline const QString kDragDropLibGuid = QStringLiteral("{8C3EE321-B79C-45ad-ADE4-C04188647EF0}");
inline const QString kWindowControlHostGuid = QStringLiteral("{0CF474D8-5681-47a4-964C-A884506E8F63}");
}  // namespace flash

// Movies registering as drop targets.
class IDragDropHostComponent : public virtual IGenericBase {
 public:
  virtual int ConnectRegisterDropTarget(std::function<void(int movieId, QString text)> slot) = 0;
  virtual void DisconnectRegisterDropTarget(int index) = 0;
  virtual int ConnectUnregisterDropTarget(std::function<void(int movieId, QString text)> slot) = 0;
  virtual void DisconnectUnregisterDropTarget(int index) = 0;
};

// Drag notifications sent to the movies.
class IDragDropLibComponent : public virtual IGenericBase {
 public:
  virtual void SendDragEnter(int movieId, QString text, QString typeName) = 0;
  virtual void SendDragOver(int movieId, int x, int y) = 0;
  // Also sent when a drop fails.
  virtual void SendDragLeave(int movieId) = 0;
  virtual void SendDrop(int movieId, QString dndData, QString typeName) = 0;
  // Content a movie drags out of itself (data of the type "svg", "file" or "text"), a region of
  // the movie dragged out as a picture, and the text of items dropped on a movie.
  virtual int ConnectDragOut(std::function<void(int movieId, QString data, QString type)> slot) = 0;
  virtual void DisconnectDragOut(int index) = 0;
  virtual int ConnectDragOutCapture(
      std::function<void(int movieId, int left, int top, int right, int bottom)> slot) = 0;
  virtual void DisconnectDragOutCapture(int index) = 0;
  virtual int ConnectDroppedItems(std::function<void(int movieId, QString text)> slot) = 0;
  virtual void DisconnectDroppedItems(int index) = 0;
};

// A movie changing its window: title, transparency, zoom report and size.
class IWindowControlHostComponent : public virtual IGenericBase {
 public:
  virtual int ConnectSetTitle(std::function<void(int movieId, QString title)> slot) = 0;
  virtual void DisconnectSetTitle(int index) = 0;
  virtual int ConnectSetTransparency(std::function<void(int movieId, bool forced, bool liveHit)> slot) = 0;
  virtual void DisconnectSetTransparency(int index) = 0;
  virtual int ConnectRequestZoom(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectRequestZoom(int index) = 0;
  virtual int ConnectResize(std::function<void(int movieId, int width, int height)> slot) = 0;
  virtual void DisconnectResize(int index) = 0;
  // Moving the movie's object by a distance, asking where it lies, repainting the page.
  virtual int ConnectMove(std::function<void(int movieId, int dx, int dy)> slot) = 0;
  virtual void DisconnectMove(int index) = 0;
  virtual int ConnectGeometryRequest(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectGeometryRequest(int index) = 0;
  virtual int ConnectRedrawRequest(std::function<void()> slot) = 0;
  virtual void DisconnectRedrawRequest(int index) = 0;
  // The movie driving its object as the pointer would: drag, resize, close, protect, decorations.
  virtual int ConnectDragResizeStart(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectDragResizeStart(int index) = 0;
  virtual int ConnectDragResizeStop(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectDragResizeStop(int index) = 0;
  virtual int ConnectClose(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectClose(int index) = 0;
  virtual int ConnectDragStart(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectDragStart(int index) = 0;
  virtual int ConnectDragStop(std::function<void(int movieId)> slot) = 0;
  virtual void DisconnectDragStop(int index) = 0;
  virtual int ConnectProtected(
      std::function<void(int movieId, int x, int y, int width, int height, bool isProtected)> slot) = 0;
  virtual void DisconnectProtected(int index) = 0;
  virtual int ConnectShowBorder(std::function<void(int movieId, bool show)> slot) = 0;
  virtual void DisconnectShowBorder(int index) = 0;
  virtual int ConnectShowTitleBar(std::function<void(int movieId, bool show)> slot) = 0;
  virtual void DisconnectShowTitleBar(int index) = 0;
};
