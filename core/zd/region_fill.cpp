/*
 * Splits a picture into red, green and blue byte planes, grows a region of similar colour from the
 * clicked pixel and shows the outcome in a second bitmap. RegionFillFromPoint drives a click: it
 * checks its arguments, builds the planes, reads the seed colour, and then either restores the
 * region under the click or has RegionFillScanlines label a new one. The fill itself writes
 * labels, not pixels; the target is painted from them afterwards. Labels come from one counter
 * shared by the fills of the process.
 */
#include "core/zd/region_fill.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/zd/zd_image.h"

using namespace Gdiplus;

namespace {

constexpr int kMaxSegments = 100000;
constexpr ARGB kTransparentWhite = 0x00FFFFFF;

// The fill counter of the process: the label of the last fill.
SHORT g_fillCounter = 0;

// A run of pixels on a row whose neighbours in the direction are still to be looked at.
struct Segment {
  // The row to look at is row + direction, with direction 1 or -1; left and right are both
  // inclusive.
  int row, left, right, direction;
};

struct Tolerances {
  int seed, mean;
};

// Each channel picks its limits by its own seed value: 64 gives 35 and 15, 65 gives 43 and 18. The
// first limits the distance to the seed, the second the distance to the running mean.
Tolerances TolerancesFor(int seedValue) {
  if (seedValue <= 64) return {35, 15};
  if (seedValue <= 127) return {43, 18};
  if (seedValue <= 192) return {42, 20};
  return {45, 23};
}

// Both bitmaps locked as 32-bit ARGB for the time of one click.
class CLockedPixels {
 public:
  CLockedPixels(ZDBitmap* bitmap, UINT mode, int width, int height) : m_bitmap(bitmap) {
    const RectF area(0, 0, static_cast<REAL>(width), static_cast<REAL>(height));
    m_locked = SUCCEEDED(bitmap->LockBits(&area, mode, PixelFormat32bppARGB, &m_data));
  }
  ~CLockedPixels() {
    if (m_locked) m_bitmap->UnlockBits(&m_data);
  }
  CLockedPixels(const CLockedPixels&) = delete;
  CLockedPixels& operator=(const CLockedPixels&) = delete;
  explicit operator bool() const { return m_locked; }
  // Stride counts bytes, so the row offset is applied to a byte pointer before the column indexes
  // whole pixels. Neither index is checked.
  ARGB& At(int row, int column) {
    return reinterpret_cast<ARGB*>(static_cast<BYTE*>(m_data.Scan0) + static_cast<qsizetype>(row) * m_data.Stride)[column];
  }

 private:
  ZDBitmap* m_bitmap;
  BitmapData m_data;
  bool m_locked = false;
};

}  // namespace

// The step goes through USHORT so that it wraps: 32767 is followed by -32768, and -1 by 0, which
// becomes 1. Labels can be negative, so compare them with 0 only for equality.
SHORT NextRegionFillLabel(SHORT label) {
  const SHORT next = static_cast<SHORT>(static_cast<USHORT>(label) + 1);
  return next == 0 ? 1 : next;
}

void RegionFillState::InitFillSeed(int rowCount, int columnCount, int pixels) {
  channelCount = kChannels;
  rows = rowCount;
  columns = columnCount;
  pixelCount = pixels;
}

bool RegionFillState::AllocateChannelPlanes() {
  // The trailing () nulls the pointers, so that freeing after a failure halfway meets either a
  // plane or null.
  channelPlanes = new (std::nothrow) BYTE*[channelCount]();
  if (!channelPlanes) return false;
  for (int c = 0; c < channelCount; ++c) {
    channelPlanes[c] = new (std::nothrow) BYTE[pixelCount];
    if (!channelPlanes[c]) return false;
  }
  return true;
}

void RegionFillState::FreeChannelPlanes() {
  if (!channelPlanes) return;
  for (int c = 0; c < channelCount; ++c) delete[] channelPlanes[c];
  delete[] channelPlanes;
  channelPlanes = nullptr;
}

int RegionFillState::GatherPixelChannels(int row, int column, BYTE values[kChannels]) const {
  const int index = row * columns + column;
  for (int c = 0; c < channelCount; ++c) values[c] = channelPlanes[c][index];
  return channelCount;
}

// The channels must all pass by the seed or all pass by the mean; the two rules do not mix. With
// seed 100 the limits are 43 and 18: 140 passes by the seed, 150 only by a near mean such as 135.
// Labelled pixels are refused, so a fill takes no pixel twice and comes to an end.
bool RegionFillState::RegionFillPixelMatches(int row, int column, const BYTE values[kChannels], const SHORT* labels,
                                             const double means[kChannels]) const {
  if (!labels) return false;
  const long long index = static_cast<long long>(row) * columns + column;
  if (index < 0 || index >= pixelCount || labels[index] != 0) return false;
  bool nearSeed = true, nearMean = true;
  for (int c = 0; c < channelCount; ++c) {
    const Tolerances tolerance = TolerancesFor(seed[c]);
    nearSeed = nearSeed && std::abs(values[c] - seed[c]) <= tolerance.seed;
    nearMean = nearMean && std::abs(values[c] - static_cast<int>(means[c])) <= tolerance.mean;
  }
  return nearSeed || nearMean;
}

