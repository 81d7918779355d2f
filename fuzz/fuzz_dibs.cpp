// The work on a packed DIB shared by the BMP-file and packed-DIB targets.
#include "fuzz/fuzz_dibs.h"

#include <cstdlib>

#include "core/win/dib.h"
#include "fuzz/fuzz_support.h"
#include "platform/win/gdi.h"

namespace fuzz {

void ExerciseGlobalDib(HGLOBAL dib) {
  BITMAPINFOHEADER info{};
  GetGlobalDIBInfoHeader(dib, &info);
  GetGlobalDIBColorCount(dib);
  GetGlobalDIBCompression(dib);
  const SIZE size = GetGlobalDIBSize(dib);

  // A DIB that gives no bitmap is an accepted outcome: only the size checks and the way back to a
  // DIB are skipped.
  if (HBITMAP bitmap = CreateDDBFromGlobalDIB(dib)) {
    BITMAP facts{};
    fuzz::Check(GetObjectW(bitmap, sizeof facts, &facts) == sizeof facts, "a bitmap made from a DIB has no facts");
    // The height is compared without its sign, because a negative DIB height means rows stored
    // top-down: a height of -4 must give a bitmap of height 4.
    fuzz::Check(facts.bmWidth == size.cx && facts.bmHeight == std::labs(size.cy),
                "a bitmap made from a DIB has another size");
    SafeGlobalFree(BitmapToGlobalDIB(bitmap, nullptr));
    DeleteObject(bitmap);
  }
  SafeGlobalFree(ConvertGlobalDIBFormat(dib, BI_RGB, 24));
  SafeGlobalFree(ConvertCoreDIBToInfoDIB(dib));
  if (HPALETTE palette = CreatePaletteFromDIB(dib, nullptr)) DeleteObject(palette);
}

}  // namespace fuzz
