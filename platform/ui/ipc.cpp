// The message endpoint: one Unix socket per program in the user's runtime folder, served by a
// thread that hands each request to the UI thread.
#include "platform/ui/ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/ipc_request.h"
#include "platform/ui/window_impl.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "platform/win/threads.h"

namespace {

using platform::ui::CIpcRequest;

// Lets programs of one user reach each other's top-level windows over Unix sockets. The sending
// half packs a call into a CIpcRequest; Exchange opens a connection, writes it and waits for one
// fixed-size reply. The receiving half is a CEndpoint thread that takes one connection at a time
// and queues window work in g_tasks, which the UI thread empties from its event loop or while it
// waits for a reply of its own. A remote window's handle holds the process id beside the local
// handle, so later calls need no search.
constexpr quint32 kMagic = 0x50475549;
constexpr UINT kRequestTimeout = 5000;

#pragma pack(push, 1)
// Travels as raw bytes, packed to 4 + 4 + 8 = 16, so both ends must agree on this layout. ok stays
// 0 for a refused request, and callers use value only when ok is set.
struct CReply {
  quint32 magic = kMagic;
  quint32 ok = 0;
  quint64 value = 0;
};
#pragma pack(pop)

// Asks the kernel who is at the other end. A failed query gives uid_t(-1), which is no user's id,
// so the comparison with geteuid() turns the peer away.
uid_t PeerCredential(int socket) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return static_cast<uid_t>(-1);
  return cred.uid;
}

// Guards g_peerUid, which the endpoint thread and calling threads read while SetPeerUidSource may
// replace it. It is held during the call as well, so a source must not call SetPeerUidSource
// itself.
std::mutex g_peerMutex;
platform::ui::detail::PeerUidSource g_peerUid = &PeerCredential;

uid_t PeerUid(int socket) {
  std::lock_guard lock(g_peerMutex);
  return g_peerUid(socket);
}

constexpr quint64 kRemoteBit = quint64{1} << 62;

// Puts the process id above the low 32 bits of the local handle, so a local handle has to fit in
// 32 bits. Process 1234 (0x4D2) with local handle 0x10 gives 0x400004D200000010, which PidOf and
// LocalOf take apart again.
HWND RemoteHandle(pid_t pid, quint64 local) {
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(kRemoteBit | (static_cast<quint64>(pid) << 32) | (local & 0xFFFFFFFF)));
}
// The mask keeps 22 bits, enough for Linux process ids, which stay below 4194304, and drops the
// marker that the shift has moved to bit 30.
pid_t PidOf(HWND h) { return static_cast<pid_t>((reinterpret_cast<ULONG_PTR>(h) >> 32) & 0x3FFFFF); }
quint64 LocalOf(HWND h) { return reinterpret_cast<ULONG_PTR>(h) & 0xFFFFFFFF; }

QString SocketPath(pid_t pid) { return platform::ui::RuntimeFolder() + QStringLiteral("/ui-%1.sock").arg(pid); }

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE that would end the program. An interrupted call is repeated; a
// timeout counts as failure.
bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// True only when exactly n bytes came. A result of 0 means the peer closed early and fails like a
// timeout, so half a message is not acted on.
bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// 2500 ms becomes 2 s and 500000 microseconds. Zero means no limit for these options, which
// Exchange uses for INFINITE. The limit applies to each send or recv, not to the whole message.
void SetTimeouts(int fd, UINT milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Messages whose parameters are plain numbers: nothing another program sends can make this one
// read its memory.
bool CrossesPrograms(UINT message, LPARAM lParam) {
  if (message >= kFirstRegisteredMessage || (message >= WM_USER && message < kFirstRegisteredMessage)) return true;
  return message == WM_NULL || message == WM_CLOSE || (message == WM_COMMAND && lParam == 0);
}

void RunPendingTasks();

// Waits until the reply can be read; the UI thread meanwhile serves other programs' requests
// and the messages other threads send it, as the system does during SendMessage.
bool WaitForReply(int fd, UINT timeout) {
  // Other threads go straight to the blocking read, which SO_RCVTIMEO limits. The UI thread polls
  // in steps of 10 ms instead, since the program it asked may need an answer from this one first.
  if (!platform::ui::detail::OnUiThread()) return true;
  // The extra second leaves room for a refusal: with a timeout of 5000 the other end gives up on
  // an unstarted request after 5000 ms and still replies, and this side listens until 6000.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout == INFINITE ? 0 : timeout + 1000);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 10);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
    RunPendingTasks();
    platform::ui::detail::DeliverSentMessages();
    if (timeout != INFINITE && std::chrono::steady_clock::now() > end) return false;
  }
}

