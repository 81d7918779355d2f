// The message queue of the UI thread: posted and sent messages, registered messages, timers,
// peeking, the pump and idle processing.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/ui/ipc.h"
#include "platform/ui/pump.h"
#include "platform/ui/shared_message_file.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Rebuilds the Win32 message queue on top of Qt's event loop. Posted, sent and input messages wait
// in three lists of one process-wide queue under its mutex, and adding to a list is followed by a
// wake event that makes the pump object deliver from the UI thread. While a program peeks at the
// queue or waits, the pump runs only the sent messages and leaves the rest for that program,
// noting that a wake is owed. Timers bypass the queue: one Qt timer waits for the earliest, and
// due ones are dispatched directly as WM_TIMER.
constexpr QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::User + 0x2A0);

// Shared by the waiting sender and the UI thread. Both hold it through a shared_ptr, so a sender
// that times out can leave and the UI thread still has somewhere to write its late result.
struct CSendState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  LRESULT result = 0;
};

// For a posted message send stays null, as nobody waits for its result.
struct CQueued {
  MSG msg;
  std::shared_ptr<CSendState> send;  // a message sent from another thread
};

class CPump final : public QObject {
 public:
  bool event(QEvent* e) override;
};

struct CQueue {
  std::mutex mutex;
  std::deque<CQueued> posted;
  std::deque<CQueued> sent;
  std::deque<MSG> input;  // input taken while the program peeks at its queue
  CPump* pump = nullptr;
  // A count, not a flag, since a handler run while one call peeks may itself peek or wait. Above
  // zero, DeliverWaiting leaves posted and input messages where they are.
  int peeking = 0;
  // Depth of GetMessageW calls. Above zero the pump does not take a WM_QUIT at the head of the
  // posted messages, so GetMessageW can find it and answer FALSE.
  int getting = 0;
  bool deferred = false;  // a wake came while the program peeked; it is owed once peeking ends
  // Set for each message noted and cleared by the idle handler, which runs only when something has
  // happened since its last run.
  bool activity = false;
  MSG last;
};

// Allocated once and never deleted, so code that runs during static destruction can still reach
// the queue.
CQueue& Queue() {
  static auto* q = new CQueue();
  return *q;
}

// The first caller may be a worker thread that posts a message, so the new object is moved to the
// application's thread; its events, and so the message handlers, then run there.
CPump* Pump() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto* p = new CPump();
    if (QCoreApplication* app = QCoreApplication::instance()) p->moveToThread(app->thread());
    Queue().pump = p;
  });
  return Queue().pump;
}

// Can be called from other threads, since postEvent allows that. Without an application no event
// is sent, and the message stays in its list.
void Wake() {
  if (QCoreApplication::instance()) QCoreApplication::postEvent(Pump(), new QEvent(kWake));
}

// The result is stored before the flag under the same lock, so a sender that sees finished also
// sees the result.
void FinishSend(const std::shared_ptr<CSendState>& s, LRESULT result) {
  std::lock_guard lock(s->mutex);
  s->result = result;
  s->finished = true;
  s->done.notify_all();
}

}  // namespace

void DeliverSentMessages() {
  CQueue& q = Queue();
  for (;;) {
    CQueued item;
    {
      // The lock covers only the removal. Dispatch runs without it because a handler may post or
      // send in turn, which takes this same non-recursive mutex.
      std::lock_guard lock(q.mutex);
      if (q.sent.empty()) break;
      item = std::move(q.sent.front());
      q.sent.pop_front();
    }
    // The window may have gone since the message was queued. The sender then gets 0, but it must
    // still be released, or it would wait forever.
    LRESULT r = Find(item.msg.hwnd) ? Dispatch(item.msg.hwnd, item.msg.message, item.msg.wParam, item.msg.lParam) : 0;
    FinishSend(item.send, r);
  }
}

