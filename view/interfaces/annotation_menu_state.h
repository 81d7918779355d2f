// AnnotationMenuState: what the selection allows, as the page lays out the object menu from it —
// one byte flag per index, 0 or not 0 — and the recognition alternatives it may offer as choices
// 12 to 15.
//
// Rules: a plain record the page fills and the view reads; indices without a meaning stay 0. The
// alternatives are filled only when a recognizer exists, supports the offer and the selection can
// be recognised: the single selected ink's alternatives best first, or the one entry "***" for
// more than one object.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

struct AnnotationMenuState {
  enum Index {
    kValid = 0,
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
    kHasRecognizer = 17,
    kRecognizerOption = 18,
    kCanRecognize = 19,
    kCanSetInfiniteCloner = 20,
    kCount = 21
  };
  BYTE flags[kCount] = {};
  std::vector<QString> alternatives;
  bool Has(Index index) const { return flags[index] != 0; }
  void Set(Index index, bool value) { flags[index] = value ? 1 : 0; }
};
