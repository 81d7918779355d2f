#include "core/zd/region_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/zd/zd_image.h"

using namespace Gdiplus;

namespace {

// The fill writes 0x00FFFFFF; premultiplied storage keeps only its alpha of 0.
bool IsTransparent(ARGB c) { return (c >> 24) == 0; }

// A source picture and the target the fill shows its result in, with their labels.
struct CPicture {
  CPicture(int width, int height, const std::function<ARGB(int x, int y)>& color)
      : width(width), height(height), source(width, height, PixelFormat32bppARGB),
        target(width, height, PixelFormat32bppARGB), labels(static_cast<size_t>(width) * height, 0) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        source.SetPixel(x, y, color(x, y));
        target.SetPixel(x, y, color(x, y));
      }
  }
  void Click(int x, int y) { RegionFillFromPoint(&source, &target, labels.data(), x, y, &smoothed); }
  ARGB Target(int x, int y) {
    ARGB c = 0;
    target.GetPixel(x, y, &c);
    return c;
  }
  int CountTransparent() {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += IsTransparent(Target(x, y));
    return n;
  }

  int width, height;
  ZDBitmap source, target;
  std::vector<SHORT> labels;
  bool smoothed = false;
};

TEST(RegionFill, FlatPictureGoesAndComesBack) {
  CPicture picture(6, 5, [](int, int) { return 0xFF3080C0u; });
  picture.Click(2, 2);
  EXPECT_TRUE(picture.smoothed);
  EXPECT_EQ(picture.CountTransparent(), 30);
  const SHORT label = picture.labels[0];
  EXPECT_NE(label, 0);
  for (SHORT l : picture.labels) EXPECT_EQ(l, label);

  picture.Click(5, 4);  // any pixel of the region
  EXPECT_EQ(picture.CountTransparent(), 0);
  EXPECT_EQ(picture.Target(3, 3), 0xFF3080C0u);
  for (SHORT l : picture.labels) EXPECT_EQ(l, 0);
}

TEST(RegionFill, ClickOnTheLastRowStillFindsTheRegion) {
  CPicture picture(3, 4, [](int, int) { return 0xFF000000u; });
  picture.Click(1, 3);
  EXPECT_EQ(picture.CountTransparent(), 12);
}