namespace {

// Runs the messages sent from other threads, then, while nobody peeks at the queue, one posted
// message or one queued input message. A program that peeks takes its posted and input messages
// itself, as it would from the system's queue. One message a wake lets Qt's own events run between
// them; what is left asks for a wake of its own, since the wakes of messages that came while the
// program peeked were spent then (left waiting, a backlog would hold every later message behind it).
void DeliverWaiting() {
  CQueue& q = Queue();
  DeliverSentMessages();
  MSG msg;
  bool more = false;
  {
    std::lock_guard lock(q.mutex);
    if (q.peeking > 0) {
      // This wake is now spent, so remember that one is owed; PeekMessageW or
      // WaitWithEventsRunning posts it when the outermost peek ends.
      q.deferred = !q.posted.empty() || !q.input.empty();
      return;
    }
    if (!q.posted.empty() && !(q.getting > 0 && q.posted.front().msg.message == WM_QUIT)) {
      msg = q.posted.front().msg;
      q.posted.pop_front();
    } else if (!q.input.empty()) {
      msg = q.input.front();
      q.input.pop_front();
    } else {
      return;
    }
    more = !q.posted.empty() || !q.input.empty();
  }
  // Asked for before the handler runs, so that a handler with an event loop of its own, such as a
  // modal dialog, does not hold up the rest. With three messages left from a peek, the first
  // delivery wakes for the second and the second for the third.
  if (more) Wake();
  if (msg.message == WM_QUIT) {
    QCoreApplication::exit(static_cast<int>(msg.wParam));
    return;
  }
  NoteMessageTime(msg);
  if (msg.hwnd) {
    // Input is offered for translation first; when that answers true, the message is used up and
    // never reaches its window.
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_MOUSELAST && PreTranslateInput(&msg)) return;
    DispatchMessageW(&msg);
  }
}

bool CPump::event(QEvent* e) {
  if (e->type() != kWake) return QObject::event(e);
  DeliverWaiting();
  return true;
}

// A message is for a window when it is that window's or one of its children's.
bool IsFor(const MSG& m, HWND window) {
  if (!window) return true;
  return m.hwnd == window || IsChild(window, m.hwnd);
}

// Both ends are included, and 0, 0 means no filter.
bool InRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// Timers.
struct CTimer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  ULONGLONG due = 0;
  TIMERPROC proc = nullptr;
};

struct CTimers {
  std::vector<CTimer> list;
  QTimer* wake = nullptr;
  // Raised before use, so the first timer without a window gets 0x7FF1.
  UINT_PTR nextThreadTimer = 0x7FF0;
};

CTimers& Timers() {
  static auto* t = new CTimers();
  return *t;
}

// Arms the single Qt timer for the earliest due time, and must run after the list changes in a way
// that could bring that time forward. At tick 1000 with timers due at 1250 and 1100 it waits 100
// ms.
void ScheduleTimers() {
  CTimers& t = Timers();
  if (!t.wake) {
    t.wake = new QTimer();
    t.wake->setSingleShot(true);
    t.wake->setTimerType(Qt::PreciseTimer);
    QObject::connect(t.wake, &QTimer::timeout, [] { FireDueTimers(); });
  }
  if (t.list.empty()) {
    t.wake->stop();
    return;
  }
  ULONGLONG now = platform::Clock().TickCount64();
  ULONGLONG first = t.list.front().due;
  for (const CTimer& timer : t.list) first = std::min(first, timer.due);
  // The ticks are unsigned, so an overdue timer must be caught here; the subtraction would wrap to
  // a huge wait.
  ULONGLONG wait = first > now ? first - now : 0;
  t.wake->start(static_cast<int>(std::min<ULONGLONG>(wait, 0x7FFFFFFF)));
}

// Registered message names, shared by the user's programs through a file in the runtime folder.
UINT SharedMessageId(const QString& name) {
  static std::mutex mutex;
  static std::vector<std::pair<QString, UINT>> cache;
  std::lock_guard lock(mutex);
  // A name found here keeps its id for the life of the process, without another look at the file.
  // Case does not matter.
  for (const auto& [n, id] : cache)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return id;
  UINT id = 0;
  QString folder = platform::ui::RuntimeFolder();
  int fd = folder.isEmpty() ? -1 : ::open(QFile::encodeName(folder + "/messages").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The exclusive lock is held from the read to the append, so two programs registering at once
  // cannot both take the same next id.
  if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
    QByteArray content;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) content.append(buf, static_cast<int>(n));
    const platform::ui::CSharedMessageLookup found = platform::ui::LookUpSharedMessage(content, name);
    id = found.id;
    const QByteArray entry =
        id == 0 && found.next ? platform::ui::SharedMessageEntry(content, found.next, name) : QByteArray();
    if (!entry.isEmpty()) {
      ::lseek(fd, 0, SEEK_END);
      // The new id counts only once its whole entry is written; otherwise it stays 0 and the
      // process-local numbering below takes over.
      if (::write(fd, entry.constData(), static_cast<size_t>(entry.size())) == entry.size()) id = found.next;
    }
    ::flock(fd, LOCK_UN);
  }
  if (fd >= 0) ::close(fd);
  if (id == 0) {
    // Without the shared file the ids are this process's own.
    UINT highest = kFirstRegisteredMessage - 1;
    // One above the highest id known here, starting at kFirstRegisteredMessage itself. Once 0xFFFF
    // has been given out the answer is 0, which is not cached.
    for (const auto& entry : cache) highest = std::max(highest, entry.second);
    id = highest < 0xFFFF ? highest + 1 : 0;
  }
  if (id) cache.emplace_back(name, id);
  return id;
}

}  // namespace

