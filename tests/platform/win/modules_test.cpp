#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/errors.h"
#include "platform/win/modules.h"
#include "platform/win/process_list.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"
#include "support/child_process.h"

namespace {

TEST(Modules, TheProgramsFileIsTheRunningBinary) {
  const std::u16string self = platform::Utf8ToUtf16(testing_support::SelfPath());
  WCHAR buffer[4096];
  for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
    const DWORD length = GetModuleFileNameW(module, buffer, 4096);
    EXPECT_EQ(std::u16string(buffer, length), self);
  }
  // A path that does not fit is cut and the buffer's size is answered.
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(std::u16string(buffer), self.substr(0, 4));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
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
