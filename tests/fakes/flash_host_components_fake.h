// Fakes of the Flash host components, registered with the service broker by tests: each keeps
// its signals as indexed signals the test emits, and the drag-and-drop component records what is
// sent to the movies.
#pragma once

#include <string>
#include <vector>

#include "flash/interfaces/host_components.h"
#include "flash/interfaces/indexed_signal.h"

// Plays six host component families with one object, so that a test can act as the movie side and
// watch the program side. Code under test connects its handlers to the signal sets that the
// FamilySignals overloads hand out; the test emits on those same sets, through small helper
// methods or through named references to single signals. In the other direction, drop
// notifications and recognition answers end as text lines in one shared list. The connection
// counts show whether handlers were attached and later removed.
class CFlashHostComponentsFake final : public IDragAndDropHostComponent,
                                       public IPenHostComponent,
                                       public IWindowControlHostComponent,
                                       public IMessageHostComponent,
                                       public ITextRecognitionHostComponent,
                                       public IInjectionHostComponent {
 public:
  CFlashHostComponentsFake() {
    // The object is registered under one generic pair of name and GUID and one pair for each
    // family it inherits, because a single instance has to be found under any of them.
    AddInterface(QStringLiteral("IGeneric"), flash::kNullComponentGuid);
    AddInterface(QStringLiteral("idraganddrophostcomponents"), flash::kDragAndDropHostGuid);
    AddInterface(QStringLiteral("ipenhost"), flash::kPenHostGuid);
    AddInterface(QStringLiteral("iwindowcontrolhostcomponents"), flash::kWindowControlHostGuid);
    AddInterface(QStringLiteral("imessagehost"), flash::kMessageHostGuid);
    AddInterface(QStringLiteral("itextrecognitionhostcomponents"), flash::kTextRecognitionHostGuid);
    AddInterface(QStringLiteral("iinjectionhost"), flash::kInjectionHostGuid);
  }

  // The drop notifications are recorded, not sent.
  void DragDropEnter(int id, QString text, QString type) override {
    // The brackets keep an empty text visible: id 3 with no text and type "text" gives "enter 3 []
    // text".
    Log("enter " + std::to_string(id) + " [" + text.toStdString() + "] " + type.toStdString());
  }
  void DragDropOver(int id, int x, int y) override {
    Log("over " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void DragDropLeave(int id) override { Log("leave " + std::to_string(id)); }
  void DragDropDrop(int id, QString data, QString type) override {
    // The type comes before the data here, the reverse of the parameters and of the enter line: id
    // 3, data "a b", type "text" gives "drop 3 text a b". With the data last, its spaces cannot be
    // confused with the type.
    Log("drop " + std::to_string(id) + " " + type.toStdString() + " " + data.toStdString());
  }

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
    // The four edges are packed into the one RECT that the signal carries: capture(1, 5, 6, 0, 0,
    // 100, 50) emits id 1, the point 5,6 and the rectangle 0,0,100,50.
    injection.At<flash::injection::kInjectScreenCapture>().Emit(id, x, y, RECT{left, top, right, bottom});
  }

  // So are the pen position family's; the test raises the movie's two answers.
  flash::CPenSignals& FamilySignals(std::type_identity<flash::CPenSignals>) override { return pen; }

  // The message family's operations are its interface's own, over these signals.
  flash::CMessageSignals& FamilySignals(std::type_identity<flash::CMessageSignals>) override { return messages; }
  // So are the window-control, drag-and-drop and recognition families'; the recognition answers
  // are recorded, not sent.
  flash::CTextRecognitionSignals& FamilySignals(std::type_identity<flash::CTextRecognitionSignals>) override {
    return recognition;
  }
  void OnRecognizedText(int id, int, int timestamp, std::vector<QString> results) override {
    // The unnamed second int is left out of the line, so a test cannot tell answers apart by it.
    LogResults("text", id, timestamp, results);
  }
  void OnRecognizedTextOptions(int id, int, int timestamp, std::vector<QString> results) override {
    LogResults("options", id, timestamp, results);
  }
  // The type_identity argument is an empty tag that selects among six overloads of the same name.
  // Each returns a reference to a member of this object; returning a copy would part the handlers
  // connected by the program from the signals the test emits.
  flash::CDragAndDropSignals& FamilySignals(std::type_identity<flash::CDragAndDropSignals>) override {
    return dragAndDrop;
  }
  flash::CWindowControlSignals& FamilySignals(std::type_identity<flash::CWindowControlSignals>) override {
    return windowControl;
  }

  // Adds to the movie signals those for drop registration, pen, zoom and Flash messages. With one
  // connection on each signal counted, MovieConnectionCount gives 19 and this gives 25. The
  // recognition signals are in neither sum.
  size_t ConnectionCount() const {
    return registerDrop.ConnectionCount() + unregisterDrop.ConnectionCount() + penEvents.ConnectionCount() +
           smoothInk.ConnectionCount() + zoom.ConnectionCount() +
           messages.At<flash::messages::kFlashMessage>().ConnectionCount() + MovieConnectionCount();
  }
  // The connections of the page's layers: the movie content, drag-out and window-control signals.
  size_t MovieConnectionCount() const {
    // A signal counts only if it is listed here or in ConnectionCount, so one added to a family
    // must be added to a sum before tests can notice its connections. The zoom signal belongs to
    // window control but is counted in ConnectionCount alone.
    return dragOut.ConnectionCount() + dragOutCapture.ConnectionCount() + droppedItems.ConnectionCount() +
           injection.At<flash::injection::kInjectXml>().ConnectionCount() +
           injection.At<flash::injection::kInjectText>().ConnectionCount() +
           injection.At<flash::injection::kInjectScreenCapture>().ConnectionCount() + move.ConnectionCount() +
           geometry.ConnectionCount() + resize.ConnectionCount() + title.ConnectionCount() +
           transparency.ConnectionCount() + resizeStart.ConnectionCount() + resizeStop.ConnectionCount() +
           close.ConnectionCount() + dragStart.ConnectionCount() + dragStop.ConnectionCount() +
           protect.ConnectionCount() + showBorder.ConnectionCount() + showTitleBar.ConnectionCount();
  }

  // Must stay declared above the references taken from it: members are initialized in declaration
  // order, and At would otherwise be called on a set not yet constructed. The same holds for pen
  // and windowControl below.
  flash::CDragAndDropSignals dragAndDrop;
  flash::CTextRecognitionSignals recognition;
  // Takes the handler signature from the family's own message table by index, so the references
  // below follow a changed signature without being edited.
  template <size_t I>
  using DragSignal = CIndexedSignal<typename flash::CDragAndDropSignals::MessageAt<I>::SignatureType>;
  // This and the references after it are aliases, not signals of their own: emitting on
  // registerDrop reaches the handlers connected through dragAndDrop at kSubscribe.
  DragSignal<flash::drag_and_drop::kSubscribe>& registerDrop = dragAndDrop.At<flash::drag_and_drop::kSubscribe>();
  DragSignal<flash::drag_and_drop::kUnsubscribe>& unregisterDrop = dragAndDrop.At<flash::drag_and_drop::kUnsubscribe>();
  DragSignal<flash::drag_and_drop::kDoDragDrop>& dragOut = dragAndDrop.At<flash::drag_and_drop::kDoDragDrop>();
  DragSignal<flash::drag_and_drop::kDoDragScreenCapture>& dragOutCapture =
      dragAndDrop.At<flash::drag_and_drop::kDoDragScreenCapture>();
  DragSignal<flash::drag_and_drop::kSupportedType>& droppedItems =
      dragAndDrop.At<flash::drag_and_drop::kSupportedType>();
  flash::CMessageSignals messages;
  flash::CPenSignals pen;
  // The signature is spelled out here and not derived from the index, so a change to either pen
  // message's signature stops these two lines from compiling until they are adapted.
  CIndexedSignal<void(int, bool)>& penEvents = pen.At<flash::pen::kEventConsumed>();
  CIndexedSignal<void(int, bool)>& smoothInk = pen.At<flash::pen::kSmoothInk>();
  flash::CInjectionSignals injection;
  // The window-control family's signals, and the ones the page's tests raise by their names.
  flash::CWindowControlSignals windowControl;
  // Does for the window-control family what DragSignal does for drag and drop.
  template <size_t I>
  using WindowSignal = CIndexedSignal<typename flash::CWindowControlSignals::MessageAt<I>::SignatureType>;
  WindowSignal<flash::window_control::kSetTitle>& title = windowControl.At<flash::window_control::kSetTitle>();
  WindowSignal<flash::window_control::kTransparent>& transparency =
      windowControl.At<flash::window_control::kTransparent>();
  WindowSignal<flash::window_control::kGetZoomRatio>& zoom = windowControl.At<flash::window_control::kGetZoomRatio>();
  WindowSignal<flash::window_control::kSetSize>& resize = windowControl.At<flash::window_control::kSetSize>();
  WindowSignal<flash::window_control::kMove>& move = windowControl.At<flash::window_control::kMove>();
  // The name differs from its message: geometry carries the request for the desktop bounds.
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
  // Drop notifications and recognition answers share this list, which keeps their order relative
  // to each other.
  std::vector<std::string> sent;

 private:
  void Log(std::string line) { sent.push_back(std::move(line)); }
  void LogResults(const char* kind, int id, int timestamp, const std::vector<QString>& results) {
    // Results follow the timestamp, separated by spaces: kind "text", id 3, timestamp 120 and the
    // results "cat" and "hat" give "text 3 120 cat hat". With no results the line ends at the
    // timestamp.
    std::string line = std::string(kind) + " " + std::to_string(id) + " " + std::to_string(timestamp);
    for (const QString& result : results) line += " " + result.toStdString();
    Log(line);
  }
};