void FireDueTimers() {
  CTimers& t = Timers();
  ULONGLONG now = platform::Clock().TickCount64();
  // Works on copies, because a handler may set or kill timers and so invalidate iterators into the
  // list.
  std::vector<CTimer> due;
  for (CTimer& timer : t.list)
    if (timer.due <= now) due.push_back(timer);
  // Earliest due first; timers due at the same tick keep their order in the list.
  std::stable_sort(due.begin(), due.end(), [](const CTimer& a, const CTimer& b) { return a.due < b.due; });
  for (const CTimer& d : due) {
    // A handler may have killed or reset another timer meanwhile.
    auto it = std::find_if(t.list.begin(), t.list.end(),
                           [&](const CTimer& x) { return x.window == d.window && x.id == d.id && x.due <= now; });
    if (it == t.list.end()) continue;
    // Set before the dispatch, so a handler that peeks, and so comes back here, does not fire the
    // same timer again at once. Counting from now drops missed periods: with a period of 100, due
    // at 1000 and reached at 1350, it fires once and is next due at 1450.
    it->due = now + it->elapse;
    MSG msg;
    msg.hwnd = d.window;
    msg.message = WM_TIMER;
    msg.wParam = d.id;
    msg.lParam = reinterpret_cast<LPARAM>(d.proc);
    msg.time = static_cast<DWORD>(now);
    NoteMessageTime(msg);
    DispatchMessageW(&msg);
  }
  ScheduleTimers();
}

// Leaves the Qt timer armed. At worst it fires with nothing due, and FireDueTimers then arms it
// for what remains.
void ForgetTimers(HWND window) {
  CTimers& t = Timers();
  t.list.erase(std::remove_if(t.list.begin(), t.list.end(), [&](const CTimer& x) { return x.window == window; }),
               t.list.end());
}

void NoteMessageTime(const MSG& msg) {
  Queue().last = msg;
  NoteActivity();
}

const MSG& LastMessage() { return Queue().last; }

bool QueuingInput() { return Queue().peeking > 0; }

// Blocks until Qt has handled at least one event. A wake owed from this wait is not posted here; a
// later PeekMessageW does that.
void WaitForMessages() {
  CQueue& q = Queue();
  ++q.peeking;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  --q.peeking;
}

void QueueInput(const MSG& msg, QEvent*) {
  CQueue& q = Queue();
  {
    std::lock_guard lock(q.mutex);
    q.input.push_back(msg);
  }
  Wake();
}

void NoteActivity() { Queue().activity = true; }

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

namespace platform::ui {

void PumpWaitingMessages() {
  // The limit keeps handlers that post a new message every time from holding the caller forever.
  for (int round = 0; round < 64; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FireDueTimers();
    // Qt holds back deleteLater objects until control returns to the loop they were deleted in, so
    // they are flushed explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CQueue& q = Queue();
    {
      std::lock_guard lock(q.mutex);
      if (!q.posted.empty() || !q.sent.empty() || (!q.input.empty() && !q.peeking)) continue;
    }
    // With the queue empty, windows with invalid parts get WM_PAINT, as from GetMessage.
    PaintInvalidWindows();
    // Painting may itself have posted messages, so the lists are checked again before leaving.
    std::lock_guard lock(q.mutex);
    if (q.posted.empty() && q.sent.empty() && (q.input.empty() || q.peeking)) break;
  }
}

// Returns the exit code that PostQuitMessage was given, which DeliverWaiting hands to
// QCoreApplication::exit.
int RunMessageLoop() {
  Pump();
  return QCoreApplication::exec();
}

// Replaces the earlier handler; an empty function just removes it.
void SetIdleHandler(std::function<void()> handler) {
  static std::function<void()> idle;
  static QMetaObject::Connection connection;
  idle = std::move(handler);
  if (connection) QObject::disconnect(connection);
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  if (!d || !idle) return;
  connection = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] {
    CQueue& q = Queue();
    if (!q.activity || !idle) return;
    // Cleared first, so messages handled during the idle work earn another idle run.
    q.activity = false;
    idle();
  });
}