// One request to another program; false when it cannot be reached or refused.
bool Exchange(pid_t pid, const CIpcRequest& request, UINT timeout, CReply* reply) {
  QString path = SocketPath(pid);
  if (platform::ui::RuntimeFolder().isEmpty()) return false;
  QByteArray native = QFile::encodeName(path);
  sockaddr_un address{};
  // sun_path has a fixed size and the name needs room for its final zero, hence >=. A path that is
  // too long fails here instead of being cut short.
  if (native.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = false;
  // A refused or missing socket does not prove that the program ended; its file is removed only
  // when kill with signal 0 also reports ESRCH.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The other end must be the user's own program too.
    if (PeerUid(fd) == geteuid()) {
      SetTimeouts(fd, timeout == INFINITE ? 0 : std::max<UINT>(timeout, 1) + 1000);
      const QByteArray bytes = platform::ui::WriteIpcRequest(request);
      ok = WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size())) && WaitForReply(fd, timeout) &&
           ReadAll(fd, reply, sizeof *reply) && reply->magic == kMagic;
    }
  } else if ((errno == ECONNREFUSED || errno == ENOENT) && ::kill(pid, 0) != 0 && errno == ESRCH) {
    ::unlink(native.constData());  // a program that ended without removing its socket
  }
  ::close(fd);
  return ok;
}

