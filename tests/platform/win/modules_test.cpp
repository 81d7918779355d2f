/*
 * Tests how modules are found by handle and by address, how their file paths are answered, and
 * whether the process list contains the running program. The test binary serves as the known
 * module and process, and zlib as a loaded library. Each reference taken on the library has to be
 * released with its own FreeLibrary.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/errors.h"
#include "platform/win/modules.h"
#include "platform/win/process.h"
#include "platform/win/process_list.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "support/child_process.h"

namespace {

TEST(Modules, TheProgramsFileIsTheRunningBinary) {
  const std::u16string self = platform::Utf8ToUtf16(testing_support::SelfPath());
  WCHAR buffer[4096];
  // A null handle and the handle answered for a null name must both stand for the program itself.
  for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
    const DWORD length = GetModuleFileNameW(module, buffer, 4096);
    EXPECT_EQ(std::u16string(buffer, length), self);
  }
  // A path that does not fit is cut and the buffer's size is answered.
  SetLastError(0);
  // Room for 5 characters holds four of the path and the null, yet the answer is 5 rather than 4.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(std::u16string(buffer), self.substr(0, 4));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Modules, TheModuleOfAnAddress) {
  // Starts as a value that is no real handle, so the check below proves that the call wrote one.
  HMODULE module = reinterpret_cast<HMODULE>(1);
  // With the address flag the second argument is an address in the module, not a name. The other
  // flag takes no reference, so nothing is freed here.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&GetModuleHandleExW), &module));
  EXPECT_EQ(module, GetModuleHandleW(nullptr)) << "an address of the program";

  // The library lies in either folder, depending on how the system is laid out.
  const char16_t* const candidates[] = {u"/lib/x86_64-linux-gnu/libz.so.1", u"/usr/lib/x86_64-linux-gnu/libz.so.1"};
  HMODULE z = LoadLibraryW(candidates[0]);
  if (!z) z = LoadLibraryW(candidates[1]);
  ASSERT_NE(z, nullptr);
  const auto address = reinterpret_cast<LPCWSTR>(GetProcAddress(z, "zlibVersion"));
  // This call does take a reference, in addition to the one from LoadLibraryW.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module));
  EXPECT_EQ(module, z);
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(module, path, 4096);
  // The suffix is 10 characters long, so finding it at length - 10 means that the path ends with
  // it.
  EXPECT_EQ(std::u16string(path, length).rfind(u"/libz.so.1"), length - 10);
  EXPECT_TRUE(FreeLibrary(module)) << "the reference that the call added";
  EXPECT_TRUE(FreeLibrary(z));

  int local = 0;
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&local), &module))
      << "the stack belongs to no module";
  // Held the library's handle before, so a failed call must reset it.
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(ProcessList, TheRunningBinaryIsListedWithItsPathAndName) {
  const std::u16string self = platform::Utf8ToUtf16(testing_support::SelfPath());
  const auto processes = platform::ListProcesses();
  auto own = std::find_if(processes.begin(), processes.end(),
                          [](const platform::CProcessEntry& p) { return p.id == static_cast<DWORD>(::getpid()); });
  ASSERT_NE(own, processes.end());
  EXPECT_EQ(own->executablePath, self);
  EXPECT_EQ(own->executableName, self.substr(self.rfind(u'/') + 1));
}

}  // namespace
