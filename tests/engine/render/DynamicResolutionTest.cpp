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
class DynamicResolutionTest : public ::testing::Test {
 protected:
  render::RenderSystem& start(float scale, float budgetSeconds) {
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
  World world;
};

TEST_F(DynamicResolutionTest, ViewReturnsToFullSizeWhileFramesKeepWithinBudgetDespiteTheCapsWait) {
  auto& rs = start(0.95f, 0.02f);
  for (int i = 0; i < 24; ++i) {
    world.step(1 / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));  // the frame cap: longer than the budget
  }
  EXPECT_FLOAT_EQ(rs.renderer().renderScale, 1.0f);
}

TEST_F(DynamicResolutionTest, ViewShrinksWhileFramesRunOverBudgetButNotBelowItsFloor) {
  auto& rs = start(1.0f, 1e-5f);
  for (int i = 0; i < 80; ++i) world.step(1 / 60.f);
  EXPECT_LT(rs.renderer().renderScale, 0.9f);
  EXPECT_GE(rs.renderer().renderScale, 0.5f);
}

}  // namespace