std::vector<pid_t> OtherPrograms() {
  std::vector<pid_t> pids;
  QString folder = platform::ui::RuntimeFolder();
  if (folder.isEmpty()) return pids;
  // QDir counts sockets as system files, so QDir::System is needed to see them.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("ui-*.sock")}, QDir::System | QDir::Files)) {
    bool ok = false;
    // Eight characters of the name are fixed: ui-1234.sock has 12, so mid(3, 4) leaves 1234. Names
    // without a positive number are skipped.
    int pid = name.mid(3, name.size() - 8).toInt(&ok);
    if (ok && pid > 0 && pid != getpid()) pids.push_back(pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Requests from other programs run on the UI thread: from its event loop, or while it waits for
// another program itself (two programs asking each other at once would otherwise wait for
// each other).
struct CTask {
  std::function<void()> run;
  // Set under g_taskMutex as the task leaves the queue; from then on its caller can no longer
  // withdraw it.
  bool started = false;
  bool done = false;
};

std::mutex g_taskMutex;
std::condition_variable g_taskDone;
std::deque<std::shared_ptr<CTask>> g_tasks;

// Takes each task out before running it and runs it without the lock, because its SendMessageW may
// lead to a wait for another program and so back into this function. The nested call then finds
// only tasks not yet taken.
void RunPendingTasks() {
  for (;;) {
    std::shared_ptr<CTask> task;
    {
      std::lock_guard lock(g_taskMutex);
      if (g_tasks.empty()) return;
      task = g_tasks.front();
      g_tasks.pop_front();
      task->started = true;
    }
    task->run();
    {
      std::lock_guard lock(g_taskMutex);
      task->done = true;
    }
    g_taskDone.notify_all();
  }
}

// Runs the function on the UI thread and waits for it; false when it did not start in time.
bool RunOnUiThread(std::function<void()> f, UINT timeout) {
  // Without an application object no loop could run the task. The caller must be another thread:
  // waiting here on the UI thread would stop the very loop it waits for.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  auto task = std::make_shared<CTask>();
  task->run = std::move(f);
  {
    std::lock_guard lock(g_taskMutex);
    g_tasks.push_back(task);
  }
  // Wakes an idle UI thread. If WaitForReply gets to the task first, this call later finds the
  // queue empty and returns.
  QMetaObject::invokeMethod(app, [] { RunPendingTasks(); }, Qt::QueuedConnection);
  std::unique_lock lock(g_taskMutex);
  auto started = [&] { return task->started; };
  // Nothing signals the start itself, so a bounded wait ends at a finished task or at the limit
  // and then looks at started. A task still queued is withdrawn under the same lock and cannot run
  // after this returns, which is why callers may capture their locals by reference.
  if (timeout == INFINITE)
    g_taskDone.wait(lock, [&] { return task->done; });
  else if (!g_taskDone.wait_for(lock, std::chrono::milliseconds(timeout), started) && !task->started)
    g_tasks.erase(std::remove(g_tasks.begin(), g_tasks.end(), task), g_tasks.end());
  // Once started, the task runs to its end.
  if (task->started) g_taskDone.wait(lock, [&] { return task->done; });
  return task->done;
}

bool IsLocalTopLevel(HWND h) {
  platform::ui::detail::CWindow* w = platform::ui::detail::Find(h);
  return w && platform::ui::detail::IsTopLevel(w);
}

// Owns the listening socket, its file, the stop pipe and the thread. m_listen doubles as the
// running flag: -1 means stopped, so a second Start returns true at once and a second Stop does
// nothing.
class CEndpoint {
 public:
  ~CEndpoint() { Stop(); }

  bool Start() {
    std::lock_guard lock(m_mutex);
    if (m_listen >= 0) return true;
    QString folder = platform::ui::RuntimeFolder();
    if (folder.isEmpty()) return false;
    m_path = QFile::encodeName(SocketPath(getpid()));
    sockaddr_un address{};
    if (m_path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_path.constData(), static_cast<size_t>(m_path.size()));
    ::unlink(m_path.constData());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The mode is narrowed before listen lets anyone connect. The pipe comes last, so a failure
    // leaves only the socket and its file to undo.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(m_path.constData(), 0600) != 0 ||
        ::listen(fd, 16) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
      ::close(fd);
      ::unlink(m_path.constData());
      return false;
    }
    m_listen = fd;
    m_thread = platform::StartThread([this] { Serve(); });
    return true;
  }

  void Stop() {
    std::lock_guard lock(m_mutex);
    if (m_listen < 0) return;
    // One byte wakes the poll in Serve and ends its loop. The descriptors are closed after the
    // join, since the thread may use them until then.
    char c = 0;
    if (::write(m_stop[1], &c, 1) < 0) {
    }
    m_thread.join();
    ::close(m_listen);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::unlink(m_path.constData());
    m_listen = -1;
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Handle(fd);
      ::close(fd);
    }
  }

  // Reads one request and writes one reply. A peer of another user or unreadable bytes get no
  // answer, only a closed connection; a request that was understood but refused gets a reply with
  // ok 0.
  static void Handle(int fd) {
    // Only the user's own programs are served.
    if (PeerUid(fd) != geteuid()) return;
    SetTimeouts(fd, 2000);
    CIpcRequest request;
    if (!platform::ui::ReadIpcRequest([fd](void* buffer, size_t size) { return ReadAll(fd, buffer, size); }, &request))
      return;
    const std::optional<std::u16string>& className = request.className;
    const std::optional<std::u16string>& title = request.title;
    CReply reply;
    auto local = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.window));
    const auto message = static_cast<UINT>(request.message);
    const auto wParam = static_cast<WPARAM>(request.wParam);
    const auto lParam = static_cast<LPARAM>(request.lParam);
    switch (request.op) {
      case platform::ui::kIpcFind: {
        HWND found = nullptr;
        RunOnUiThread(
            [&] {
              found = platform::ui::detail::FindLocalWindow(className ? className->c_str() : nullptr,
                                                            title ? title->c_str() : nullptr);
            },
            kRequestTimeout);
        reply.ok = found != nullptr;
        reply.value = reinterpret_cast<ULONG_PTR>(found);
        break;
      }
      case platform::ui::kIpcExists: RunOnUiThread([&] { reply.ok = IsLocalTopLevel(local); }, kRequestTimeout); break;
      case platform::ui::kIpcSend: {
        if (!CrossesPrograms(message, lParam)) break;
        // The sender's own timeout limits the wait for a start. If the task never starts or the
        // window is gone by then, reply keeps ok 0.
        RunOnUiThread(
            [&] {
              if (!IsLocalTopLevel(local)) return;
              reply.value = static_cast<quint64>(SendMessageW(local, message, wParam, lParam));
              reply.ok = 1;
            },
            request.timeout);
        break;
      }
      case platform::ui::kIpcCopyData: {
        // The bytes become this program's own; only the receiver's copy is ever pointed at.
        QByteArray& bytes = request.data;
        const auto size = static_cast<DWORD>(bytes.size());
        RunOnUiThread(
            [&] {
              if (!IsLocalTopLevel(local)) return;
              // lParam carries the sender's dwData, as SendRemoteCopyData packed it.
              COPYDATASTRUCT data;
              data.dwData = static_cast<ULONG_PTR>(lParam);
              data.cbData = size;
              data.lpData = size ? bytes.data() : nullptr;
              reply.value = static_cast<quint64>(SendMessageW(local, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
              reply.ok = 1;
            },
            request.timeout);
        break;
      }
      case platform::ui::kIpcPost:
        if (!CrossesPrograms(message, lParam)) break;
        RunOnUiThread([&] { reply.ok = IsLocalTopLevel(local) && PostMessageW(local, message, wParam, lParam) ? 1 : 0; },
                      kRequestTimeout);
        break;
      case platform::ui::kIpcBroadcast:
        if (message < kFirstRegisteredMessage) break;
        RunOnUiThread([&] { platform::ui::detail::PostToTopLevelWindows(message, wParam, lParam); }, kRequestTimeout);
        reply.ok = 1;
        break;
      default:
        return;
    }
    WriteAll(fd, &reply, sizeof reply);
  }

  std::mutex m_mutex;
  int m_listen = -1;
  int m_stop[2] = {-1, -1};
  QByteArray m_path;
  std::thread m_thread;
};

