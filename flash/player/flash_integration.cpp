// The start-up registration of the Flash integration and its container factory: the windowless
// container over the movie player where the player can be had, the placeholder otherwise.
#include "flash/interfaces/flash_integration.h"

#include <utility>

#include "flash/player/fake_flash_container.h"
#include "flash/player/flash_player_loader.h"
#include "flash/player/windowless_flash_container.h"
#include "flash/script/service_broker.h"

namespace {
// The one player library of the process, opened on the first movie (or the preload).
flash::CFlashPlayerLoader& PlayerLoader() {
  static flash::CFlashPlayerLoader loader(flash::DefaultPlayerLocations());
  return loader;
}

IFlashInterface* MakeFlashContainer(IFlashAnnotation* owner, bool* noPlayer) {
  if (noPlayer) *noPlayer = true;
  flashplayer::IPlayerHost* player = owner ? PlayerLoader().Host() : nullptr;
  if (!player) return new CFakeFlashContainer(owner);
  if (noPlayer) *noPlayer = false;
  FlashContainerServices services;
  services.player = player;
  return new CWindowlessFlashContainer(owner, std::move(services));
}
}  // namespace

// Builds the service broker and installs the container factory.
void RegisterFlashIntegration() {
  GetServiceBroker();
  flash::InstallFlashContainerFactory(&MakeFlashContainer);
}

void PreloadFlashPlayer() { PlayerLoader().Preload(); }

HRESULT IsFlashPlayerInstalled() { return PlayerLoader().Host() ? S_OK : E_FAIL; }
