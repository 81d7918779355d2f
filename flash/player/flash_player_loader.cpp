// Opening the movie player library on demand.
#include "flash/player/flash_player_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "platform/win/threads.h"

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

CFlashPlayerLoader::~CFlashPlayerLoader() {
  if (m_mapping.joinable()) m_mapping.join();
}

QString CFlashPlayerLoader::LibraryPath() const {
  for (const QString& path : m_locations.libraries) {
    if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path)) return path;
  }
  return {};
}

flashplayer::IPlayerHost* CFlashPlayerLoader::Host() {
  if (m_tried) return m_host;
  m_tried = true;
  // A movie that comes before the preload's mapping ends waits for it rather than map twice.
  if (m_mapping.joinable()) m_mapping.join();
  if (!QCoreApplication::instance() || m_locations.emulatorFolder.isEmpty()) return nullptr;
  const QString path = LibraryPath();
  if (path.isEmpty()) return nullptr;
  m_library.setFileName(path);
  if (!m_library.load()) return nullptr;
  auto entry = reinterpret_cast<flashplayer::PlayerEntryFunction>(m_library.resolve(flashplayer::kPlayerEntryName));
  if (entry) m_host = entry(flashplayer::kPlayerApiVersion, m_locations.emulatorFolder.toUtf8().constData());
  // The engine cannot be unloaded once started, so a loaded library stays.
  return m_host;
}

void CFlashPlayerLoader::Preload() {
  if (m_tried || m_preloading || !QCoreApplication::instance()) return;
  m_preloading = true;
  const QString path = m_locations.emulatorFolder.isEmpty() ? QString() : LibraryPath();
  if (path.isEmpty()) {
    m_tried = true;  // no player here: nothing to start, and nothing to ask again
    return;
  }
  // Mapping the engine's libraries takes a second on a loaded machine; the UI thread's later
  // load of the same file then only counts a reference.
  m_mapping = platform::StartThread([this, path] {
    QLibrary mapped(path);
    mapped.load();
    m_mapped = true;
  });
  OpenWhenMapped();
}

void CFlashPlayerLoader::OpenWhenMapped() {
  constexpr int kPollMilliseconds = 20;
  QTimer::singleShot(kPollMilliseconds, QCoreApplication::instance(), [this] {
    if (m_tried) return;
    if (m_mapped) {
      Host();
    } else {
      OpenWhenMapped();
    }
  });
}

}  // namespace flash
