// The window-control family's two interfaces: a movie on a page acting as a small window of its
// own. Movies ask the program to move, resize, drag, close, decorate, retitle, protect and make
// transparent their objects and ask for the page's bounds and zoom; the program answers those two
// requests and tells subscribed movies when they are selected, deselected, entered and left.
//
// Rules: every handler receives the movie id of the message and acts only for its own movie. The
// two answers ("sendDesktopBounds", "sendZoomRatio") reach every listener of the movie; the four
// notifications only listeners whose movie subscribed. The operations are declared one line per
// message in the signals' order, so the order of both interfaces follows from the list; the counts
// are checked below. Texts are Unicode both ways.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"
#include "flash/interfaces/flash_family_interface.h"

namespace flash {
// One signal list serves two interfaces, and each has its own GUID because their methods differ:
// what one side emits, the other connects to. Being inline, each string is one object for the
// whole program, however many files include this header.
inline const QString kWindowControlHostGuid = QStringLiteral("{0CF474D8-5681-47a4-964C-A884506E8F63}");
inline const QString kWindowControlLibGuid = QStringLiteral("{25FAE795-1EA3-4584-AA04-27D56B6F511E}");

namespace window_control {
// The values are positions in CWindowControlSignals below: kMove is 8, and the ninth signature
// there is the one that takes an x and a y. Adding, removing or moving a line here needs the same
// change in the list and in both interfaces. The enum is unscoped so that its last value can be
// compared with the list's count without a cast.
enum Message : size_t {
  kSubscribe,
  kUnsubscribe,
  kSendDesktopBounds,
  kSendZoomRatio,
  // Positions 4 to 7 share the signature Notice, so the compiler cannot tell them apart: an
  // exchange among them still builds, but the order no longer matches that of the methods.
  kEnter,
  kLeave,
  kSelected,
  kUnselected,
  // From here on the movie speaks and the program listens: 23 messages, positions 8 to 30. The six
  // from kSendDesktopBounds to kUnselected run the other way.
  kMove,
  kDragStart,
  kDragStop,
  kSetSize,
  kDragResizeStart,
  kDragResizeStop,
  kShowTitleBar,
  kSetTitle,
  kShowOptions,
  kShowBorder,
  kClose,
  kMinimize,
  kMaximize,
  kActivate,
  kDeactivate,
  kNormal,
  // This message and kGetZoomRatio carry only the movie id and return nothing. The answer is a
  // message of its own, kSendDesktopBounds or kSendZoomRatio, so a listener has to be connected to
  // that one before it asks.
  kGetDesktopBounds,
  kGetZoomRatio,
  kFullScreen,
  kIconify,
  kTransparent,
  kTransparentColor,
  kProtected,
  // Stays last: with the values counted from 0 it equals the number of messages, 31.
  kMessageCount
};

using Notice = FlashMessage<FlashDirection::kToMovie, void(int movieId)>;
using Request = FlashMessage<FlashDirection::kToProgram, void(int movieId)>;
using Flag = FlashMessage<FlashDirection::kToProgram, void(int movieId, bool on)>;
using Subscription = FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>;
}  // namespace window_control

using CWindowControlSignals = CFlashFamilySignals<
    window_control::Subscription, window_control::Subscription,
    FlashMessage<FlashDirection::kToMovie,
                 void(int movieId, const Gdiplus::RectF& desktop, const Gdiplus::RectF& movie)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, float ratio)>, window_control::Notice,
    window_control::Notice, window_control::Notice, window_control::Notice,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, int x, int y)>, window_control::Request,
    window_control::Request, FlashMessage<FlashDirection::kToProgram, void(int movieId, int width, int height)>,
    window_control::Request, window_control::Request, window_control::Flag,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& title)>, window_control::Flag,
    window_control::Flag, window_control::Request, window_control::Request, window_control::Request,
    window_control::Request, window_control::Request, window_control::Request, window_control::Request,
    window_control::Request, window_control::Flag, window_control::Flag,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, bool transparent, bool clickThrough)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, int red, int green, int blue, bool clickThrough)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, int x, int y, int width, int height, bool isProtected)>>;
// Catches a message added to the enum alone or to the list alone. It compares totals only, so two
// lines exchanged in one of the places pass it.
static_assert(CWindowControlSignals::kCount == window_control::kMessageCount);
// The totals fit one operation for each message a side emits, four for each it connects to and
// five for each subscription message. Host: 6 + 23 * 4 + 2 * 5 = 108. Lib: 23 + 6 * 4 + 2 * 5 =
// 57. By that count a new request from the movies adds four to the host and one to the lib.
static_assert(CWindowControlSignals::kHostOperations == 108 && CWindowControlSignals::kLibOperations == 57);
}  // namespace flash