// Runs events until done answers true or the time is up. On the UI thread, messages sent from
// other threads are still handled meanwhile, but posted and input messages are held back. With 0
// milliseconds no events run.
bool WaitWithEventsRunning(const std::function<bool()>& done, int milliseconds) {
  const QDeadlineTimer deadline(std::max(0, milliseconds), Qt::PreciseTimer);
  // Wakes the wait when the time is up, should nothing else arrive; armed again for what is
  // left after every wake, as a timer may fire a little early.
  QTimer alarm;
  alarm.setSingleShot(true);
  alarm.setTimerType(Qt::PreciseTimer);
  const bool ui = OnUiThread();
  CQueue& q = Queue();
  if (ui) ++q.peeking;
  while (!done()) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0) break;
    alarm.start(static_cast<int>(left));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (ui) {
    --q.peeking;
    std::lock_guard lock(q.mutex);
    // What came meanwhile is delivered once the caller is back in the message loop.
    if (q.peeking == 0 && q.deferred) {
      q.deferred = false;
      Wake();
    }
  }
  // Asked once more, so a condition met just as the time ran out still counts.
  return done();
}

}  // namespace platform::ui

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::ui::IsRemoteWindow(window)) {
    DWORD_PTR result = 0;
    platform::ui::SendRemoteMessage(window, message, wParam, lParam, INFINITE, &result);
    return static_cast<LRESULT>(result);
  }
  if (window == HWND_BROADCAST) {
    // The windows are collected first, since a handler may create or destroy top-level windows
    // during the broadcast.
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM p) { return reinterpret_cast<std::vector<HWND>*>(p)->push_back(h), TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops) SendMessageW(h, message, wParam, lParam);
    platform::ui::BroadcastRemoteMessage(message, wParam, lParam);
    return 0;
  }
  if (OnUiThread()) {
    if (!Find(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    return Dispatch(window, message, wParam, lParam);
  }
  DWORD_PTR result = 0;
  // Off the UI thread the caller blocks until the UI thread has handled the message.
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return static_cast<LRESULT>(result);
}

// Answers 1 or 0 for delivery; the handler's own result comes back through the pointer, which is
// zeroed first. On the UI thread a local window is called directly, and the timeout has no effect.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
  if (result) *result = 0;
  if (platform::ui::IsRemoteWindow(window))
    return platform::ui::SendRemoteMessage(window, message, wParam, lParam, timeout, result) ? 1 : 0;
  if (OnUiThread()) {
    if (!Find(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    LRESULT r = Dispatch(window, message, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  if (!IsWindow(window) || !QCoreApplication::instance()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto state = std::make_shared<CSendState>();
  CQueued item;
  item.msg.hwnd = window;
  item.msg.message = message;
  item.msg.wParam = wParam;
  item.msg.lParam = lParam;
  item.send = state;
  {
    std::lock_guard lock(Queue().mutex);
    Queue().sent.push_back(std::move(item));
  }
  Wake();
  // The UI thread may have finished already; the waits below test the finished flag first, so that
  // early notice is not lost.
  std::unique_lock lock(state->mutex);
  if (timeout == INFINITE) {
    state->done.wait(lock, [&] { return state->finished; });
  } else if (!state->done.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return state->finished; })) {
    // The message stays queued and may still be handled later, so whatever lParam points to must
    // outlive this timeout.
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(state->result);
  return 1;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::ui::IsRemoteWindow(window)) return platform::ui::PostRemoteMessage(window, message, wParam, lParam);
  if (window == HWND_BROADCAST) {
    if (OnUiThread())
      PostToTopLevelWindows(message, wParam, lParam);
    else if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [=] { PostToTopLevelWindows(message, wParam, lParam); }, Qt::QueuedConnection);
    platform::ui::BroadcastRemoteMessage(message, wParam, lParam);
    return TRUE;
  }
  // A null window is allowed: it makes a message for the thread, as PostQuitMessage uses.
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  CQueued item;
  item.msg.hwnd = window;
  item.msg.message = message;
  item.msg.wParam = wParam;
  item.msg.lParam = lParam;
  item.msg.time = GetTickCount();
  {
    std::lock_guard lock(Queue().mutex);
    Queue().posted.push_back(std::move(item));
  }
  Wake();
  return TRUE;
}

// WM_QUIT joins the end of the posted messages, so those posted earlier come out first.
void PostQuitMessage(int exitCode) { PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg || !OnUiThread()) return FALSE;
  CQueue& q = Queue();
  // Keeps the pump from dispatching the very messages this call is about to look for, while Qt's
  // events turn into queued input and sent messages run.
  ++q.peeking;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  FireDueTimers();
  --q.peeking;
  std::lock_guard lock(q.mutex);
  // What the pump left for the peeking program is delivered by it when the program returns to
  // the event loop without taking it.
  if (q.peeking == 0 && q.deferred) {
    q.deferred = false;
    Wake();
  }
  // Posted messages are searched before input, each list oldest first. Without PM_REMOVE the match
  // stays and is found again next time.
  for (std::deque<CQueued>::iterator it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!IsFor(it->msg, window) || !InRange(it->msg.message, first, last)) continue;
    *msg = it->msg;
    if (remove & PM_REMOVE) q.posted.erase(it);
    return TRUE;
  }
  for (auto it = q.input.begin(); it != q.input.end(); ++it) {
    if (!IsFor(*it, window) || !InRange(it->message, first, last)) continue;
    *msg = *it;
    if (remove & PM_REMOVE) q.input.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT first, UINT last) {
  if (!msg || !OnUiThread()) return -1;
  CQueue& q = Queue();
  ++q.getting;
  BOOL got = FALSE;
  while (!(got = PeekMessageW(msg, window, first, last, PM_REMOVE))) WaitForMessages();
  --q.getting;
  // WM_QUIT has been removed by now, so a second call would wait for another message.
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  if (!OnUiThread()) return FALSE;
  WaitForMessages();
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Character messages are queued with their key messages already.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a procedure bypasses the window, which is how timers without a window get
  // handled.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd || !Find(msg->hwnd)) return 0;
  return Dispatch(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return LastMessage().time; }

DWORD GetMessagePos() {
  const MSG& m = LastMessage();
  // x is in the low word and y in the high word. Negative coordinates survive only as 16-bit
  // values, -5 as 0xFFFB, so callers must sign-extend them.
  return MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y));
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return SharedMessageId(platform::QStr(name));
}

