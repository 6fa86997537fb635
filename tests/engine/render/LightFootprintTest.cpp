#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/LightFootprint.h"
#include "engine/render/SceneView.h"

using namespace hush;
using namespace hush::render;

namespace {

constexpr int kWidth = 640, kHeight = 360;

// A camera at the origin looking along +Z, with a flashlight held off to its
// lower right as the player holds one.
struct HandHeldSpot {
  Mat4 viewProj = glm::perspectiveLH_NO(60.0f * math::kDegToRad, float(kWidth) / kHeight, 0.05f, 60.0f) *
                  glm::lookAtLH(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  FrameLight spot;
  HandHeldSpot() {
    spot.type = FrameLight::Spot;
    spot.position = {0.18f, -0.14f, 0.05f};
    spot.direction = glm::normalize(Vec3(-0.03f, 0.02f, 1.0f));
    spot.range = 20.0f;
    spot.halfAngle = 25.0f * math::kDegToRad;
    spot.cosOuter = std::cos(spot.halfAngle);
  }
};

DrawItem boxItem(const GpuMesh& unitBox, const Vec3& position, const Vec3& size) {
  const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), position), size);
  return {&unitBox, nullptr, model, glm::mat3(1.0f), position, glm::length(size) * 0.5f, 0.0f, false};
}

bool inCone(const FrameLight& l, const Vec3& p) {
  const Vec3 d = p - l.position;
  const float dist = glm::length(d);
  return dist < l.range && glm::dot(d / dist, l.direction) > l.cosOuter;
}

// Where a point of the view lands, or false when it is off the view or
// behind the eye.
bool pixelOf(const Mat4& viewProj, const Vec3& p, int& x, int& y) {
  const Vec4 clip = viewProj * Vec4(p, 1.0f);
  if (clip.w < 0.05f) return false;
  const Vec2 ndc = Vec2(clip) / clip.w;
  if (std::abs(ndc.x) > 1 || std::abs(ndc.y) > 1) return false;
  x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
  y = static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight);
  return true;
}

// Every point of the object that the light may reach must land inside its
// rectangle: pixels outside it are drawn without that light at all.
// Returns how many points were seen in reach.
template <typename Reaches>
int expectReachedPointsInside(const Mat4& viewProj, const DrawItem& item, const PixelRect& rect, Reaches reaches,
                              const char* name) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
  int inside = 0;
  const glm::mat3 turn(item.model);
  for (int i = 0; i < 20000; ++i) {
    const Vec3 p = item.center + turn * (Vec3(unit(rng), unit(rng), unit(rng)));
    int x = 0, y = 0;
    if (!reaches(p) || !pixelOf(viewProj, p, x, y)) continue;
    ++inside;
    EXPECT_TRUE(x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1)
        << name << ": pixel " << x << "," << y << " outside " << rect.x0 << ".." << rect.x1 << " x " << rect.y0 << ".."
        << rect.y1;
    if (::testing::Test::HasFailure()) break;
  }
  return inside;
}

const struct {
  const char* name;
  Vec3 position, size;
} kBoxes[] = {
    {"far wall", {0, 0, 6}, {20, 6, 0.2f}},
    {"long floor", {0, -1.6f, 8}, {6, 0.1f, 20}},
    {"floor under the player", {0, -1.6f, 2}, {6, 0.1f, 12}},
    {"side wall", {1.5f, 0, 5}, {0.2f, 4, 12}},
    {"ceiling", {0, 1.2f, 5}, {6, 0.1f, 12}},
    {"crate near the hand", {0.25f, -0.2f, 0.6f}, {0.3f, 0.3f, 0.3f}},
};

// The hand-held flashlight's footprint over unit boxes scaled into place.
class LightFootprintTest : public ::testing::Test {
 protected:
  LightFootprintTest() {
    footprint.build(s.viewProj, kWidth, kHeight, &s.spot);
    unitBox.halfSize = Vec3(0.5f);
  }
  HandHeldSpot s;
  LightFootprint footprint;
  GpuMesh unitBox;
};

