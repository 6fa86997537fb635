// The occlusion grid on its own: walls placed in front of a camera at the
// origin looking along +Z, at 1280x720 (a 320x180 grid), and unit boxes put
// behind, beside, through and in front of them.
#include "engine/render/OcclusionBuffer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace hush::render {
namespace {

const Vec3 kCenter{0};
const Vec3 kHalf{0.5f};

Mat4 place(const Vec3& position, const Vec3& scale, float yawDegrees = 0.0f, float rollDegrees = 0.0f) {
  Mat4 m = glm::translate(Mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(yawDegrees), Vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(rollDegrees), Vec3(0, 0, 1));
  return glm::scale(m, scale);
}

OcclusionBuffer bufferFrom(const Vec3& eye) {
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1280.0f / 720.0f, 0.05f, 100.0f);
  const Mat4 view = glm::lookAtLH(eye, eye + Vec3(0, 0, 1), Vec3(0, 1, 0));
  OcclusionBuffer b;
  b.begin(proj * view, eye, 1280, 720);
  return b;
}

struct Item {
  const char* what;
  Vec3 position;
  float size;
  bool hidden;
};

void expectItems(const OcclusionBuffer& b, std::initializer_list<Item> items) {
  for (const Item& it : items)
    EXPECT_EQ(b.hides(place(it.position, Vec3(it.size)), kCenter, kHalf), it.hidden) << it.what;
}

TEST(OcclusionBufferTest, GridIsAQuarterOfTheViewAndCapped) {
  OcclusionBuffer b;
  b.begin(Mat4(1.0f), Vec3(0), 1280, 720);
  EXPECT_EQ(b.width(), 320);
  EXPECT_EQ(b.height(), 180);
  b.begin(Mat4(1.0f), Vec3(0), 3841, 2);
  EXPECT_EQ(b.width(), OcclusionBuffer::kMaxCells);
  EXPECT_EQ(b.height(), 1);
  EXPECT_FALSE(OcclusionBuffer().hides(Mat4(1.0f), kCenter, kHalf)) << "before any frame";
}

TEST(OcclusionBufferTest, ABrokenPlacementNeitherHidesNorIsHidden) {
  OcclusionBuffer b = bufferFrom(Vec3(0));
  b.addOccluder(place({0, 0, 5}, {6, 4, 0.2f}), kCenter, kHalf);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const float bad : {inf, -inf, nan}) {
    SCOPED_TRACE(bad);
    Mat4 broken = place({0, 0, 8}, Vec3(0.5f));
    broken[0].x = bad;
    EXPECT_FALSE(b.hides(broken, kCenter, kHalf));
    OcclusionBuffer other = bufferFrom(Vec3(0));
    other.addOccluder(broken * glm::scale(Mat4(1.0f), Vec3(20, 8, 1)), kCenter, kHalf);
    EXPECT_FALSE(other.hides(place({0, 0, 12}, Vec3(0.5f)), kCenter, kHalf));
    for (int y = 0; y < other.height(); ++y)
      for (int x = 0; x < other.width(); ++x) ASSERT_GT(other.depthAt(x, y), 1.0f) << x << "," << y;
  }
}

TEST(OcclusionBufferTest, AWallHidesOnlyWhatIsWhollyBehindIt) {
  OcclusionBuffer b = bufferFrom(Vec3(0));
  // 6 m wide, 4 m high, 20 cm thick; its front face at z = 4.9.
  b.addOccluder(place({0, 0, 5}, {6, 4, 0.2f}), kCenter, kHalf);
  expectItems(b, {
                     {"far behind", {0, 0, 8}, 0.5f, true},
                     {"just behind its back face", {0, 0, 5.3f}, 0.2f, true},
                     {"behind, near its side edge", {4, 0, 8}, 0.5f, true},
                     {"through it: the near corners in front", {0, 0, 5}, 0.6f, false},
                     {"its near face touching the wall's face", {0, 0, 4.95f}, 0.1f, false},
                     {"in front", {0, 0, 3}, 0.5f, false},
                     {"behind but beyond its side edge", {6, 0, 8}, 0.5f, false},
                     {"behind, above its top", {0, 3.5f, 8}, 0.5f, false},
                 });
}

TEST(OcclusionBufferTest, ADoorwayGapShowsWhatPeeksThroughItByLessThanACell) {
  OcclusionBuffer b = bufferFrom(Vec3(0));
  // Two wall pieces with a 1 m gap between x = -0.5 and 0.5. Seen from the
  // origin the left piece ends on screen where its side face's far edge is:
  // x / z = -0.5 / 5.1 = -0.098; a grid cell is 0.0064 of x / z wide.
  b.addOccluder(place({-2, 0, 5}, {3, 4, 0.2f}), kCenter, kHalf);
  b.addOccluder(place({2, 0, 5}, {3, 4, 0.2f}), kCenter, kHalf);
  expectItems(b, {
                     {"in the gap", {0, 0, 8}, 0.5f, false},
                     {"behind the left piece", {-2, 0, 8}, 0.5f, true},
                     {"behind the right piece", {2, 0, 8}, 0.5f, true},
                     // Its right edge reaches x / z = -0.95 / 10.2 = -0.093, 0.8 cell into the gap.
                     {"peeking into the gap by less than a cell", {-1.05f, 0, 10.1f}, 0.2f, false},
                     // Its right edge at x / z = -1.25 / 10.2 = -0.123, four cells short of the gap.
                     {"a few cells short of the gap", {-1.35f, 0, 10.1f}, 0.2f, true},
                 });
}

