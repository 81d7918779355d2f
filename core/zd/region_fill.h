// The region fill of the picture-transparency dialog: a click on a picture makes the area around
// the clicked pixel whose colour is close to it transparent, found by a scanline seed fill over
// the red, green and blue channels; a click on a region filled before brings its pixels back.
//
// The caller keeps, for one picture, the untouched source bitmap, the target bitmap that shows the
// result, one 16-bit label per pixel (row * columns + column; 0 for no region) and whether the
// channels have been smoothed. Each fill takes the next value of a process-wide 16-bit counter as
// its label, skipping 0 when the counter wraps.
#pragma once

#include "core/zd/zd_types.h"

class ZDBitmap;

// The channel planes and seed colour of one click.
struct RegionFillState {
  static constexpr int kChannels = 3;

  RegionFillState(int rows, int columns, int pixelCount) { InitFillSeed(rows, columns, pixelCount); }
  ~RegionFillState() { FreeChannelPlanes(); }
  RegionFillState(const RegionFillState&) = delete;
  RegionFillState& operator=(const RegionFillState&) = delete;

  void InitFillSeed(int rows, int columns, int pixelCount);
  // One plane of pixelCount bytes per channel; false when memory runs out (the planes already
  // made are freed with the state).
  bool AllocateChannelPlanes();
  void FreeChannelPlanes();

  // Grows one region from the seed pixel on the planes and the seed colour; answers the region's
  // label, or 0 when no segment stack could be made (the counter then stays as it was).
  SHORT RegionFillScanlines(int row, int column, SHORT* labels);
  // Whether the unlabelled pixel is close enough to the seed colour or to the running means of
  // the pixels taken so far.
  bool RegionFillPixelMatches(int row, int column, const BYTE values[kChannels], const SHORT* labels,
                              const double means[kChannels]) const;
  // The 1-2-1 binomial filter in both directions, rounded; the outer rows and columns keep their
  // values. The plane is left unchanged when no temporary plane can be made.
  void SmoothChannel3x3(BYTE* plane) const;
  // Copies the pixel's value in each channel; answers the channel count.
  int GatherPixelChannels(int row, int column, BYTE values[kChannels]) const;

  BYTE** channelPlanes = nullptr;
  int channelCount = 0;
  int rows = 0;
  int columns = 0;
  int pixelCount = 0;
  BYTE seed[kChannels] = {0, 0, 0};
};

// The click on the pixel (column, row): restores the region the pixel belongs to, or fills a new
// one and makes it transparent (0x00FFFFFF) in the target. The first click on a picture smooths
// the channels and sets *smoothed. Nothing changes for bitmaps of different sizes, a pixel outside
// them, no labels or when memory runs out.
void RegionFillFromPoint(ZDBitmap* source, ZDBitmap* target, SHORT* labels, int column, int row, bool* smoothed);

// The label that follows the given one: the next 16-bit value, wrapping, never 0.
SHORT NextRegionFillLabel(SHORT label);