TEST(RegionFill, RegionsStayApartAndComeBackAlone) {
  // Left half red, right half blue, a blue notch reaching into the red.
  CPicture picture(8, 6, [](int x, int y) { return x < 4 && !(y == 2 && x == 3) ? 0xFFFF0000u : 0xFF0000FFu; });
  picture.smoothed = true;  // sharp borders
  picture.Click(0, 0);
  EXPECT_EQ(picture.CountTransparent(), 23);
  EXPECT_EQ(picture.Target(3, 2), 0xFF0000FFu);
  picture.Click(7, 5);
  EXPECT_EQ(picture.CountTransparent(), 48);
  EXPECT_NE(picture.labels[0], picture.labels[7]);

  picture.Click(1, 1);  // the first region only
  EXPECT_EQ(picture.CountTransparent(), 25);
  EXPECT_EQ(picture.Target(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(IsTransparent(picture.Target(3, 2)));
  EXPECT_TRUE(IsTransparent(picture.Target(7, 5)));
}

TEST(RegionFill, OnlyTheFirstClickSmooths) {
  // A lone grey pixel on black: too far from black as it is, close enough once smoothed.
  CPicture picture(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 0xFF646464u : 0xFF000000u; });
  picture.Click(0, 0);
  EXPECT_EQ(picture.CountTransparent(), 25);
  picture.Click(0, 0);
  EXPECT_EQ(picture.CountTransparent(), 0);
  ASSERT_TRUE(picture.smoothed);
  picture.Click(0, 0);  // the planes stay as split now
  EXPECT_EQ(picture.CountTransparent(), 24);
  EXPECT_EQ(picture.Target(2, 2), 0xFF646464u);
}

TEST(RegionFill, ClicksThatCannotFillChangeNothing) {
  CPicture picture(4, 4, [](int, int) { return 0xFF000000u; });
  picture.Click(4, 0);
  picture.Click(0, -1);
  ZDBitmap other(3, 4, PixelFormat32bppARGB);
  RegionFillFromPoint(&picture.source, &other, picture.labels.data(), 0, 0, &picture.smoothed);
  RegionFillFromPoint(&picture.source, &picture.target, nullptr, 0, 0, &picture.smoothed);
  EXPECT_EQ(picture.CountTransparent(), 0);
  EXPECT_FALSE(picture.smoothed);
}

struct ToleranceCase {
  BYTE seed;
  int seedTolerance, meanTolerance;
};

TEST(RegionFill, TolerancesFollowTheSeedValue) {
  const ToleranceCase cases[] = {{0, 35, 15},    {64, 35, 15},   {65, 43, 18},  {127, 43, 18},
                                 {128, 42, 20},  {192, 42, 20},  {193, 45, 23}, {255, 45, 23}};
  RegionFillState state(1, 1, 1);
  ASSERT_TRUE(state.AllocateChannelPlanes());
  const SHORT labels[1] = {0};
  const double farMeans[3] = {1000, 1000, 1000};
  for (const auto& c : cases) {
    // Red at the tolerance's distance, green and blue (seed 100, tolerance 43) likewise.
    state.seed[0] = c.seed;
    state.seed[1] = 100;
    state.seed[2] = 100;
    const int direction = c.seed + c.seedTolerance + 1 <= 255 ? 1 : -1;
    BYTE values[3] = {static_cast<BYTE>(c.seed + direction * c.seedTolerance), 143, 57};
    EXPECT_TRUE(state.RegionFillPixelMatches(0, 0, values, labels, farMeans)) << int(c.seed);
    values[0] = static_cast<BYTE>(c.seed + direction * (c.seedTolerance + 1));
    EXPECT_FALSE(state.RegionFillPixelMatches(0, 0, values, labels, farMeans)) << int(c.seed);
    values[0] = static_cast<BYTE>(c.seed + direction * c.seedTolerance);
    values[2] = 56;  // one more in another channel
    EXPECT_FALSE(state.RegionFillPixelMatches(0, 0, values, labels, farMeans)) << int(c.seed);

    // Far from the seed, but within the mean tolerance of the means (truncated) in every channel.
    const BYTE value = static_cast<BYTE>(c.seed - direction * 60 < 0 || c.seed - direction * 60 > 255 ? 128 : c.seed - direction * 60);
    const BYTE far[3] = {value, 200, 200};
    double means[3] = {value + c.meanTolerance + 0.9, 200 - 18 + 0.0, 200 + 18 + 0.5};
    EXPECT_TRUE(state.RegionFillPixelMatches(0, 0, far, labels, means)) << int(c.seed);
    means[0] = value + c.meanTolerance + 1;
    EXPECT_FALSE(state.RegionFillPixelMatches(0, 0, far, labels, means)) << int(c.seed);
  }
  // Taken pixels and pixels outside the labels never match.
  const BYTE seedValues[3] = {255, 100, 100};
  const SHORT taken[1] = {7};
  EXPECT_FALSE(state.RegionFillPixelMatches(0, 0, seedValues, taken, farMeans));
  EXPECT_FALSE(state.RegionFillPixelMatches(0, 1, seedValues, labels, farMeans));
  EXPECT_FALSE(state.RegionFillPixelMatches(0, 0, seedValues, nullptr, farMeans));
}

TEST(RegionFill, SmoothingLeavesTheOuterPixels) {
  RegionFillState state(5, 5, 25);
  ASSERT_TRUE(state.AllocateChannelPlanes());
  BYTE* plane = state.channelPlanes[0];
  std::memset(plane, 0, 25);
  plane[0] = 200;
  plane[2 * 5 + 2] = 160;
  state.SmoothChannel3x3(plane);
  EXPECT_EQ(plane[0], 200);               // an outer pixel
  EXPECT_EQ(plane[1 * 5 + 1], 23);        // (200 + 160 + 8) / 16 from two diagonal neighbours
  EXPECT_EQ(plane[2 * 5 + 2], 40);        // (4 * 160 + 8) / 16
  EXPECT_EQ(plane[2 * 5 + 3], 20);        // (2 * 160 + 8) / 16
  EXPECT_EQ(plane[3 * 5 + 3], 10);        // (160 + 8) / 16
  EXPECT_EQ(plane[2 * 5 + 4], 0);         // outer: not smoothed
}

TEST(RegionFill, LabelsWrapWithoutZero) {
  const SHORT cases[][2] = {{0, 1}, {1, 2}, {32766, 32767}, {32767, -32768}, {-2, -1}, {-1, 1}};
  for (const auto& c : cases) EXPECT_EQ(NextRegionFillLabel(c[0]), c[1]) << c[0];
}

}  // namespace
