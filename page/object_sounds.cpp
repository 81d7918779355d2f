// The page's object sound players.
#include "page/object_sounds.h"

#include "dialogs/interfaces/sound_player.h"
#include "view/interfaces/page_parent.h"

namespace {
// The starting bucket reserve only saves early rehashing; the map still grows past it.
constexpr size_t kInitialBuckets = 17;
}

CObjectSounds::CObjectSounds() { m_players.reserve(kInitialBuckets); }

CObjectSounds::~CObjectSounds() = default;

void CObjectSounds::Toggle(LONG objectId, const CFilePath& soundFile, IPageParent* parent) {
  if (const auto found = m_players.find(objectId); found != m_players.end()) {
    ISoundPlayer* player = found->second.get();
    if (player->PollPlaying()) {
      player->Pause();
      return;
    }
    // A player that is not playing is reused only for the same file; otherwise it is erased and a
    // new one takes its place.
    if (player->IsFile(soundFile)) {
      player->Play();
      return;
    }
    m_players.erase(found);
  }
  // Without a parent no player can be made, yet one for another file has already been erased
  // above.
  if (!parent) return;
  std::unique_ptr<ISoundPlayer> player(parent->CreateSoundPlayer(soundFile));
  if (player) {
    player->Play();
    m_players[objectId] = std::move(player);
  }
  // This runs after Play, so the new player stays only if it already reports playing or paused.
  DropIdle();
}

void CObjectSounds::DropIdle() {
  for (auto it = m_players.begin(); it != m_players.end();) {
    if (!it->second->PollPlaying() && !it->second->IsPaused()) {
      // erase returns the next entry, so only the other branch advances.
      it = m_players.erase(it);
    } else {
      ++it;
    }
  }
}

bool CObjectSounds::Pause(LONG objectId) {
  const auto found = m_players.find(objectId);
  if (found == m_players.end()) return false;
  if (found->second->PollPlaying()) found->second->Pause();
  return true;
}
