// The process-wide service broker as the page engine reaches it: components looked up by their
// interface id string, the three host components of the movie hub and the script service.
//
// Rules: every signal is raised on the UI thread while the hub handles a message from a movie.
// Each Connect takes a handler and answers a connection index; the Disconnect that follows it
// takes that index. The broker and its components are implemented by the Flash subsystem.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "platform/win/types.h"

// A broker component.
struct IGeneric {
  virtual ~IGeneric() = default;
  // The component's interface by its id string, or null.
  virtual void* QueryInterfaceById(const std::string& interfaceId) = 0;
};

struct IServiceBroker {
  virtual ~IServiceBroker() = default;
  // The component registered under the interface id, or null.
  virtual IGeneric* Find(const std::string& interfaceId) = 0;
};

IServiceBroker* GetServiceBroker();

// A reference to one broker component, kept by its interface id only.
template <class Interface>
class CComponentRef {
 public:
  // True (and the id kept) when the broker has a component for the id.
  bool Bind(const std::string& interfaceId) {
    IServiceBroker* broker = GetServiceBroker();
    if (!broker || !broker->Find(interfaceId)) return false;
    m_id = interfaceId;
    return true;
  }
  // Looked up again at every call; null when unbound or gone.
  Interface* Get() const {
    if (m_id.empty()) return nullptr;
    IServiceBroker* broker = GetServiceBroker();
    IGeneric* component = broker ? broker->Find(m_id) : nullptr;
    return component ? static_cast<Interface*>(component->QueryInterfaceById(m_id)) : nullptr;
  }

 private:
  std::string m_id;
};

inline constexpr const char* kInjectionHostId = "{C5632529-1933-4077-BB3D-260BAEB2AD4A}";
inline constexpr const char* kDragAndDropHostId = "{8C3EE321-B79C-45ad-ADE4-C04188647EF0}";
inline constexpr const char* kWindowControlHostId = "{0CF474D8-5681-47a4-964C-A884506E8F63}";
inline constexpr const char* kScriptServiceId = "{58147EE2-25F3-447c-9435-5CF820F97A37}";

struct IInjectionHostComponent {
  virtual ~IInjectionHostComponent() = default;
  virtual int ConnectContent(
      std::function<void(LONG movieId, LONG x, LONG y, const QString& type, const QString& data)> handler) = 0;
  virtual void DisconnectContent(int connection) = 0;
  virtual int ConnectText(std::function<void(LONG movieId, LONG x, LONG y, const QString& text)> handler) = 0;
  virtual void DisconnectText(int connection) = 0;
  virtual int ConnectCapture(
      std::function<void(LONG movieId, LONG x, LONG y, LONG left, LONG top, LONG right, LONG bottom)> handler) = 0;
  virtual void DisconnectCapture(int connection) = 0;
};

struct IDragAndDropHostComponent {
  virtual ~IDragAndDropHostComponent() = default;
  virtual int ConnectDragOut(std::function<void(LONG movieId, const QString& data, const QString& type)> handler) = 0;
  virtual void DisconnectDragOut(int connection) = 0;
  virtual int ConnectDragOutCapture(
      std::function<void(LONG movieId, LONG left, LONG top, LONG right, LONG bottom)> handler) = 0;
  virtual void DisconnectDragOutCapture(int connection) = 0;
  virtual int ConnectDroppedItems(std::function<void(LONG movieId, const QString& text)> handler) = 0;
  virtual void DisconnectDroppedItems(int connection) = 0;
};

struct IWindowControlHostComponent {
  virtual ~IWindowControlHostComponent() = default;
  virtual int ConnectMove(std::function<void(LONG movieId, LONG dx, LONG dy)> handler) = 0;
  virtual void DisconnectMove(int connection) = 0;
  virtual int ConnectGeometryRequest(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectGeometryRequest(int connection) = 0;
  virtual int ConnectRedrawRequest(std::function<void()> handler) = 0;
  virtual void DisconnectRedrawRequest(int connection) = 0;
  virtual int ConnectDragStart(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectDragStart(int connection) = 0;
  virtual int ConnectDragStop(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectDragStop(int connection) = 0;
  virtual int ConnectDragResizeStart(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectDragResizeStart(int connection) = 0;
  virtual int ConnectDragResizeStop(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectDragResizeStop(int connection) = 0;
  virtual int ConnectShowTitleBar(std::function<void(LONG movieId, bool show)> handler) = 0;
  virtual void DisconnectShowTitleBar(int connection) = 0;
  virtual int ConnectShowBorder(std::function<void(LONG movieId, bool show)> handler) = 0;
  virtual void DisconnectShowBorder(int connection) = 0;
  virtual int ConnectClose(std::function<void(LONG movieId)> handler) = 0;
  virtual void DisconnectClose(int connection) = 0;
  virtual int ConnectProtected(
      std::function<void(LONG movieId, int x, int y, int width, int height, bool isProtected)> handler) = 0;
  virtual void DisconnectProtected(int connection) = 0;
};

struct IScriptService {
  virtual ~IScriptService() = default;
  // Hands the script to the connected listeners to run.
  virtual void PostScript(const QString& script) = 0;
};
