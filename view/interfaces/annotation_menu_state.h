// AnnotationMenuState: what the selection allows, as the page lays out the object menu from it —
// one byte flag per index, 0 or not 0.
//
// Rules: a plain record the page fills and the view reads; indices without a meaning stay 0.
#pragma once

#include "platform/win/types.h"

struct AnnotationMenuState {
  enum Index {
    kCanGroup = 1,
    kCanUngroup = 2,
    kCanCheckSpelling = 3,
    kPicture = 4,
    kCanMoveForward = 5,
    kCanMoveBackward = 6,
    kCanSetLink = 7,
    kCanSetSound = 8,
    kCanFlip = 9,
    kFlash = 10,
    kFlashHelp = 11,
    kFlashAbout = 12,
    kFlashPlaying = 13,
    kFlashLooping = 14,
    kFlashNoCommands = 15,
    kCanShowProperties = 16,
    kCanSetInfiniteCloner = 20,
    kCount = 21
  };
  BYTE flags[kCount] = {};
  bool Has(Index index) const { return flags[index] != 0; }
};
