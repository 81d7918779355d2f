#include "core/win/board_tools_launcher.h"

#include "core/files/path.h"
#include "core/settings/settings_store.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

const QString kBoardSoftwareKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Software\\Install Information");
const QString kBoardServiceKey =
    QStringLiteral("Software\\KAVRA Technologies Inc.\\KAVRA Board Service\\7.0\\Install Information");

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