BOOL IsWindowUnicode(HWND window) { return IsWindow(window); }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!OnUiThread() || (window && !Find(window))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  CTimers& t = Timers();
  if (!window) {
    // Timers without a window get a number of their own unless an existing one is renewed.
    auto existing = std::find_if(t.list.begin(), t.list.end(), [&](const CTimer& x) { return !x.window && x.id == id; });
    if (existing == t.list.end()) id = ++t.nextThreadTimer;
  }
  // An interval under 10 ms, 0 included, becomes 10.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  ULONGLONG due = platform::Clock().TickCount64() + elapse;
  auto it = std::find_if(t.list.begin(), t.list.end(), [&](const CTimer& x) { return x.window == window && x.id == id; });
  // Setting an existing timer again restarts its period from now instead of adding a second one.
  if (it != t.list.end()) {
    it->elapse = elapse;
    it->due = due;
    it->proc = proc;
  } else {
    t.list.push_back(CTimer{window, id, elapse, due, proc});
  }
  ScheduleTimers();
  // 0 would mean failure, so a window's timer with id 0 answers 1; it is still stored, and must be
  // killed, as 0.
  return window && id == 0 ? 1 : id;
}

// May be called from a timer's own handler: FireDueTimers looks each timer up again before firing
// it and does not touch the entry after the dispatch.
BOOL KillTimer(HWND window, UINT_PTR id) {
  CTimers& t = Timers();
  auto it = std::find_if(t.list.begin(), t.list.end(), [&](const CTimer& x) { return x.window == window && x.id == id; });
  if (it == t.list.end()) return FALSE;
  t.list.erase(it);
  ScheduleTimers();
  return TRUE;
}
