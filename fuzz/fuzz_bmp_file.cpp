// Feeds BMP files (the input, as a file of the scratch folder) to ReadBmpFileToGlobalDIB and the
// packed DIB it gives to the DIB helpers: its info header, a device-dependent bitmap made from it
// (which decodes the pixels, RLE included), a conversion to 24 bits and its palette. Checks that
// a DIB the reader accepted is one whose layout the DIB helpers accept, and that writing it as a
// BMP file gives a file the reader reads back to the same bytes.
#include <cstring>

#include "core/win/bitmap_blits.h"
#include "core/win/dib.h"
#include "fuzz/fuzz_dibs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = fuzz::ScratchSubfolder("bmp");
  const auto input = folder / "input.bmp";
  fuzz::WriteFile(input, data, size);
  CGlobalBlock dib(ReadBmpFileToGlobalDIB(QString::fromStdString(input.string())));
  if (dib) {
    const SIZE_T bytes = GlobalSize(dib.Get());
    {
      CGlobalLock lock(dib.Get());
      CPackedDibLayout layout;
      fuzz::Check(lock && ReadPackedDibLayout(lock.Get(), bytes, &layout),
                  "a BMP file read gives a DIB whose layout is refused");
    }
    const auto copy = folder / "copy.bmp";
    if (WriteGlobalDIBToBmpFile(QString::fromStdString(copy.string()), dib.Get())) {
      CGlobalBlock again(ReadBmpFileToGlobalDIB(QString::fromStdString(copy.string())));
      fuzz::Check(static_cast<bool>(again), "a BMP file we wrote is not read back");
      CGlobalLock a(dib.Get()), b(again.Get());
      fuzz::Check(GlobalSize(again.Get()) == bytes && std::memcmp(a.Get(), b.Get(), bytes) == 0,
                  "a BMP file we wrote reads back as other bytes");
    }
    fuzz::ExerciseGlobalDib(dib.Get());
  }
  fuzz::ClearFolder(folder);
  return 0;
}
