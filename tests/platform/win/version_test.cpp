/*
 * Checks the file version calls on real files: the running test program, a file written with a
 * known version, and files without a version block. ReadFixedInfo goes through the usual chain of
 * size, block and root query, and the tests compare what it yields with numbers they know. A
 * missing block or file shows as a size of 0 with the reason in GetLastError, which is read before
 * another call can change it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "platform/win/version.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "tests/core/win/version_file.h"

// Linked into this program, so the expected version follows the build and needs no number written
// here.
extern "C" const VS_FIXEDFILEINFO pagora_version_block;

namespace {

std::u16string Path(const std::string& path) { return platform::Utf8ToUtf16(path); }

// Returns false as soon as one step fails, and then leaves `info` untouched.
bool ReadFixedInfo(const std::u16string& path, VS_FIXEDFILEINFO& info) {
  // Starts at 1 so that the check for 0 proves the call wrote to it.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return false;
  LPVOID fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &length)) return false;
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  // `fixed` points into `block`, which is freed on return, so the structure is copied out.
  info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return true;
}

TEST(Version, TheRunningBinaryCarriesTheBuildVersion) {
  VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(ReadFixedInfo(Path(testing_support::SelfPath()), info));
  EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(info.dwFileVersionMS, pagora_version_block.dwFileVersionMS);
  EXPECT_EQ(info.dwFileVersionLS, pagora_version_block.dwFileVersionLS);
  EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);
}

TEST(Version, ABlockIsFoundInAnyElfFileThatHasOne) {
  const std::string folder = testing_support::MakeTempFolder("version");
  WriteVersionedFile(folder + "/tool", 10, 0, 462, 0);
  VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(ReadFixedInfo(Path(folder + "/tool"), info));
  // Each DWORD packs two parts, the first in the high half: 10.0 gives 0x000A0000, and 462 is
  // 0x1CE, so 462.0 gives 0x01CE0000.
  EXPECT_EQ(info.dwFileVersionMS, 0x000A0000u);
  EXPECT_EQ(info.dwFileVersionLS, 0x01CE0000u);

  // Only the root query answers; our blocks hold no string information.
  std::vector<BYTE> block(GetFileVersionInfoSizeW(Path(folder + "/tool").c_str(), nullptr));
  ASSERT_TRUE(GetFileVersionInfoW(Path(folder + "/tool").c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(Version, FilesWithoutABlockAnswerNothing) {
  const std::string folder = testing_support::MakeTempFolder("version");
  const std::string text = testing_support::WriteFile(folder + "/notes.txt", "no version here");
  // An ELF file cut short after its header.
  const std::string cut = testing_support::WriteFile(folder + "/cut", VersionedFileBytes(1, 2, 3, 4).substr(0, 80));
  // A readable file without a block, whether plain text or a cut ELF file, gives one error, and a
  // path that leads nowhere gives another.
  for (const std::string& path : {text, cut}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(GetFileVersionInfoSizeW(Path(path).c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  EXPECT_EQ(GetFileVersionInfoSizeW(Path(folder + "/missing").c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
