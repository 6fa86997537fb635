// Renderers hidden behind walls are left out of the lit pass, and the
// picture is the very same as when everything is drawn: a small scene of a
// wall with a doorway, and the house at full size seen from several moments
// of its walkthrough, each drawn both ways on the real GL context (the house
// also with the renderer's other savings, each against the plain way).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/EngineConfig.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/MeshPrimitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace hush::test {
namespace {

// Pixels that differ between two pictures of the same size.
int differingPixels(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
  return n;
}

struct Drawn {
  std::shared_ptr<Image> picture;
  render::RenderStats stats;
};

// Drawn again until the shader variants the view needs are all built (they
// are built a frame at a time), so both pictures use the same ones.
Drawn drawSettled(World& world, render::RenderSystem& system, bool culling, bool split = true,
                  bool flatConstants = true) {
  render::Renderer& renderer = system.renderer();
  renderer.occlusionCulling = culling;
  renderer.splitByLights = split;
  renderer.flatLitConstants = flatConstants;
  int built = -1;
  for (int i = 0; i < 16 && renderer.stats().litVariants != built; ++i) {
    built = renderer.stats().litVariants;
    system.draw(world);
  }
  return {system.capture(), renderer.stats()};
}

class OcclusionRenderTest : public RenderFixture {};

// A skinned box of one joint: its pose is made on the processor, and its
// bounds may lag it, so it is always drawn.
SkinnedMeshRenderer& addFigure(World& world, const Vec3& position) {
  world.addSystem<SkinningSystem>();
  SceneObject& bone = world.createObject("Bone");
  bone.transform().setPosition(position);
  auto& r = world.createObject("Figure").addComponent<SkinnedMeshRenderer>();
  auto mesh = std::make_shared<Mesh>(*primitives::box({0.5f, 0.5f, 0.5f}));
  mesh->joints.assign(mesh->positions.size(), Vec4(0));
  mesh->weights.assign(mesh->positions.size(), Vec4(1, 0, 0, 0));
  r.mesh = mesh;
  r.skin = std::make_shared<GltfSkin>(GltfSkin{"Skin", {0}, {Mat4(1.0f)}});
  r.joints = {&bone};
  return r;
}

TEST_F(OcclusionRenderTest, ABoxBehindAWallIsLeftOutAndOneInTheDoorwayIsDrawn) {
  addSettings({0.6f, 0.6f, 0.6f, 1});
  addCamera({0, 1, 0});
  // A wall 4 m ahead with a 1 m doorway in its middle.
  addBox("WallLeft", {-2, 1, 4}, {3, 3, 0.2f}, {0.8f, 0.8f, 0.8f, 1});
  addBox("WallRight", {2, 1, 4}, {3, 3, 0.2f}, {0.8f, 0.8f, 0.8f, 1});
  addBox("Behind", {-2, 1, 7}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
  addBox("InTheDoorway", {0, 1, 7}, {0.5f, 0.5f, 0.5f}, {0, 0, 1, 1});
  addBox("Floor", {0, -0.1f, 4}, {10, 0.2f, 10}, {0.3f, 0.3f, 0.3f, 1});
  addFigure(world, {2, 1, 7});
  world.step(1 / 60.f);  // posed

  const Drawn off = drawSettled(world, *system, false);
  const Drawn on = drawSettled(world, *system, true);
  EXPECT_EQ(off.stats.occluded, 0);
  EXPECT_EQ(on.stats.occluded, 1) << "only the box behind the wall, not the figure";
  EXPECT_LT(on.stats.drawCalls, off.stats.drawCalls);
  EXPECT_EQ(differingPixels(*on.picture, *off.picture), 0);
  // The box in the doorway is seen: blue in the middle of the picture.
  const Color middle = pixel(*on.picture, kWidth / 2, kHeight / 2);
  EXPECT_GT(middle.b, middle.r + 0.2f);
}

TEST_F(OcclusionRenderTest, NothingIsLeftOutOfARoomSeenFromInside) {
  addSettings({0.6f, 0.6f, 0.6f, 1});
  addCamera({0, 1, 0});
  // A room as one box, seen from inside: its faces are culled, so the box
  // beyond its far wall shows through it.
  addBox("Room", {0, 1, 0}, {6, 3, 6}, {0.8f, 0.8f, 0.8f, 1});
  addBox("BeyondTheRoom", {0, 1, 5}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
  const Drawn off = drawSettled(world, *system, false);
  const Drawn on = drawSettled(world, *system, true);
  EXPECT_EQ(on.stats.occluded, 0);
  EXPECT_EQ(differingPixels(*on.picture, *off.picture), 0);
  const Color middle = pixel(*on.picture, kWidth / 2, kHeight / 2);
  EXPECT_GT(middle.r, middle.g + 0.2f) << "the box beyond the room is seen";
}

// The walkthrough played headless up to a moment, then drawn at full size.
class OcclusionHouseRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setScreen({1280, 720, 96});
    EngineConfig config;
    config.mode = RunMode::Headless;
    config.inputScriptPath = HUSH_SOURCE_DIR "/levels/house/walkthrough.input";
    installSystems(world, config);
    const auto loaded = LevelLoader::load(world, HUSH_SOURCE_DIR "/levels/house");
    ASSERT_TRUE(loaded) << loaded.error;
  }

  World world;
};

// Each of the renderer's savings against drawing everything, each object
// whole with every light that reaches it and the shadow map drawn afresh:
// hidden renderers left out, lights cut to their reach, (on this software
// rasteriser, by itself) the lit shader's constants handed on as flat inputs
// rather than read as uniforms, and the shadow map of the frame before kept.
TEST_F(OcclusionHouseRenderTest, TheHouseLooksTheSameWithEachOfTheRenderersSavings) {
  // The hall, the living room's shelf, the chest, the child's room, the
  // stairs, the study, the garage, the lab.
  const long long kViews[] = {700, 900, 1100, 1300, 2000, 2400, 3200, 4000};
  int occludedInAll = 0, moreDraws = 0;
  for (long long frame : kViews) {
    // Walked headless (quickly); a renderer only for the pictures.
    while (static_cast<long long>(world.time().frame) < frame) world.step(1 / 60.f);
    SCOPED_TRACE("frame " + std::to_string(frame));
    render::RenderSystem::Options o;
    o.width = 1280;
    o.height = 720;
    o.offscreen = true;
    auto& system = world.addSystem<render::RenderSystem>(o);
    EXPECT_TRUE(system.renderer().flatLitConstants) << "chosen for llvmpipe";
    system.renderer().keepStillShadowMap = false;
    const Drawn all = drawSettled(world, system, false, false);
    system.renderer().keepStillShadowMap = true;
    const Drawn kept = drawSettled(world, system, false, false);
    const Drawn culled = drawSettled(world, system, true, false);
    const Drawn split = drawSettled(world, system, false, true);
    const Drawn uniforms = drawSettled(world, system, false, false, false);
    EXPECT_GT(system.renderer().litRenderersPerFlush, 0) << "batched for llvmpipe";
    system.renderer().litRenderersPerFlush = 0;
    const Drawn oneBatch = drawSettled(world, system, false, false);
    world.removeSystem<render::RenderSystem>();
    ASSERT_GT(all.stats.triangles, 0);
    EXPECT_FALSE(all.stats.shadowMapKept);
    EXPECT_TRUE(kept.stats.shadowMapKept) << "the flashlight is on and nothing moves";
    EXPECT_EQ(differingPixels(*kept.picture, *all.picture), 0) << "the shadow map of the frame before";
    EXPECT_EQ(differingPixels(*culled.picture, *all.picture), 0) << "hidden renderers left out";
    EXPECT_EQ(differingPixels(*split.picture, *all.picture), 0) << "lights cut to their reach";
    EXPECT_EQ(differingPixels(*uniforms.picture, *all.picture), 0) << "constants as uniforms";
    EXPECT_EQ(differingPixels(*oneBatch.picture, *all.picture), 0) << "the lit pass flushed only at the end";
    occludedInAll += culled.stats.occluded;
    moreDraws += split.stats.drawCalls - all.stats.drawCalls;
  }
  EXPECT_GT(occludedInAll, 0) << "the views show walls with rooms behind them";
  EXPECT_GT(moreDraws, 0) << "the views show floors and walls that lights reach only in part";
}

}  // namespace
}  // namespace hush::test
