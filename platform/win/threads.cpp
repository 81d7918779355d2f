#include "platform/win/threads.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// An alternate signal stack installed for the calling thread while the object lives. It is
// mapped, not allocated, so that it is never in a heap that a fault may have damaged.
class CAlternateSignalStack {
 public:
  CAlternateSignalStack() {
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    void* memory = ::mmap(nullptr, kAlternateSignalStackBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t alternate = {};
    alternate.ss_sp = memory;
    alternate.ss_size = kAlternateSignalStackBytes;
    if (::sigaltstack(&alternate, nullptr) != 0) {
      ::munmap(memory, kAlternateSignalStackBytes);
      return;
    }
    m_memory = memory;
  }
  ~CAlternateSignalStack() {
    if (!m_memory) return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(m_memory, kAlternateSignalStackBytes);
  }
  CAlternateSignalStack(const CAlternateSignalStack&) = delete;
  CAlternateSignalStack& operator=(const CAlternateSignalStack&) = delete;

 private:
  void* m_memory = nullptr;
};

}  // namespace

void EnsureAlternateSignalStack() { thread_local CAlternateSignalStack stack; }

std::thread StartThread(std::function<void()> function) {
  return std::thread([function = std::move(function)] {
    CAlternateSignalStack stack;
    function();
  });
}

namespace {
// The nicest value: the thread still gets the processor when others want it, only rarely
// (the idle scheduling class could starve it for as long as the machine is busy).
constexpr int kIdleNiceValue = 19;
}  // namespace

bool SetCurrentThreadIdlePriority() {
  // On Linux the nice value of PRIO_PROCESS with a thread id is that thread's alone.
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kIdleNiceValue) == 0;
}

bool IsCurrentThreadIdlePriority() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 && nice >= kIdleNiceValue;
}

}  // namespace platform
