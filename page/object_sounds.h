// CObjectSounds: the sound players of a page's objects, one per object id, made by the view and
// owned here.
//
// Rules: a press on an object's sound icon pauses its playing sound, resumes its paused one, or
// starts its file anew; players that neither play nor pause are dropped after a new one starts.
// All players end with the page. UI thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "core/files/path.h"
#include "platform/win/types.h"

struct IPageParent;
struct ISoundPlayer;

class CObjectSounds {
 public:
  CObjectSounds();
  ~CObjectSounds();
  CObjectSounds(const CObjectSounds&) = delete;
  CObjectSounds& operator=(const CObjectSounds&) = delete;

  void Toggle(LONG objectId, const CFilePath& soundFile, IPageParent* parent);
  // Pauses the object's playing sound; true when the object has a player.
  bool Pause(LONG objectId);
  int Count() const { return static_cast<int>(m_players.size()); }

 private:
  void DropIdle();

  std::unordered_map<LONG, std::unique_ptr<ISoundPlayer>> m_players;
};
