// WinVerifyTrust without a trust provider: nothing verifies.
#include "platform/win/trust.h"

#include <QFileInfo>
#include <mutex>
#include <utility>

#include "platform/com/hresult.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Guards g_verifier, and is held just long enough to copy or swap it.
std::mutex g_mutex;
platform::TrustVerifier g_verifier;

}  // namespace

LONG WinVerifyTrust(HWND, GUID* action, void* data) {
  if (!action || *action != WINTRUST_ACTION_GENERIC_VERIFY_V2) return TRUST_E_PROVIDER_UNKNOWN;
  const auto* trust = static_cast<const WINTRUST_DATA*>(data);
  if (!trust || trust->dwUnionChoice != WTD_CHOICE_FILE || !trust->pFile || !trust->pFile->pcwszFilePath)
    return TRUST_E_NOSIGNATURE;
  const QString path = platform::QStr(trust->pFile->pcwszFilePath);
  platform::TrustVerifier verifier;
  {
    std::lock_guard lock(g_mutex);
    // The copy lets the verifier run after the lock is released: the mutex is not recursive, so a
    // verifier that opened a ScopedTrustVerifier of its own would otherwise deadlock.
    verifier = g_verifier;
  }
  if (verifier) return verifier(path);
  const QFileInfo file(path);
  if (!file.exists()) return static_cast<LONG>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  if (!file.isFile() || !file.isReadable()) return static_cast<LONG>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  return TRUST_E_NOSIGNATURE;
}

namespace platform {

ScopedTrustVerifier::ScopedTrustVerifier(TrustVerifier verifier) {
  std::lock_guard lock(g_mutex);
  // The replaced verifier is kept for the destructor to put back, so nested scopes must end in
  // reverse order of their construction. An empty verifier brings back the built-in file checks.
  m_previous = std::exchange(g_verifier, std::move(verifier));
}

ScopedTrustVerifier::~ScopedTrustVerifier() {
  std::lock_guard lock(g_mutex);
  g_verifier = std::move(m_previous);
}

}  // namespace platform
