// Threads of the program, and the alternate signal stack each of them needs so that the crash
// handler can still run when a thread has overflowed its own stack (the kernel cannot deliver a
// fault to a thread without one, and the process then ends without a report).
//
// Every thread the program starts goes through StartThread; the UI thread gets its stack when the
// crash handler is installed (EnsureAlternateSignalStack). A thread that already has an alternate
// stack (the sanitizers give threads one) keeps it.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// The size of the alternate signal stacks this layer gives threads.
constexpr size_t kAlternateSignalStackBytes = 256 * 1024;

// Gives the calling thread an alternate signal stack for as long as it runs, unless it has one.
void EnsureAlternateSignalStack();

// Starts a thread that runs the function with an alternate signal stack of its own, freed when
// the function returns.
std::thread StartThread(std::function<void()> function);

// Lowers the calling thread to the lowest priority (the nicest value, for this thread alone);
// false when the system refuses. There is no way back up for the thread.
bool SetCurrentThreadIdlePriority();
// Whether the calling thread runs at that priority.
bool IsCurrentThreadIdlePriority();

}  // namespace platform
