// A second process for the lock tests: takes the advisory lock of the path it is given, says
// "held" (or "refused") on its output, and keeps the lock until its input ends or it is killed.
#include <cstdio>

#include "platform/win/file_locks.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::CAdvisoryLock lock;
  if (!lock.Acquire(argv[1])) {
    std::puts("refused");
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
