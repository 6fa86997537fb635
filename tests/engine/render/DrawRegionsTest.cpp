/*
 * Checks how an object's pixel rectangle is split into regions by the parts laid over it, by brute
 * force over the pixels. Random parts and a table of hand-made layouts both go through
 * splitIntoRegions, and expectExactCover then tests the result pixel by pixel. The table also pins
 * the number of regions, which the pixel check alone would let grow.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/DrawRegions.h"

using namespace hush::render;

namespace {

// Half-open, so rectangles that share an edge share no pixel.
bool inside(const PixelRect& r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// Every pixel of the object lies in exactly one region, and that region's
// bits say which parts hold the pixel.
void expectExactCover(const PixelRect& object, const std::vector<PixelRect>& parts,
                      const std::vector<DrawRegion>& regions) {
  for (int y = object.y0; y < object.y1; ++y)
    for (int x = object.x0; x < object.x1; ++x) {
      const DrawRegion* in = nullptr;
      for (const DrawRegion& r : regions) {
        if (!inside(r.rect, x, y)) continue;
        ASSERT_EQ(in, nullptr) << "regions overlap at " << x << "," << y;
        in = &r;
      }
      ASSERT_NE(in, nullptr) << "no region holds " << x << "," << y;
      for (std::size_t k = 0; k < parts.size(); ++k)
        ASSERT_EQ(((in->parts >> k) & 1u) != 0, !parts[k].empty() && inside(parts[k], x, y))
            << "part " << k << " at " << x << "," << y;
    }
  // The loop above visits only the object's own pixels, so a region that is empty or sticks out
  // would pass it.
  for (const DrawRegion& r : regions) EXPECT_TRUE(object.contains(r.rect) && !r.rect.empty());
}

TEST(DrawRegions, CoverTheObjectExactlyWithEachRegionWhollyInOrOutOfEachPart) {
  std::mt19937 rng(11);
  // Coordinates run past the 64 by 48 object on every side, so parts may stick out of it or miss
  // it.
  std::uniform_int_distribution<int> coord(-8, 72), count(0, 5);
  const PixelRect object{0, 0, 64, 48};
  std::vector<DrawRegion> regions;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<PixelRect> parts(static_cast<std::size_t>(count(rng)));
    for (PixelRect& p : parts) {
      int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
      // Sorting keeps x0 <= x1 and y0 <= y1; equal draws give an empty part, which must set no
      // bit.
      p = {std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    }
    splitIntoRegions(object, parts.data(), static_cast<int>(parts.size()), regions);
    SCOPED_TRACE("trial " + std::to_string(trial));
    expectExactCover(object, parts, regions);
    // A failed ASSERT leaves only the helper, so the trials are stopped here.
    if (HasFatalFailure()) return;
  }
}

// Neighbours that agree are one region: what a light reaches in one corner,
// or over all of the object, costs no more draws than it must.
TEST(DrawRegions, NeighboursThatAgreeAreMerged) {
  const PixelRect object{0, 0, 100, 100};
  // A corner part leaves an L, which takes two rectangles: 3 in all. A middle part leaves a ring,
  // which takes four: 5 in all.
  const struct {
    const char* name;
    std::vector<PixelRect> parts;
    std::size_t regions;
  } cases[] = {
      {"no parts", {}, 1},
      {"a part over all of it", {{-10, -10, 110, 110}}, 1},
      {"an empty part", {{50, 50, 50, 80}}, 1},
      {"a part in one corner", {{0, 0, 40, 40}}, 3},
      {"a band across it", {{0, 30, 100, 60}}, 3},
      {"a part in the middle", {{30, 30, 60, 60}}, 5},
      {"two parts over the same corner", {{0, 0, 40, 40}, {0, 0, 40, 40}}, 3},
  };
  std::vector<DrawRegion> regions;
  for (const auto& c : cases) {
    splitIntoRegions(object, c.parts.data(), static_cast<int>(c.parts.size()), regions);
    EXPECT_EQ(regions.size(), c.regions) << c.name;
    expectExactCover(object, c.parts, regions);
  }
}

}  // namespace
