// Fakes of the Flash host components, registered with the service broker by tests: each keeps
// its signals as indexed signals the test emits, and the drag-and-drop component records what is
// sent to the movies.
#pragma once

#include <string>
#include <vector>

#include "flash/interfaces/host_components.h"
#include "flash/interfaces/indexed_signal.h"

class CFlashHostComponentsFake final : public IDragDropHostComponent,
                                       public IDragDropLibComponent,
                                       public IPenHostComponent,
                                       public IWindowControlHostComponent,
                                       public IMessageHostComponent,
                                       public IInjectionHostComponent {
 public:
  CFlashHostComponentsFake() {
    AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid);
    AddInterface(QStringLiteral("idragdrophost"), flash::kDragDropHostGuid);
    AddInterface(QStringLiteral("idragdroplib"), flash::kDragDropLibGuid);
    AddInterface(QStringLiteral("ipenhost"), flash::kPenHostGuid);
    AddInterface(QStringLiteral("iwindowcontrolhost"), flash::kWindowControlHostGuid);
    AddInterface(QStringLiteral("imessagehost"), flash::kMessageHostGuid);
    AddInterface(QStringLiteral("iinjectionhost"), flash::kInjectionHostGuid);
  }

  int ConnectRegisterDropTarget(std::function<void(int, QString)> slot) override { return registerDrop.Connect(slot); }
  void DisconnectRegisterDropTarget(int index) override { registerDrop.Disconnect(index); }
  int ConnectUnregisterDropTarget(std::function<void(int, QString)> slot) override {
    return unregisterDrop.Connect(slot);
  }
  void DisconnectUnregisterDropTarget(int index) override { unregisterDrop.Disconnect(index); }

  void SendDragEnter(int id, QString text, QString type) override {
    Log("enter " + std::to_string(id) + " [" + text.toStdString() + "] " + type.toStdString());
  }
  void SendDragOver(int id, int x, int y) override {
    Log("over " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void SendDragLeave(int id) override { Log("leave " + std::to_string(id)); }
  void SendDrop(int id, QString data, QString type) override {
    Log("drop " + std::to_string(id) + " " + type.toStdString() + " " + data.toStdString());
  }

  int ConnectDragOut(std::function<void(int, QString, QString)> slot) override { return dragOut.Connect(slot); }
  void DisconnectDragOut(int index) override { dragOut.Disconnect(index); }
  int ConnectDragOutCapture(std::function<void(int, int, int, int, int)> slot) override {
    return dragOutCapture.Connect(slot);
  }
  void DisconnectDragOutCapture(int index) override { dragOutCapture.Disconnect(index); }
  int ConnectDroppedItems(std::function<void(int, QString)> slot) override { return droppedItems.Connect(slot); }
  void DisconnectDroppedItems(int index) override { droppedItems.Disconnect(index); }

  // The injection family's operations are its interface's own, over these signals; the test
  // raises its messages with content, text and capture.
  flash::CInjectionSignals& FamilySignals(std::type_identity<flash::CInjectionSignals>) override { return injection; }
  void content(int id, int x, int y, const QString& type, const QString& data) {
    injection.At<flash::injection::kInjectXml>().Emit(id, x, y, type, data);
  }
  void text(int id, int x, int y, const QString& text) {
    injection.At<flash::injection::kInjectText>().Emit(id, x, y, text);
  }
  void capture(int id, int x, int y, LONG left, LONG top, LONG right, LONG bottom) {
    injection.At<flash::injection::kInjectScreenCapture>().Emit(id, x, y, RECT{left, top, right, bottom});
  }

  int ConnectMove(std::function<void(int, int, int)> slot) override { return move.Connect(slot); }
  void DisconnectMove(int index) override { move.Disconnect(index); }
  int ConnectGeometryRequest(std::function<void(int)> slot) override { return geometry.Connect(slot); }
  void DisconnectGeometryRequest(int index) override { geometry.Disconnect(index); }
  int ConnectRedrawRequest(std::function<void()> slot) override { return redraw.Connect(slot); }
  void DisconnectRedrawRequest(int index) override { redraw.Disconnect(index); }
  int ConnectDragResizeStart(std::function<void(int)> slot) override { return resizeStart.Connect(slot); }
  void DisconnectDragResizeStart(int index) override { resizeStart.Disconnect(index); }
  int ConnectDragResizeStop(std::function<void(int)> slot) override { return resizeStop.Connect(slot); }
  void DisconnectDragResizeStop(int index) override { resizeStop.Disconnect(index); }
  int ConnectClose(std::function<void(int)> slot) override { return close.Connect(slot); }
  void DisconnectClose(int index) override { close.Disconnect(index); }
  int ConnectDragStart(std::function<void(int)> slot) override { return dragStart.Connect(slot); }
  void DisconnectDragStart(int index) override { dragStart.Disconnect(index); }
  int ConnectDragStop(std::function<void(int)> slot) override { return dragStop.Connect(slot); }
  void DisconnectDragStop(int index) override { dragStop.Disconnect(index); }
  int ConnectProtected(std::function<void(int, int, int, int, int, bool)> slot) override {
    return protect.Connect(slot);
  }
  void DisconnectProtected(int index) override { protect.Disconnect(index); }
  int ConnectShowBorder(std::function<void(int, bool)> slot) override { return showBorder.Connect(slot); }
  void DisconnectShowBorder(int index) override { showBorder.Disconnect(index); }
  int ConnectShowTitleBar(std::function<void(int, bool)> slot) override { return showTitleBar.Connect(slot); }
  void DisconnectShowTitleBar(int index) override { showTitleBar.Disconnect(index); }

  int ConnectSetTitle(std::function<void(int, QString)> slot) override { return title.Connect(slot); }
  void DisconnectSetTitle(int index) override { title.Disconnect(index); }
  int ConnectSetTransparency(std::function<void(int, bool, bool)> slot) override { return transparency.Connect(slot); }
  void DisconnectSetTransparency(int index) override { transparency.Disconnect(index); }
  int ConnectRequestZoom(std::function<void(int)> slot) override { return zoom.Connect(slot); }
  void DisconnectRequestZoom(int index) override { zoom.Disconnect(index); }
  int ConnectResize(std::function<void(int, int, int)> slot) override { return resize.Connect(slot); }
  void DisconnectResize(int index) override { resize.Disconnect(index); }

  // The message family's operations are its interface's own, over these signals.
  flash::CMessageSignals& FamilySignals(std::type_identity<flash::CMessageSignals>) override { return messages; }
  // So are the pen position family's; the test raises the movie's two answers.
  flash::CPenSignals& FamilySignals(std::type_identity<flash::CPenSignals>) override { return pen; }

  size_t ConnectionCount() const {
    return registerDrop.ConnectionCount() + unregisterDrop.ConnectionCount() + penEvents.ConnectionCount() +
           smoothInk.ConnectionCount() + title.ConnectionCount() + transparency.ConnectionCount() +
           zoom.ConnectionCount() + resize.ConnectionCount() +
           messages.At<flash::messages::kFlashMessage>().ConnectionCount() + MovieConnectionCount();
  }
  // The connections of the page's layers: the movie content, drag-out and window-control signals.
  size_t MovieConnectionCount() const {
    return dragOut.ConnectionCount() + dragOutCapture.ConnectionCount() + droppedItems.ConnectionCount() +
           injection.At<flash::injection::kInjectXml>().ConnectionCount() +
           injection.At<flash::injection::kInjectText>().ConnectionCount() +
           injection.At<flash::injection::kInjectScreenCapture>().ConnectionCount() + move.ConnectionCount() +
           geometry.ConnectionCount() + redraw.ConnectionCount() + resizeStart.ConnectionCount() +
           resizeStop.ConnectionCount() + close.ConnectionCount() + dragStart.ConnectionCount() +
           dragStop.ConnectionCount() + protect.ConnectionCount() + showBorder.ConnectionCount() +
           showTitleBar.ConnectionCount();
  }

  CIndexedSignal<void(int, QString)> registerDrop, unregisterDrop, title;
  flash::CMessageSignals messages;
  flash::CPenSignals pen;
  CIndexedSignal<void(int, bool)>& penEvents = pen.At<flash::pen::kEventConsumed>();
  CIndexedSignal<void(int, bool)>& smoothInk = pen.At<flash::pen::kSmoothInk>();
  CIndexedSignal<void(int, bool, bool)> transparency;
  CIndexedSignal<void(int)> zoom;
  CIndexedSignal<void(int, int, int)> resize, move;
  CIndexedSignal<void(int, QString, QString)> dragOut;
  CIndexedSignal<void(int, int, int, int, int)> dragOutCapture;
  CIndexedSignal<void(int, QString)> droppedItems;
  flash::CInjectionSignals injection;
  CIndexedSignal<void(int)> geometry, resizeStart, resizeStop, close, dragStart, dragStop;
  CIndexedSignal<void()> redraw;
  CIndexedSignal<void(int, int, int, int, int, bool)> protect;
  CIndexedSignal<void(int, bool)> showBorder, showTitleBar;
  std::vector<std::string> sent;

 private:
  void Log(std::string line) { sent.push_back(std::move(line)); }
};
