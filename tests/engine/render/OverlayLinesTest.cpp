#include "engine/render/OverlayLines.h"

#include <gtest/gtest.h>

#include "engine/core/DebugDraw.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

using namespace hush;

TEST(OverlayLinesTest, LinesInFrontAreProjectedAndLinesBehindTheCameraAreClippedOrDropped) {
  World world;
  world.setScreen({1280, 720, 96});
  SceneObject& eye = world.createObject("Eye");
  Camera& cam = eye.addComponent<Camera>();
  DebugDraw dd;
  dd.collecting = true;
  dd.line({0, 0, 5}, {1, 0, 5}, Color{0, 1, 0, 1});     // ahead, going right
  dd.line({0, 0, -5}, {0, 1, -6}, Color{1, 0, 0, 1});   // wholly behind
  dd.line({0, -1, -2}, {0, -1, 4}, Color{1, 1, 1, 1});  // from behind to ahead, below the eye
  const auto lines = render::projectOverlayLines(cam, &dd, nullptr, 1280, 720);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].from.x, 640.0f, 0.5f);
  EXPECT_NEAR(lines[0].from.y, 360.0f, 0.5f);
  EXPECT_GT(lines[0].to.x, 700.0f) << "+X is to the right";
  EXPECT_EQ(lines[0].color.g, 1.0f);
  // The clipped line runs from far below the view's bottom up towards the middle.
  EXPECT_GT(lines[1].from.y, lines[1].to.y) << "pixels count down from the top";
  EXPECT_GT(lines[1].to.y, 360.0f);
  const std::vector<std::pair<Vec3, Vec3>> nav{{{-1, -1, 3}, {1, -1, 3}}};
  EXPECT_EQ(render::projectOverlayLines(cam, nullptr, &nav, 1280, 720).size(), 1u);
}
