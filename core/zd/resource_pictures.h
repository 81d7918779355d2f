// The program's PNG resources for the screen they are shown on, and the size an image takes there.
//
// Rules: above a device pixel ratio of 1 a picture with a double-size resource comes from it, its
// pixels marked with the ratio 2, so that drawn into its size in units (ImageUnits) it stays sharp;
// every other picture is LoadPngResource's. The caller owns the bitmap.
#pragma once

#include "core/zd/zd_image.h"

// The program's PNG resource with that number for a screen of that device pixel ratio; null when
// no resource stream can be made.
ZDBitmap* LoadPngResourceForRatio(UINT id, double ratio);
// The size an image takes where it is drawn, in units: its pixels over the device pixel ratio it
// was made for (1 for every image but the double-size pictures above); 0 by 0 without pixels.
SIZE ImageUnits(ZDImage* image);
