// Tests that need a second process run a function of their own binary as the child:
//
//   PAGORA_TEST_CHILD(exit_with_seven) { return 7; }
//   ... RunChild("exit_with_seven") ...
//
// The test main runs the named function instead of the tests when the binary is started with
// "--pagora-child=<name>" and returns its result as the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/win/process.h"

namespace testing_support {

using ChildFunction = int (*)(const std::vector<std::string>& arguments);

struct ChildRegistration {
  ChildRegistration(const char* name, ChildFunction function);
};

// True when the command line starts a child rather than the tests.
bool IsChildInvocation(int argc, char** argv);

// Runs the registered child when the command line asks for one; returns true and sets *exitCode.
bool RunChildIfAsked(int argc, char** argv, int* exitCode);

// The path of the running test binary.
std::string SelfPath();

// Starts this binary as the named child with further arguments.
bool StartChild(platform::CProcess& process, const std::string& name, const std::vector<std::string>& arguments = {});

}  // namespace testing_support

#define PAGORA_TEST_CHILD(name)                                                                     \
  static int PagoraTestChild_##name(const std::vector<std::string>& arguments);                     \
  static ::testing_support::ChildRegistration PagoraTestChildRegistration_##name(#name,             \
                                                                                  &PagoraTestChild_##name); \
  static int PagoraTestChild_##name([[maybe_unused]] const std::vector<std::string>& arguments)
