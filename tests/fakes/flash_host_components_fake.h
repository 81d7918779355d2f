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
                                       public IMessageHostComponent {
 public:
  CFlashHostComponentsFake() {
    AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid);
    AddInterface(QStringLiteral("idragdrophost"), flash::kDragDropHostGuid);
    AddInterface(QStringLiteral("idragdroplib"), flash::kDragDropLibGuid);
    AddInterface(QStringLiteral("ipenhost"), flash::kPenHostGuid);
    AddInterface(QStringLiteral("iwindowcontrolhost"), flash::kWindowControlHostGuid);
    AddInterface(QStringLiteral("imessagehost"), flash::kMessageHostGuid);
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

  int ConnectEventConsumed(std::function<void(int, bool)> slot) override { return penEvents.Connect(slot); }
  void DisconnectEventConsumed(int index) override { penEvents.Disconnect(index); }
  int ConnectSmoothInk(std::function<void(int, bool)> slot) override { return smoothInk.Connect(slot); }
  void DisconnectSmoothInk(int index) override { smoothInk.Disconnect(index); }

  int ConnectSetTitle(std::function<void(int, QString)> slot) override { return title.Connect(slot); }
  void DisconnectSetTitle(int index) override { title.Disconnect(index); }
  int ConnectSetTransparency(std::function<void(int, bool, bool)> slot) override { return transparency.Connect(slot); }
  void DisconnectSetTransparency(int index) override { transparency.Disconnect(index); }
  int ConnectRequestZoom(std::function<void(int)> slot) override { return zoom.Connect(slot); }
  void DisconnectRequestZoom(int index) override { zoom.Disconnect(index); }
  int ConnectResize(std::function<void(int, int, int)> slot) override { return resize.Connect(slot); }
  void DisconnectResize(int index) override { resize.Disconnect(index); }

  int ConnectFlashMessage(std::function<void(int, QString)> slot) override { return message.Connect(slot); }
  void DisconnectFlashMessage(int index) override { message.Disconnect(index); }

  size_t ConnectionCount() const {
    return registerDrop.ConnectionCount() + unregisterDrop.ConnectionCount() + penEvents.ConnectionCount() +
           smoothInk.ConnectionCount() + title.ConnectionCount() + transparency.ConnectionCount() +
           zoom.ConnectionCount() + resize.ConnectionCount() + message.ConnectionCount();
  }

  CIndexedSignal<void(int, QString)> registerDrop, unregisterDrop, title, message;
  CIndexedSignal<void(int, bool)> penEvents, smoothInk;
  CIndexedSignal<void(int, bool, bool)> transparency;
  CIndexedSignal<void(int)> zoom;
  CIndexedSignal<void(int, int, int)> resize;
  std::vector<std::string> sent;

 private:
  void Log(std::string line) { sent.push_back(std::move(line)); }
};
