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
    AddInterface(QStringLiteral("iwindowcontrolhostcomponents"), flash::kWindowControlHostGuid);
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

  int ConnectContent(std::function<void(int, int, int, QString, QString)> slot) override {
    return content.Connect(slot);
  }
  void DisconnectContent(int index) override { content.Disconnect(index); }
  int ConnectText(std::function<void(int, int, int, QString)> slot) override { return text.Connect(slot); }
  void DisconnectText(int index) override { text.Disconnect(index); }
  int ConnectCapture(std::function<void(int, int, int, int, int, int, int)> slot) override {
    return capture.Connect(slot);
  }
  void DisconnectCapture(int index) override { capture.Disconnect(index); }

  int ConnectEventConsumed(std::function<void(int, bool)> slot) override { return penEvents.Connect(slot); }
  void DisconnectEventConsumed(int index) override { penEvents.Disconnect(index); }
  int ConnectSmoothInk(std::function<void(int, bool)> slot) override { return smoothInk.Connect(slot); }
  void DisconnectSmoothInk(int index) override { smoothInk.Disconnect(index); }

  // The message family's operations are its interface's own, over these signals.
  flash::CMessageSignals& FamilySignals(std::type_identity<flash::CMessageSignals>) override { return messages; }
  // So are the window-control family's.
  flash::CWindowControlSignals& FamilySignals(std::type_identity<flash::CWindowControlSignals>) override {
    return windowControl;
  }

  size_t ConnectionCount() const {
    return registerDrop.ConnectionCount() + unregisterDrop.ConnectionCount() + penEvents.ConnectionCount() +
           smoothInk.ConnectionCount() + title.ConnectionCount() + transparency.ConnectionCount() +
           zoom.ConnectionCount() + resize.ConnectionCount() +
           messages.At<flash::messages::kFlashMessage>().ConnectionCount() + MovieConnectionCount();
  }
  // The connections of the page's layers: the movie content, drag-out and window-control signals
  // (the size request aside: the page object and the Flash layer share it).
  size_t MovieConnectionCount() const {
    return dragOut.ConnectionCount() + dragOutCapture.ConnectionCount() + droppedItems.ConnectionCount() +
           content.ConnectionCount() + text.ConnectionCount() + capture.ConnectionCount() + move.ConnectionCount() +
           geometry.ConnectionCount() + resizeStart.ConnectionCount() + resizeStop.ConnectionCount() +
           close.ConnectionCount() + dragStart.ConnectionCount() + dragStop.ConnectionCount() +
           protect.ConnectionCount() + showBorder.ConnectionCount() + showTitleBar.ConnectionCount();
  }

  CIndexedSignal<void(int, QString)> registerDrop, unregisterDrop;
  flash::CMessageSignals messages;
  CIndexedSignal<void(int, bool)> penEvents, smoothInk;
  CIndexedSignal<void(int, QString, QString)> dragOut;
  CIndexedSignal<void(int, int, int, int, int)> dragOutCapture;
  CIndexedSignal<void(int, QString)> droppedItems;
  CIndexedSignal<void(int, int, int, QString, QString)> content;
  CIndexedSignal<void(int, int, int, QString)> text;
  CIndexedSignal<void(int, int, int, int, int, int, int)> capture;
  // The window-control family's signals, and the ones the page's tests raise by their names.
  flash::CWindowControlSignals windowControl;
  template <size_t I>
  using WindowSignal = CIndexedSignal<typename flash::CWindowControlSignals::MessageAt<I>::SignatureType>;
  WindowSignal<flash::window_control::kSetTitle>& title = windowControl.At<flash::window_control::kSetTitle>();
  WindowSignal<flash::window_control::kTransparent>& transparency =
      windowControl.At<flash::window_control::kTransparent>();
  WindowSignal<flash::window_control::kGetZoomRatio>& zoom = windowControl.At<flash::window_control::kGetZoomRatio>();
  WindowSignal<flash::window_control::kSetSize>& resize = windowControl.At<flash::window_control::kSetSize>();
  WindowSignal<flash::window_control::kMove>& move = windowControl.At<flash::window_control::kMove>();
  WindowSignal<flash::window_control::kGetDesktopBounds>& geometry =
      windowControl.At<flash::window_control::kGetDesktopBounds>();
  WindowSignal<flash::window_control::kDragResizeStart>& resizeStart =
      windowControl.At<flash::window_control::kDragResizeStart>();
  WindowSignal<flash::window_control::kDragResizeStop>& resizeStop =
      windowControl.At<flash::window_control::kDragResizeStop>();
  WindowSignal<flash::window_control::kClose>& close = windowControl.At<flash::window_control::kClose>();
  WindowSignal<flash::window_control::kDragStart>& dragStart = windowControl.At<flash::window_control::kDragStart>();
  WindowSignal<flash::window_control::kDragStop>& dragStop = windowControl.At<flash::window_control::kDragStop>();
  WindowSignal<flash::window_control::kProtected>& protect = windowControl.At<flash::window_control::kProtected>();
  WindowSignal<flash::window_control::kShowBorder>& showBorder = windowControl.At<flash::window_control::kShowBorder>();
  WindowSignal<flash::window_control::kShowTitleBar>& showTitleBar =
      windowControl.At<flash::window_control::kShowTitleBar>();
  std::vector<std::string> sent;

 private:
  void Log(std::string line) { sent.push_back(std::move(line)); }
};
