// Opening the movie player library on demand.
#include "flash/player/flash_player_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace flash {

PlayerLocations DefaultPlayerLocations() {
  PlayerLocations locations;
  if (QCoreApplication::instance())
    locations.libraries << QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../lib/pagora/libpagora_flashplayer.so");
#ifdef PAGORA_FLASHPLAYER_BUILD_FILE
  locations.libraries << QStringLiteral(PAGORA_FLASHPLAYER_BUILD_FILE);
#endif
#ifdef PAGORA_FLASH_EMULATOR_DIR
  locations.emulatorFolder = QStringLiteral(PAGORA_FLASH_EMULATOR_DIR);
#endif
  return locations;
}

flashplayer::IPlayerHost* CFlashPlayerLoader::Host() {
  if (m_tried) return m_host;
  m_tried = true;
  if (!QCoreApplication::instance() || m_locations.emulatorFolder.isEmpty()) return nullptr;
  for (const QString& path : m_locations.libraries) {
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) continue;
    m_library.setFileName(path);
    if (!m_library.load()) continue;
    auto entry = reinterpret_cast<flashplayer::PlayerEntryFunction>(m_library.resolve(flashplayer::kPlayerEntryName));
    if (entry) m_host = entry(flashplayer::kPlayerApiVersion, m_locations.emulatorFolder.toUtf8().constData());
    // The engine cannot be unloaded once started, so a loaded library stays.
    break;
  }
  return m_host;
}

void CFlashPlayerLoader::Preload() {
  if (m_tried || !QCoreApplication::instance()) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [this] { Host(); });
}

}  // namespace flash
