#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/SceneView.h"
#include "engine/render/SpotFootprint.h"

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

// Every point of the object inside the cone must land inside the lit
// rectangle: pixels outside it are drawn without the spot light at all.
TEST(SpotFootprint, LitRectangleHoldsEveryPointOfTheObjectInsideTheCone) {
  HandHeldSpot s;
  SpotFootprint footprint;
  footprint.build(s.spot, s.viewProj, kWidth, kHeight);
  GpuMesh unitBox;
  unitBox.halfSize = Vec3(0.5f);
  const struct {
    const char* name;
    Vec3 position, size;
  } cases[] = {
      {"far wall", {0, 0, 6}, {20, 6, 0.2f}},
      {"long floor", {0, -1.6f, 8}, {6, 0.1f, 20}},
      {"side wall", {1.5f, 0, 5}, {0.2f, 4, 12}},
      {"ceiling", {0, 1.2f, 5}, {6, 0.1f, 12}},
      {"crate near the hand", {0.25f, -0.2f, 0.6f}, {0.3f, 0.3f, 0.3f}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-0.5f, 0.5f);
  for (const auto& c : cases) {
    const DrawItem item = boxItem(unitBox, c.position, c.size);
    const PixelRect object = footprint.objectRect(item);
    const PixelRect lit = footprint.litRect(item, object);
    int inside = 0;
    for (int i = 0; i < 20000; ++i) {
      const Vec3 p = c.position + c.size * Vec3(unit(rng), unit(rng), unit(rng));
      if (!inCone(s.spot, p)) continue;
      const Vec4 clip = s.viewProj * Vec4(p, 1.0f);
      if (clip.w < 0.05f) continue;
      const Vec2 ndc = Vec2(clip) / clip.w;
      if (std::abs(ndc.x) > 1 || std::abs(ndc.y) > 1) continue;
      const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
      const int y = static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight);
      ++inside;
      ASSERT_TRUE(x >= lit.x0 && x < lit.x1 && y >= lit.y0 && y < lit.y1)
          << c.name << ": pixel " << x << "," << y << " outside " << lit.x0 << ".." << lit.x1 << " x " << lit.y0 << ".."
          << lit.y1;
    }
    EXPECT_GT(inside, 0) << c.name;
  }
}

// The point of the split: a far wall pays for the spot light over little
// more than the cone's circle, not over the whole view.
TEST(SpotFootprint, LitRectangleOfAFarWallIsAboutTheConeNotTheView) {
  HandHeldSpot s;
  SpotFootprint footprint;
  footprint.build(s.spot, s.viewProj, kWidth, kHeight);
  GpuMesh unitBox;
  unitBox.halfSize = Vec3(0.5f);
  const DrawItem wall = boxItem(unitBox, {0, 0, 6}, {20, 6, 0.2f});
  const PixelRect object = footprint.objectRect(wall);
  const PixelRect lit = footprint.litRect(wall, object);
  const float coneHeight = std::tan(s.spot.halfAngle) / std::tan(30.0f * math::kDegToRad) * kHeight;
  EXPECT_EQ(object.x1 - object.x0, kWidth);
  EXPECT_LT(lit.y1 - lit.y0, coneHeight * 1.2f);
  EXPECT_LT(lit.x1 - lit.x0, coneHeight * 1.2f);
  // Nothing of a wall behind the flashlight can be lit.
  const DrawItem behind = boxItem(unitBox, {0, 0, -3}, {20, 6, 0.2f});
  EXPECT_TRUE(footprint.litRect(behind, footprint.objectRect(behind)).empty());
}

}  // namespace