// The program's side: the answers and notifications it sends, the requests it hears.
class IWindowControlHostComponent
    : public flash::IFlashFamilyInterface<flash::CWindowControlSignals, flash::FlashSide::kHost> {
 public:
  // The two subscription groups stand first in both interfaces because their messages hold
  // positions 0 and 1 of the list.
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnSubscribe, flash::window_control::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnUnsubscribe, flash::window_control::kUnsubscribe)
  virtual void SendDesktopBounds(int movieId, Gdiplus::RectF desktop, Gdiplus::RectF movie) {
    // The signal takes both rectangles by const reference, and here they are this call's own
    // parameters, so a handler that needs them after it returns has to copy them.
    EmitMessage<flash::window_control::kSendDesktopBounds>(movieId, desktop, movie);
  }
  virtual void SendZoomRatio(int movieId, float ratio) {
    EmitMessage<flash::window_control::kSendZoomRatio>(movieId, ratio);
  }
  // The program calls OnEnter and the three methods after it to send a notification; despite the
  // prefix they are not handlers on this side. They pass on the movie id and neither test nor
  // change a subscription.
  virtual void OnEnter(int movieId) { EmitMessage<flash::window_control::kEnter>(movieId); }
  virtual void OnLeave(int movieId) { EmitMessage<flash::window_control::kLeave>(movieId); }
  virtual void OnSelected(int movieId) { EmitMessage<flash::window_control::kSelected>(movieId); }
  virtual void OnUnselected(int movieId) { EmitMessage<flash::window_control::kUnselected>(movieId); }
  // Each group carries the name of the emitting method it answers to in
  // IWindowControlLibComponent. A wrong pairing with an equal signature, say OnMinimize with
  // kMaximize, would compile.
  PAGORA_FLASH_CONNECT_GROUP(OnMove, flash::window_control::kMove)
  PAGORA_FLASH_CONNECT_GROUP(OnDragStart, flash::window_control::kDragStart)
  PAGORA_FLASH_CONNECT_GROUP(OnDragStop, flash::window_control::kDragStop)
  PAGORA_FLASH_CONNECT_GROUP(OnSetSize, flash::window_control::kSetSize)
  PAGORA_FLASH_CONNECT_GROUP(OnDragResizeStart, flash::window_control::kDragResizeStart)
  PAGORA_FLASH_CONNECT_GROUP(OnDragResizeStop, flash::window_control::kDragResizeStop)
  PAGORA_FLASH_CONNECT_GROUP(ShowTitleBar, flash::window_control::kShowTitleBar)
  PAGORA_FLASH_CONNECT_GROUP(SetTitle, flash::window_control::kSetTitle)
  PAGORA_FLASH_CONNECT_GROUP(ShowOptions, flash::window_control::kShowOptions)
  PAGORA_FLASH_CONNECT_GROUP(ShowBorder, flash::window_control::kShowBorder)
  PAGORA_FLASH_CONNECT_GROUP(OnClose, flash::window_control::kClose)
  PAGORA_FLASH_CONNECT_GROUP(OnMinimize, flash::window_control::kMinimize)
  PAGORA_FLASH_CONNECT_GROUP(OnMaximize, flash::window_control::kMaximize)
  PAGORA_FLASH_CONNECT_GROUP(OnActivate, flash::window_control::kActivate)
  PAGORA_FLASH_CONNECT_GROUP(OnDeactivate, flash::window_control::kDeactivate)
  PAGORA_FLASH_CONNECT_GROUP(OnNormal, flash::window_control::kNormal)
  PAGORA_FLASH_CONNECT_GROUP(GetDesktopBounds, flash::window_control::kGetDesktopBounds)
  PAGORA_FLASH_CONNECT_GROUP(GetZoomRatio, flash::window_control::kGetZoomRatio)
  PAGORA_FLASH_CONNECT_GROUP(OnFullScreen, flash::window_control::kFullScreen)
  PAGORA_FLASH_CONNECT_GROUP(Iconify, flash::window_control::kIconify)
  PAGORA_FLASH_CONNECT_GROUP(OnTransparent, flash::window_control::kTransparent)
  PAGORA_FLASH_CONNECT_GROUP(OnTransparentColor, flash::window_control::kTransparentColor)
  PAGORA_FLASH_CONNECT_GROUP(OnProtected, flash::window_control::kProtected)
};

