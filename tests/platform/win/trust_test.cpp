// WinVerifyTrust without a trust provider: no file verifies, whatever it holds, and a test's
// verifier answers only while it is in place.
#include "platform/win/trust.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/com/hresult.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "support/environment.h"

namespace {

// Passes just a path, held in a WINTRUST_FILE_INFO that the WINTRUST_DATA points to. The action
// comes by value because WinVerifyTrust wants a pointer to it; an answer of 0 means the file
// verifies.
LONG Verify(const QString& path, GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2) {
  WINTRUST_FILE_INFO file;
  file.pcwszFilePath = platform::WStr(path);
  WINTRUST_DATA data;
  data.pFile = &file;
  return WinVerifyTrust(nullptr, &action, &data);
}

TEST(WinVerifyTrust, NothingVerifiesHere) {
  const std::string folder = testing_support::MakeTempFolder("trust");
  const std::string program = folder + "/updater.exe";
  std::ofstream(program) << "MZ\x90";
  EXPECT_EQ(Verify(QString::fromStdString(program)), TRUST_E_NOSIGNATURE);
  EXPECT_EQ(Verify(QString::fromStdString(folder + "/missing.exe")),
            static_cast<LONG>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_EQ(Verify(QString::fromStdString(folder)), static_cast<LONG>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
  // The file exists, so this answer comes from the action alone: an unknown one is refused
  // whatever the file is.
  EXPECT_EQ(Verify(QString::fromStdString(program), GUID{}), TRUST_E_PROVIDER_UNKNOWN);
  // With both pointers null the missing action decides; the call below, with a known action and no
  // data, gets the other error.
  EXPECT_EQ(WinVerifyTrust(nullptr, nullptr, nullptr), TRUST_E_PROVIDER_UNKNOWN);
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  EXPECT_EQ(WinVerifyTrust(nullptr, &action, nullptr), TRUST_E_NOSIGNATURE);
  {
    // The inner block ends the verifier's life, so the same file must fail again right after it.
    platform::ScopedTrustVerifier trusting([](const QString&) { return LONG{0}; });
    EXPECT_EQ(Verify(QString::fromStdString(program)), 0);
  }
  EXPECT_EQ(Verify(QString::fromStdString(program)), TRUST_E_NOSIGNATURE);
}

}  // namespace
