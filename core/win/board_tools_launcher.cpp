#include "core/win/board_tools_launcher.h"

#include "core/files/path.h"
#include "core/settings/settings_store.h"
#include "core/win/window_layer_calls.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

const QString kBoardSoftwareKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kBoardServiceKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");

constexpr UINT kRecognitionMessage = 0x0463;
constexpr DWORD_PTR kLowestViewerAnswer = 0x20000;
// A viewer that is busy starting may be slow to answer; one that hangs must not stop the search.
constexpr UINT kRecognitionTimeoutMs = 3000;

bool KeyOpens(const QString& key) {
  platform::CRegKey opened;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, platform::WStr(key), 0, KEY_READ, &opened) == 0;
}

}  // namespace

CBoardToolsLauncher::CBoardToolsLauncher()
    : m_installKey(KeyOpens(kBoardSoftwareKey) || !KeyOpens(kBoardServiceKey) ? kBoardSoftwareKey : kBoardServiceKey) {}

QString CBoardToolsLauncher::GetBoardInstallDirectory() const {
  const QString folder =
      ReadStringSetting(HKEY_LOCAL_MACHINE, m_installKey, QStringLiteral("Board Directory"), QString(), nullptr);
  return NormalizeFolderPath(folder);
}

HWND CBoardToolsLauncher::FindOtherInstanceWindow(HWND except) const {
  const CWindowLayerCalls& calls = WindowLayerCalls();
  if (!calls.findTopLevelWindows || !calls.sendMessageTimeout) return nullptr;
  for (HWND window : calls.findTopLevelWindows(QStringLiteral("PagoraUniqueClass"))) {
    if (!window || window == except) continue;
    DWORD_PTR answer = 0;
    if (calls.sendMessageTimeout(window, kRecognitionMessage, 0, 0, kRecognitionTimeoutMs, &answer) &&
        answer >= kLowestViewerAnswer)
      return window;
  }
  return nullptr;
}
