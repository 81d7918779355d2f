// File calls and a program start that may be made inside a signal handler, for the crash
// handler: each is async-signal-safe (plain system calls, no allocation, no locks), answers
// without the caller having to read errno, and retries what a signal interrupts.
//
// Descriptors are plain file descriptors and are closed on exec. Paths are UTF-8, prepared by the
// caller before any fault.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform::signal_safe {

// CreateNewFile's answer when the name is taken.
constexpr int kNameTaken = -2;

// Opens a file for writing, made when missing and emptied when present (mode 0600 for a new one);
// -1 when it cannot be opened.
int OpenToReplace(const char* path);
// Makes a file that must not exist yet (mode 0600); kNameTaken when the name is taken, -1 for
// every other failure.
int CreateNewFile(const char* path);
// Writes everything; false when the file takes no more.
bool WriteAll(int fd, const char* data, size_t length);
void Close(int fd);
// Makes the folder (the folder above must exist); true when it exists afterwards.
bool MakeFolder(const char* path, mode_t mode);

// Starts the program with the argument vector (null-terminated) and the process's environment,
// with default signal handling and no signal blocked, and does not wait for it. False when the
// program could not be started (it is missing or cannot be run).
bool StartProgram(const char* path, char* const* arguments);

}  // namespace platform::signal_safe