CEndpoint& Endpoint() {
  // Never deleted, so no destructor runs at program exit; StopMessageEndpoint is what ends the
  // thread.
  static auto* e = new CEndpoint();
  return *e;
}

}  // namespace

namespace platform::ui {

QString RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  QString base = xdg && *xdg ? QFile::decodeName(xdg) : QStringLiteral("/tmp/pagora-%1").arg(geteuid());
  if (!(xdg && *xdg)) ::mkdir(QFile::encodeName(base).constData(), 0700);
  QString folder = base + QStringLiteral("/pagora");
  QByteArray native = QFile::encodeName(folder);
  ::mkdir(native.constData(), 0700);
  // The folder must be the user's own and closed to others.
  struct stat st {};
  // The mkdir results were ignored because the folder may exist already; this check decides. lstat
  // does not follow a link, so a link fails S_ISDIR. Mode 0755 leaves 055 under the mask and is
  // refused; 0700 passes.
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077)) return {};
  // Nor may others write to the folder above it: they could put a folder of their own in its place.
  struct stat bst {};
  QByteArray baseNative = QFile::encodeName(base);
  if (::lstat(baseNative.constData(), &bst) != 0 || !S_ISDIR(bst.st_mode) || bst.st_uid != geteuid() ||
      (bst.st_mode & 022))
    return {};
  return folder;
}

bool StartMessageEndpoint() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) qAddPostRoutine([] { StopMessageEndpoint(); });
  });
  return Endpoint().Start();
}

