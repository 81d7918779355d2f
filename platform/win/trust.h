// Checking the signature of a file before it is run, in the manner of WinVerifyTrust.
//
// Rules: this system has no code-signing trust provider, so nothing verifies: a file that can
// be read answers TRUST_E_NOSIGNATURE, one that cannot the HRESULT of its file error, an action
// other than WINTRUST_ACTION_GENERIC_VERIFY_V2 TRUST_E_PROVIDER_UNKNOWN, and a request without a
// file TRUST_E_NOSIGNATURE as well. Only 0 (ERROR_SUCCESS) means trusted, so a caller that starts
// a downloaded program only on 0 never starts one unchecked. Tests may put a verifier of their
// own in place for a scope (ScopedTrustVerifier) to reach the trusted branch of their callers.
#pragma once

#include <QString>
#include <functional>

#include "platform/com/guid.h"
#include "platform/win/types.h"

constexpr LONG TRUST_E_PROVIDER_UNKNOWN = static_cast<LONG>(0x800B0001);
constexpr LONG TRUST_E_ACTION_UNKNOWN = static_cast<LONG>(0x800B0002);
constexpr LONG TRUST_E_SUBJECT_FORM_UNKNOWN = static_cast<LONG>(0x800B0003);
constexpr LONG TRUST_E_NOSIGNATURE = static_cast<LONG>(0x800B0100);

// {00AAC56B-CD44-11D0-8CC2-00C04FC295EE}
inline constexpr GUID WINTRUST_ACTION_GENERIC_VERIFY_V2{
    0x00AAC56B, 0xCD44, 0x11D0, {0x8C, 0xC2, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE}};

constexpr DWORD WTD_UI_ALL = 1;
constexpr DWORD WTD_UI_NONE = 2;
constexpr DWORD WTD_REVOKE_NONE = 0;
constexpr DWORD WTD_CHOICE_FILE = 1;
constexpr DWORD WTD_STATEACTION_IGNORE = 0;

struct WINTRUST_FILE_INFO {
  DWORD cbStruct = sizeof(WINTRUST_FILE_INFO);
  LPCWSTR pcwszFilePath = nullptr;
  HANDLE hFile = nullptr;
  const GUID* pgKnownSubject = nullptr;
};

struct WINTRUST_DATA {
  DWORD cbStruct = sizeof(WINTRUST_DATA);
  void* pPolicyCallbackData = nullptr;
  void* pSIPClientData = nullptr;
  DWORD dwUIChoice = WTD_UI_NONE;
  DWORD fdwRevocationChecks = WTD_REVOKE_NONE;
  DWORD dwUnionChoice = WTD_CHOICE_FILE;
  WINTRUST_FILE_INFO* pFile = nullptr;
  DWORD dwStateAction = WTD_STATEACTION_IGNORE;
  HANDLE hWVTStateData = nullptr;
  LPCWSTR pwszURLReference = nullptr;
  DWORD dwProvFlags = 0;
  DWORD dwUIContext = 0;
};

// 0 when the file's signature verifies; an error code otherwise (see above).
LONG WinVerifyTrust(HWND window, GUID* action, void* data);

namespace platform {

// Answers for a file path in place of the rule above; for tests only.
using TrustVerifier = std::function<LONG(const QString& path)>;

class ScopedTrustVerifier {
 public:
  explicit ScopedTrustVerifier(TrustVerifier verifier);
  ~ScopedTrustVerifier();
  ScopedTrustVerifier(const ScopedTrustVerifier&) = delete;
  ScopedTrustVerifier& operator=(const ScopedTrustVerifier&) = delete;

 private:
  TrustVerifier m_previous;
};

}  // namespace platform
