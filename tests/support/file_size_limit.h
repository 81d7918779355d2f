// A stand-in for a full disk in tests: while a CFileSizeLimit lives, no file of the process grows
// past the limit (writes beyond it fail with EFBIG instead of raising SIGXFSZ).
//
// Rules: the limit is process-wide; use it only in tests that write nothing on other threads
// meanwhile.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) {
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

}  // namespace testing_support