void StopMessageEndpoint() { Endpoint().Stop(); }

bool IsRemoteWindow(HWND window) {
  auto v = reinterpret_cast<ULONG_PTR>(window);
  return (v >> 62) == 1 && PidOf(window) != getpid();
}

bool RemoteWindowExists(HWND window) {
  CIpcRequest request;
  request.op = platform::ui::kIpcExists;
  request.window = LocalOf(window);
  CReply reply;
  return Exchange(PidOf(window), request, kRequestTimeout, &reply) && reply.ok;
}

// Asks in order of process id and stops at the first match, so the lowest id wins. A null name is
// sent as absent, which is not the same as an empty one.
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title) {
  CIpcRequest request;
  request.op = kIpcFind;
  if (className) request.className = std::u16string(className);
  if (title) request.title = std::u16string(title);
  for (pid_t pid : OtherPrograms()) {
    CReply reply;
    if (Exchange(pid, request, kRequestTimeout, &reply) && reply.ok) return RemoteHandle(pid, reply.value);
  }
  return nullptr;
}

namespace {
CIpcRequest MessageRequest(IpcOperation op, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CIpcRequest request;
  request.op = op;
  request.window = window ? LocalOf(window) : 0;
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  return request;
}

// WM_COPYDATA: the bytes travel, the receiver's COPYDATASTRUCT points at its own copy.
bool SendRemoteCopyData(HWND window, LPARAM lParam, UINT timeout, DWORD_PTR* result) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // Zero bytes with a null pointer are valid; a size without a pointer, or more than 65536 bytes,
  // is refused before anything is sent.
  if (!data || data->cbData > kMaxCopyDataBytes || (data->cbData && !data->lpData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  CIpcRequest request = MessageRequest(kIpcCopyData, window, WM_COPYDATA, 0, static_cast<LPARAM>(data->dwData));
  request.data = QByteArray(static_cast<const char*>(data->lpData), static_cast<qsizetype>(data->cbData));
  request.timeout = timeout;
  CReply reply;
  if (!Exchange(PidOf(window), request, timeout, &reply) || !reply.ok) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  if (result) *result = static_cast<DWORD_PTR>(reply.value);
  return true;
}
}  // namespace

bool SendRemoteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, DWORD_PTR* result) {
  // Cleared first, so failing paths leave 0. A window that is gone ends in ERROR_TIMEOUT too, as
  // the reply does not tell the causes apart.
  if (result) *result = 0;
  if (message == WM_COPYDATA) return SendRemoteCopyData(window, lParam, timeout, result);
  if (!CrossesPrograms(message, lParam)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  CIpcRequest request = MessageRequest(kIpcSend, window, message, wParam, lParam);
  request.timeout = timeout;
  CReply reply;
  if (!Exchange(PidOf(window), request, timeout, &reply) || !reply.ok) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  if (result) *result = static_cast<DWORD_PTR>(reply.value);
  return true;
}

// Waits until the other program has queued the message, not until it has handled it.
BOOL PostRemoteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!CrossesPrograms(message, lParam)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  CIpcRequest request = MessageRequest(kIpcPost, window, message, wParam, lParam);
  CReply reply;
  if (!Exchange(PidOf(window), request, kRequestTimeout, &reply) || !reply.ok) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void BroadcastRemoteMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < kFirstRegisteredMessage) return;
  for (pid_t pid : OtherPrograms()) {
    CIpcRequest request = MessageRequest(kIpcBroadcast, nullptr, message, wParam, lParam);
    CReply reply;
    Exchange(pid, request, kRequestTimeout, &reply);
  }
}

namespace detail {
void SetPeerUidSource(PeerUidSource source) {
  std::lock_guard lock(g_peerMutex);
  // An empty source brings PeerCredential back, so PeerUid has a function to call.
  g_peerUid = source ? std::move(source) : PeerUidSource(&PeerCredential);
}
}  // namespace detail

}  // namespace platform::ui