TEST_F(LightFootprintTest, SpotRectangleHoldsEveryPointOfTheObjectInsideTheCone) {
  for (const auto& c : kBoxes) {
    const DrawItem item = boxItem(unitBox, c.position, c.size);
    const PixelRect lit = footprint.spotRect(item, footprint.objectRect(item));
    EXPECT_GT(expectReachedPointsInside(
                  s.viewProj, item, lit, [&](const Vec3& p) { return inCone(s.spot, p); }, c.name),
              0)
        << c.name;
  }
}

// Room lamps above, beside and behind the eye, and a box turned on the floor.
TEST_F(LightFootprintTest, LightRectangleHoldsEveryPointOfTheObjectWithinRange) {
  footprint.build(s.viewProj, kWidth, kHeight, nullptr);
  std::vector<std::pair<const char*, DrawItem>> items;
  for (const auto& c : kBoxes) items.emplace_back(c.name, boxItem(unitBox, c.position, c.size));
  DrawItem turned = boxItem(unitBox, {1, -1, 4}, {3, 0.5f, 1});
  turned.model =
      glm::scale(glm::rotate(glm::translate(Mat4(1.0f), Vec3(1, -1, 4)), 0.6f, Vec3(0, 1, 0)), Vec3(3, 0.5f, 1));
  items.emplace_back("turned box", turned);
  for (const Vec3& at : {Vec3(0, 1, 3), Vec3(-2, 0.5f, 9), Vec3(1, 1, -1)}) {
    FrameLight lamp;
    lamp.position = at;
    lamp.range = 3.5f;
    for (const auto& [name, item] : items) {
      const PixelRect rect = footprint.lightRect(item, lamp, footprint.objectRect(item));
      expectReachedPointsInside(
          s.viewProj, item, rect, [&](const Vec3& p) { return glm::length(p - lamp.position) < lamp.range; }, name);
    }
  }
}

// A lamp at the far end of a long floor, and the flashlight on the floor
// under the player, reach only part of it: that part is what is cut out,
// though the floor runs on behind the eye.
TEST_F(LightFootprintTest, ALongFloorReachingBehindTheEyeIsCutToWhatALightReaches) {
  const DrawItem floor = boxItem(unitBox, {0, -1.6f, 4}, {6, 0.1f, 24});
  const PixelRect object = footprint.objectRect(floor);
  EXPECT_EQ(object.x1 - object.x0, kWidth);
  EXPECT_LT(object.y1, kHeight * 0.6f) << "the floor is below the horizon";
  FrameLight lamp;
  lamp.position = {0, 1, 14};
  lamp.range = 4.0f;
  const PixelRect far = footprint.lightRect(floor, lamp, object);
  EXPECT_FALSE(far.empty());
  EXPECT_LT(far.y1 - far.y0, (object.y1 - object.y0) / 4) << "a band near the horizon";
  const PixelRect lit = footprint.spotRect(floor, object);
  EXPECT_LT(static_cast<float>((lit.x1 - lit.x0) * (lit.y1 - lit.y0)),
            0.6f * static_cast<float>((object.x1 - object.x0) * (object.y1 - object.y0)));
}

// The point of the split: a far wall pays for the spot light over little
// more than the cone's circle, not over the whole view.
TEST_F(LightFootprintTest, LitRectangleOfAFarWallIsAboutTheConeNotTheView) {
  const DrawItem wall = boxItem(unitBox, {0, 0, 6}, {20, 6, 0.2f});
  const PixelRect object = footprint.objectRect(wall);
  const PixelRect lit = footprint.spotRect(wall, object);
  const float coneHeight = std::tan(s.spot.halfAngle) / std::tan(30.0f * math::kDegToRad) * kHeight;
  EXPECT_EQ(object.x1 - object.x0, kWidth);
  EXPECT_LT(lit.y1 - lit.y0, coneHeight * 1.2f);
  EXPECT_LT(lit.x1 - lit.x0, coneHeight * 1.2f);
  // Nothing of a wall behind the flashlight can be lit.
  const DrawItem behind = boxItem(unitBox, {0, 0, -3}, {20, 6, 0.2f});
  EXPECT_TRUE(footprint.spotRect(behind, footprint.objectRect(behind)).empty());
}

}  // namespace
