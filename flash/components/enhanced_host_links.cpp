// The default links of a movie's container to the host sides of the window control, persistence
// and text recognition families. Each entry looks its component up in the installed broker at
// the moment it is called, so a container made before the hub (or after it has gone) still links
// to the components the broker has then; a missing component makes a call do nothing and a
// connect answer "not connected".
#include "flash/components/enhanced_host_links.h"

#include "core/zd/zd_types.h"
#include "flash/interfaces/component_model.h"
#include "flash/interfaces/persistence_components.h"
#include "flash/interfaces/text_recognition_components.h"
#include "flash/interfaces/window_control_components.h"

namespace flash {
namespace {

// What a connect answers without the component; the container then never disconnects it.
constexpr int kNotConnected = -1;

template <class Interface>
Interface* HostComponent(const QString& guid) {
  CComponentRef<Interface> ref;
  return ref.Bind(guid) ? ref.Get() : nullptr;
}

// A call of one host component's operation, skipped without the component.
template <class Interface, class... Arguments, class Call>
std::function<void(Arguments...)> HostCall(const QString* guid, Call call) {
  return [guid, call](Arguments... arguments) {
    if (Interface* host = HostComponent<Interface>(*guid)) call(*host, arguments...);
  };
}

// The connect and disconnect operations of one of a host component's connect groups.
template <class Interface, class Slot, class Connect, class Disconnect>
CHostSignalLink<Slot> HostSignal(const QString* guid, Connect connect, Disconnect disconnect) {
  return {[guid, connect](Slot slot) {
            Interface* host = HostComponent<Interface>(*guid);
            return host ? (host->*connect)(std::move(slot)) : kNotConnected;
          },
          [guid, disconnect](int index) {
            if (Interface* host = HostComponent<Interface>(*guid)) (host->*disconnect)(index);
          }};
}

// The page's Flash layer, the only sender, gives the desktop as x, y, width and height and the
// movie's object by its left, top, right and bottom edges.
void SendDesktopBounds(IWindowControlHostComponent& host, int movieId, const std::array<float, 8>& b) {
  host.SendDesktopBounds(movieId, Gdiplus::RectF(b[0], b[1], b[2], b[3]),
                         Gdiplus::RectF(b[4], b[5], b[6] - b[4], b[7] - b[5]));
}

void SendNotice(IWindowControlHostComponent& host, int movieId, WindowNotice notice) {
  switch (notice) {
    case WindowNotice::kEnter: host.OnEnter(movieId); break;
    case WindowNotice::kLeave: host.OnLeave(movieId); break;
    case WindowNotice::kSelected: host.OnSelected(movieId); break;
    case WindowNotice::kUnselected: host.OnUnselected(movieId); break;
  }
}

void LinkWindowControl(CEnhancedHostLinks& links) {
  using Host = IWindowControlHostComponent;
  const QString* guid = &kWindowControlHostGuid;
  links.desktopBounds = HostCall<Host, int, const std::array<float, 8>&>(guid, &SendDesktopBounds);
  links.zoomRatio =
      HostCall<Host, int, float>(guid, [](Host& host, int movieId, float zoom) { host.SendZoomRatio(movieId, zoom); });
  links.notice = HostCall<Host, int, WindowNotice>(guid, &SendNotice);
  links.transparentColour = HostSignal<Host, CEnhancedHostLinks::TransparentColourSlot>(
      guid, &Host::ConnectOnTransparentColor, &Host::DisconnectOnTransparentColor);
}

void LinkPersistence(CEnhancedHostLinks& links) {
  using Host = IPersistenceHostComponent;
  const QString* guid = &kPersistenceHostGuid;
  links.writeState = HostCall<Host, int>(guid, [](Host& host, int movieId) { host.OnWriteState(movieId); });
  links.setState = HostCall<Host, int, const QString&, const QString&>(
      guid, [](Host& host, int movieId, const QString& state, const QString& resources) {
        host.OnSetState(movieId, state, resources);
      });
  links.movieSetState = HostSignal<Host, CEnhancedHostLinks::MovieStateSlot>(guid, &Host::ConnectMovieSetState,
                                                                             &Host::DisconnectMovieSetState);
}

void LinkTextRecognition(CEnhancedHostLinks& links) {
  using Host = ITextRecognitionHostComponent;
  using Slot = CEnhancedHostLinks::SessionSlot;
  const QString* guid = &kTextRecognitionHostGuid;
  links.openSession = HostSignal<Host, Slot>(guid, &Host::ConnectOpenSession, &Host::DisconnectOpenSession);
  links.addStroke =
      HostSignal<Host, CEnhancedHostLinks::StrokeSlot>(guid, &Host::ConnectAddStroke, &Host::DisconnectAddStroke);
  links.getText = HostSignal<Host, Slot>(guid, &Host::ConnectGetText, &Host::DisconnectGetText);
  links.getTextOptions = HostSignal<Host, Slot>(guid, &Host::ConnectGetTextOptions, &Host::DisconnectGetTextOptions);
  links.recognizedText = HostCall<Host, int, int, int, const std::vector<QString>&>(
      guid, [](Host& host, int movieId, int id, int timestamp, const std::vector<QString>& results) {
        host.OnRecognizedText(movieId, id, timestamp, results);
      });
  links.recognizedTextOptions = HostCall<Host, int, int, int, const std::vector<QString>&>(
      guid, [](Host& host, int movieId, int id, int timestamp, const std::vector<QString>& results) {
        host.OnRecognizedTextOptions(movieId, id, timestamp, results);
      });
}

}  // namespace

CEnhancedHostLinks DefaultEnhancedHostLinks() {
  CEnhancedHostLinks links;
  LinkWindowControl(links);
  LinkPersistence(links);
  LinkTextRecognition(links);
  return links;
}

}  // namespace flash
