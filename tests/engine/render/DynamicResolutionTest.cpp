#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

using namespace hush;

namespace {

// The 3D view's scale follows the frame's own work, not the time between
// frames: a window waits for its frame-rate cap (or the display) every
// frame, and that wait is not load.
render::RenderSystem& start(World& world, float scale, float budgetSeconds) {
  render::RenderSystem::Options o;
  o.width = 96;
  o.height = 64;
  o.dynamicResolution = true;
  o.renderScale = scale;
  o.frameBudgetSeconds = budgetSeconds;
  auto& rs = world.addSystem<render::RenderSystem>(o);
  world.setScreen({96, 64, 96});
  SceneObject& cam = world.createObject("Camera");
  cam.addComponent<Camera>().main = true;
  SceneObject& box = world.createObject("Box");
  box.transform().setPosition({0, 0, 3});
  box.addComponent<MeshRenderer>();
  return rs;
}

TEST(DynamicResolutionTest, ViewReturnsToFullSizeWhileFramesKeepWithinBudgetDespiteTheCapsWait) {
  // The cap's wait slept by a caller that knows nothing of the frame in
  // flight, and spent as the program does, showing the frame once it is done.
  for (const bool idleThroughRenderer : {false, true}) {
    SCOPED_TRACE(idleThroughRenderer ? "idle through the renderer" : "plain sleep");
    World world;
    auto& rs = start(world, 0.95f, 0.02f);
    for (int i = 0; i < 24; ++i) {
      world.step(1 / 60.f);
      const auto capEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);  // longer than the budget
      if (idleThroughRenderer)
        rs.idleUntil(capEnd);
      else
        std::this_thread::sleep_until(capEnd);
    }
    EXPECT_FLOAT_EQ(rs.renderer().renderScale, 1.0f);
  }
}

TEST(DynamicResolutionTest, ViewShrinksWhileFramesRunOverBudgetButNotBelowItsFloor) {
  World world;
  auto& rs = start(world, 1.0f, 1e-5f);
  for (int i = 0; i < 80; ++i) world.step(1 / 60.f);
  EXPECT_LT(rs.renderer().renderScale, 0.9f);
  EXPECT_GE(rs.renderer().renderScale, 0.5f);
}

}  // namespace