TEST(OcclusionBufferTest, WhatRunsAlongBehindASlantedWallIsHiddenThoughItsExtentIsNot) {
  const struct {
    const char* what;
    Mat4 wall, item;
    bool hidden;
  } cases[] = {
      // A band across the screen at 45 degrees; a bar along it behind: the
      // bar's screen rectangle reaches past the band, its outline does not.
      {"a bar along a diagonal band", place({0, 0, 5}, {8, 1.5f, 0.2f}, 0, 45),
       place({0, 0, 8}, {4, 0.3f, 0.3f}, 0, 45), true},
      {"a bar across a diagonal band", place({0, 0, 5}, {8, 1.5f, 0.2f}, 0, 45),
       place({0, 0, 8}, {4, 0.3f, 0.3f}, 0, -45), false},
      // A wall turned 60 degrees, running away from the eye; a bar 40 cm
      // behind it and along it: its near end is nearer than the wall's far end.
      {"a bar along a receding wall", place({0, 0, 8}, {12, 4, 0.2f}, 60), place({0.35f, 0, 8.2f}, {8, 0.5f, 0.2f}, 60),
       true},
      {"a bar along and through a receding wall", place({0, 0, 8}, {12, 4, 0.2f}, 60),
       place({0, 0, 8}, {8, 0.5f, 0.4f}, 60), false},
  };
  for (const auto& c : cases) {
    OcclusionBuffer b = bufferFrom(Vec3(0));
    b.addOccluder(c.wall, kCenter, kHalf);
    EXPECT_EQ(b.hides(c.item, kCenter, kHalf), c.hidden) << c.what;
  }
}

TEST(OcclusionBufferTest, ABoxSeenFromInsideHidesNothing) {
  // A room as one box: from inside, the lit pass culls its faces (all turned
  // away), so what lies beyond its walls shows through.
  const Mat4 room = place({0, 0, 0}, {10, 4, 10});
  OcclusionBuffer inside = bufferFrom(Vec3(0));
  inside.addOccluder(room, kCenter, kHalf);
  expectItems(inside, {{"beyond the far wall", {0, 0, 8}, 0.5f, false}});
  for (int y = 0; y < inside.height(); ++y)
    for (int x = 0; x < inside.width(); ++x) ASSERT_GT(inside.depthAt(x, y), 1.0f) << x << "," << y;

  OcclusionBuffer outside = bufferFrom(Vec3(0, 0, -10));
  outside.addOccluder(room, kCenter, kHalf);
  expectItems(outside, {{"behind the room", {0, 0, 8}, 0.5f, true}});
}

TEST(OcclusionBufferTest, AWallReachingBehindTheEyeIsClippedAtTheNearPlane) {
  // A long wall on the right at x = 1, from 5 m behind the eye to 20 m ahead:
  // without clipping, its corners behind the eye would project mirrored.
  OcclusionBuffer b = bufferFrom(Vec3(0));
  b.addOccluder(place({1.5f, 0, 7.5f}, {1, 4, 25}), kCenter, kHalf);
  expectItems(b, {
                     {"behind it, ahead", {3, 0, 6}, 0.5f, true},
                     {"behind it far ahead", {2.5f, 0, 15}, 0.5f, true},
                     {"on the open left", {-3, 0, 6}, 0.5f, false},
                     {"behind it beside the eye, its front part out of view", {3, 0, 0}, 1.0f, true},
                     {"between the eye and the wall", {0.5f, 0, 3}, 0.2f, false},
                     {"round the eye", {0, 0, 0}, 0.5f, false},
                     {"across the near plane straight ahead", {0, 0, 0.05f}, 0.2f, false},
                 });
  // Long boxes running past the eye, as the next room's walls and floors do.
  EXPECT_TRUE(b.hides(place({3, 0, 5}, {1, 1, 12}), kCenter, kHalf)) << "behind the wall, from behind the eye";
  EXPECT_FALSE(b.hides(place({-3, 0, 2}, {1, 1, 8}), kCenter, kHalf)) << "on the open left, from behind the eye";
  EXPECT_FALSE(b.hides(place({0.5f, -1.5f, 2}, {0.2f, 0.2f, 8}), kCenter, kHalf))
      << "between the eye and the wall, from behind the eye";
}

TEST(OcclusionBufferTest, TurnedMirroredAndShearedWallsHideAsTheyAreDrawn) {
  Mat4 sheared = place({0, 0, 6}, {6, 4, 0.2f});
  sheared[1] += Vec4(0.5f, 0, 0.2f, 0);  // the wall leans sideways and back
  const struct {
    const char* what;
    Mat4 model;
  } walls[] = {
      {"turned 30 degrees", place({0, 0, 6}, {6, 4, 0.2f}, 30)},
      {"turned 150 degrees", place({0, 0, 6}, {6, 4, 0.2f}, 150)},
      {"mirrored in x", place({0, 0, 6}, {-6, 4, 0.2f})},
      {"mirrored in z", place({0, 0, 6}, {6, 4, -0.2f})},
      {"mirrored and turned", place({0, 0, 6}, {-6, 4, 0.2f}, -20)},
      {"sheared", sheared},
  };
  for (const auto& w : walls) {
    SCOPED_TRACE(w.what);
    OcclusionBuffer b = bufferFrom(Vec3(0));
    b.addOccluder(w.model, kCenter, kHalf);
    expectItems(b, {
                       {"behind", {0, 0, 10}, 0.5f, true},
                       {"beside", {7, 0, 10}, 0.5f, false},
                       {"in front", {0, 0, 3}, 0.5f, false},
                   });
  }
}

}  // namespace
}  // namespace hush::render
