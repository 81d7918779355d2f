// The round-trip check of the page element targets: an object that was read writes (mode 0),
// its text parses again, and the second and third writes are the same bytes (a kind may
// normalise its first write: rounded coordinates, defaults filled in). Line-end marker ids are
// numbered afresh on every write, so their numbers are left out of the comparison; transforms are
// compared by their numbers, a text's placement (its translation) allowed to move by the one
// pixel its whole-pixel offset may move on each round, every other number within its last digit.
#pragma once

#include <string>

struct IAnnotation4Base;

namespace fuzz {

// The object's mode-0 text; an object that was made must always write.
std::string WriteAnnotation(IAnnotation4Base* annotation);

// Checks the round trip described above; aborts when it does not hold.
void CheckAnnotationRoundTrip(IAnnotation4Base* annotation);

}  // namespace fuzz
