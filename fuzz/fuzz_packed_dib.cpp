// Feeds packed DIBs, the form pictures take on the clipboard (the input as one global block), to
// the layout check and the DIB helpers. Checks that the helpers never read outside the block:
// ASan catches what the layout check should have refused.
#include <cstring>

#include "core/win/dib.h"
#include "fuzz/fuzz_dibs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CGlobalBlock dib(GlobalAlloc(kDibAllocFlags, size));
  if (!dib) return 0;
  {
    CGlobalLock lock(dib.Get());
    std::memcpy(lock.Get(), data, size);
    CPackedDibLayout layout;
    if (ReadPackedDibLayout(lock.Get(), size, &layout))
      fuzz::Check(layout.TotalSize() <= size, "an accepted DIB layout reaches past its block");
  }
  fuzz::ExerciseGlobalDib(dib.Get());
  return 0;
}