// The listeners' side: the program's messages they deliver, the requests of their movies.
class IWindowControlLibComponent
    : public flash::IFlashFamilyInterface<flash::CWindowControlSignals, flash::FlashSide::kLib> {
 public:
  // The mirror of the host's interface: the six messages of the program are connect groups here
  // and the 23 requests are emitting methods, in the same line order.
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnSubscribe, flash::window_control::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnUnsubscribe, flash::window_control::kUnsubscribe)
  PAGORA_FLASH_CONNECT_GROUP(SendDesktopBounds, flash::window_control::kSendDesktopBounds)
  PAGORA_FLASH_CONNECT_GROUP(SendZoomRatio, flash::window_control::kSendZoomRatio)
  PAGORA_FLASH_CONNECT_GROUP(OnEnter, flash::window_control::kEnter)
  PAGORA_FLASH_CONNECT_GROUP(OnLeave, flash::window_control::kLeave)
  PAGORA_FLASH_CONNECT_GROUP(OnSelected, flash::window_control::kSelected)
  PAGORA_FLASH_CONNECT_GROUP(OnUnselected, flash::window_control::kUnselected)
  virtual void OnMove(int movieId, int x, int y) { EmitMessage<flash::window_control::kMove>(movieId, x, y); }
  // Start and stop of a drag carry only the movie id; the pointer's position is not part of either
  // message.
  virtual void OnDragStart(int movieId) { EmitMessage<flash::window_control::kDragStart>(movieId); }
  virtual void OnDragStop(int movieId) { EmitMessage<flash::window_control::kDragStop>(movieId); }
  virtual void OnSetSize(int movieId, int width, int height) {
    // Width goes before height. Both are plain int, like the x and y of OnMove, so exchanged
    // arguments compile.
    EmitMessage<flash::window_control::kSetSize>(movieId, width, height);
  }
  virtual void OnDragResizeStart(int movieId) { EmitMessage<flash::window_control::kDragResizeStart>(movieId); }
  virtual void OnDragResizeStop(int movieId) { EmitMessage<flash::window_control::kDragResizeStop>(movieId); }
  virtual void ShowTitleBar(int movieId, bool show) {
    EmitMessage<flash::window_control::kShowTitleBar>(movieId, show);
  }
  // QString shares its data when copied, so taking the title by value does not duplicate the text.
  virtual void SetTitle(int movieId, QString title) { EmitMessage<flash::window_control::kSetTitle>(movieId, title); }
  virtual void ShowOptions(int movieId, bool show) { EmitMessage<flash::window_control::kShowOptions>(movieId, show); }
  virtual void ShowBorder(int movieId, bool show) { EmitMessage<flash::window_control::kShowBorder>(movieId, show); }
  virtual void OnClose(int movieId) { EmitMessage<flash::window_control::kClose>(movieId); }
  virtual void OnMinimize(int movieId) { EmitMessage<flash::window_control::kMinimize>(movieId); }
  virtual void OnMaximize(int movieId) { EmitMessage<flash::window_control::kMaximize>(movieId); }
  virtual void OnActivate(int movieId) { EmitMessage<flash::window_control::kActivate>(movieId); }
  virtual void OnDeactivate(int movieId) { EmitMessage<flash::window_control::kDeactivate>(movieId); }
  virtual void OnNormal(int movieId) { EmitMessage<flash::window_control::kNormal>(movieId); }
  // Since the answer goes to every listener of the movie, a listener can receive bounds that it
  // did not ask for itself.
  virtual void GetDesktopBounds(int movieId) { EmitMessage<flash::window_control::kGetDesktopBounds>(movieId); }
  virtual void GetZoomRatio(int movieId) { EmitMessage<flash::window_control::kGetZoomRatio>(movieId); }
  virtual void OnFullScreen(int movieId, bool on) { EmitMessage<flash::window_control::kFullScreen>(movieId, on); }
  virtual void Iconify(int movieId, bool on) { EmitMessage<flash::window_control::kIconify>(movieId, on); }
  // Two bools in a row: (id, true, false) and (id, false, true) both compile, so the order needs a
  // look at each call.
  virtual void OnTransparent(int movieId, bool transparent, bool clickThrough) {
    EmitMessage<flash::window_control::kTransparent>(movieId, transparent, clickThrough);
  }
  // The channels are plain ints and are not limited here. The enhanced container's handler of the
  // same shape keeps the low eight bits of each, so 256 becomes 0 there.
  virtual void OnTransparentColor(int movieId, int red, int green, int blue, bool clickThrough) {
    EmitMessage<flash::window_control::kTransparentColor>(movieId, red, green, blue, clickThrough);
  }
  // One message both sets and lifts the protection, through its last argument; the rectangle
  // travels in both cases.
  virtual void OnProtected(int movieId, int x, int y, int width, int height, bool isProtected) {
    EmitMessage<flash::window_control::kProtected>(movieId, x, y, width, height, isProtected);
  }
};
