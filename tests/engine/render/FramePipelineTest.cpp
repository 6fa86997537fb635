#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

class FramePipelineTest : public RenderFixture {};

// Later frames are shown while the next one updates; the first is shown
// within its own step, so that the time to it means a finished frame.
TEST_F(FramePipelineTest, FirstFrameIsShownWithinItsOwnStep) {
  addCamera({0, 0, 0});
  EXPECT_LT(system->firstFrameSeconds(), 0.0);
  world.step(1 / 60.f);
  EXPECT_GE(system->firstFrameSeconds(), 0.0);
}

// The cap's wait is not cut short by the frame finishing early, nor by no
// frame being in flight.
TEST_F(FramePipelineTest, IdleLastsUntilItsDeadline) {
  addCamera({0, 0, 0});
  addBox("Box", {0, 0, 3}, {1, 1, 1}, {1, 0, 0});
  world.step(1 / 60.f);
  world.step(1 / 60.f);  // leaves a frame in flight
  for (int i = 0; i < 2; ++i) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    system->idleUntil(deadline);
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
  }
}

// The frame before is shown from within the next frame's draw calls, once
// the shadow map is on its way and before anything is drawn into the window,
// at full size or reduced: at that moment the window still holds the frame
// before, not a cleared one.
TEST_F(FramePipelineTest, FrameBeforeIsShownAfterTheShadowMapAndBeforeTheWindowIsDrawnInto) {
  addCamera({0, 0, 0});
  MeshRenderer& wall = addBox("Wall", {0, 0, 4}, {10, 10, 0.2f}, {0, 0, 0});
  wall.material.specular = 0.0f;
  Light& spot = world.createObject("Lamp", world.find("/Camera")).addComponent<Light>();
  spot.type = LightType::Spot;
  spot.shadows = true;
  render::Renderer& renderer = system->renderer();
  renderer.keepStillShadowMap = false;  // nothing moves, yet the map is to be drawn each frame
  const std::function<void()> show = renderer.beforeWindowDraws;
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    renderer.renderScale = scale;
    renderer.beforeWindowDraws = show;
    wall.material.emission = {1, 0, 0};
    world.step(1 / 60.f);
    wall.material.emission = {0, 1, 0};
    int calls = 0;
    bool shadowMapDrawn = false;
    int drawsBefore = 0;
    Color inWindow;
    renderer.beforeWindowDraws = [&] {
      ++calls;
      shadowMapDrawn = renderer.stats().shadowMap;
      drawsBefore = renderer.stats().drawCalls;
      inWindow = pixel(*renderer.readPixels(kWidth, kHeight), kWidth / 2, kHeight / 2);
      show();
    };
    const auto after = frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shadowMapDrawn);
    EXPECT_EQ(drawsBefore, 1);  // the shadow map's, not the wall's lit draw
    EXPECT_GT(inWindow.r, 0.9f);
    EXPECT_LT(inWindow.g, 0.1f);
    EXPECT_GT(pixel(*after, kWidth / 2, kHeight / 2).g, 0.9f);
  }
}

}  // namespace