SHORT RegionFillState::RegionFillScanlines(int row, int column, SHORT* labels) {
  // Made before the counter moves, so a failure here uses up no label.
  std::unique_ptr<Segment[]> stack(new (std::nothrow) Segment[kMaxSegments]);
  if (!stack) return 0;
  const SHORT label = g_fillCounter = NextRegionFillLabel(g_fillCounter);
  double sums[kChannels] = {0, 0, 0}, means[kChannels] = {0, 0, 0};
  long long taken = 0;
  int count = 0;

  auto push = [&](int r, int left, int right, int direction) {
    if (count < kMaxSegments && r + direction >= 0 && r + direction < rows)
      stack[count++] = Segment{r, left, right, direction};
  };
  BYTE values[kChannels];
  auto matches = [&](int y, int x) {
    GatherPixelChannels(y, x, values);
    return RegionFillPixelMatches(y, x, values, labels, means);
  };
  // Called right after matches(y, x), whose values it adds to the means.
  auto take = [&](int y, int x) {
    labels[y * columns + x] = label;
    ++taken;
    for (int c = 0; c < channelCount; ++c) {
      sums[c] += values[c];
      means[c] = sums[c] / static_cast<double>(taken);
    }
  };

  // The stack is last in, first out, so the second push, which leads to the clicked row itself, is
  // handled first. The seed pixel then matches its own colour and sets the means before any other
  // pixel is tested.
  push(row, column, column, 1);
  push(row + 1, column, column, -1);
  while (count > 0) {
    const Segment s = stack[--count];
    const int y = s.row + s.direction, x1 = s.left, x2 = s.right, d = s.direction;
    int x = x1;
    // Say the segment covers columns 5 to 8 and this row matches from 3 to 10. The run grows left
    // to 3, then right to 10. Columns 3 to 10 are pushed onward, while the overhangs 3 to 4 and 9
    // to 10 are also pushed back, because the segment did not cover their neighbours on the row it
    // came from.
    for (; x >= 0 && matches(y, x); --x) take(y, x);
    int left = x + 1;
    bool growing = x < x1;
    if (growing) {
      if (left < x1) push(y, left, x1 - 1, -d);
      x = x1 + 1;
    }
    for (;;) {
      if (growing) {
        for (; x < columns && matches(y, x); ++x) take(y, x);
        push(y, left, x - 1, d);
        if (x > x2 + 1) push(y, x2 + 1, x - 1, -d);
      }
      // Skips to the next match under the segment. That pixel is only tested here; the run at the
      // top of the next pass tests it again and takes it.
      for (++x; x <= x2 && !matches(y, x); ++x) {
      }
      left = x;
      if (x > x2) break;
      growing = true;
    }
  }
  return label;
}

void RegionFillState::SmoothChannel3x3(BYTE* plane) const {
  // Each result needs its neighbours' old values, so the results are collected outside the plane.
  std::unique_ptr<BYTE[]> smoothed(new (std::nothrow) BYTE[pixelCount]());
  if (!smoothed) return;
  for (int r = 1; r + 1 < rows; ++r) {
    for (int c = 1; c + 1 < columns; ++c) {
      const BYTE* p = plane + r * columns + c;
      const BYTE* above = p - columns;
      const BYTE* below = p + columns;
      // The weights add up to 16 and the added 8 rounds: a lone 10 among zeros gives (40 + 8) / 16
      // = 3.
      const int sum = 4 * p[0] + 2 * (p[-1] + p[1] + above[0] + below[0]) + above[-1] + above[1] + below[-1] + below[1];
      smoothed[r * columns + c] = static_cast<BYTE>((sum + 8) / 16);
    }
  }
  for (int r = 1; r + 1 < rows; ++r)
    std::memcpy(plane + r * columns + 1, smoothed.get() + r * columns + 1, static_cast<size_t>(columns - 2));
}

void RegionFillFromPoint(ZDBitmap* source, ZDBitmap* target, SHORT* labels, int column, int row, bool* smoothed) {
  if (!source || !target || !labels || !smoothed) return;
  const UINT width = source->GetWidth(), height = source->GetHeight();
  if (width == 0 || height == 0 || target->GetWidth() != width || target->GetHeight() != height) return;
  const int columns = static_cast<int>(width), rows = static_cast<int>(height);
  if (column < 0 || column >= columns || row < 0 || row >= rows) return;
  const long long pixels = static_cast<long long>(rows) * columns;
  // Indices and pixelCount are int, so a larger product, computed in 64 bits, is refused.
  if (pixels > 0x7FFFFFFF) return;

  RegionFillState state(rows, columns, static_cast<int>(pixels));
  if (!state.AllocateChannelPlanes()) return;
  CLockedPixels from(source, ImageLockModeRead, columns, rows);
  CLockedPixels to(target, ImageLockModeRead | ImageLockModeWrite, columns, rows);
  if (!from || !to) return;

  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const ARGB pixel = from.At(r, c);
      const int index = r * columns + c;
      state.channelPlanes[0][index] = static_cast<BYTE>(pixel >> 16);
      state.channelPlanes[1][index] = static_cast<BYTE>(pixel >> 8);
      state.channelPlanes[2][index] = static_cast<BYTE>(pixel);
    }
  }
  if (!*smoothed) {
    for (int c = 0; c < state.channelCount; ++c) state.SmoothChannel3x3(state.channelPlanes[c]);
    *smoothed = true;
  }
  state.GatherPixelChannels(row, column, state.seed);

  const SHORT clicked = labels[row * columns + column];
  if (clicked != 0) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        SHORT& label = labels[r * columns + c];
        // Every pixel with the clicked label gets its source value back, alpha included, and loses
        // its label, so it can be filled again.
        if (label != clicked) continue;
        to.At(r, c) = from.At(r, c);
        label = 0;
      }
    }
    return;
  }
  const SHORT label = state.RegionFillScanlines(row, column, labels);
  if (label == 0) return;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (labels[r * columns + c] == label) to.At(r, c) = kTransparentWhite;
}
