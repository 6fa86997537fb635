// A skinned glTF figure placed in a level and played by the animator: its
// clip moves the joints and the joints move the vertices.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/ExpectNear.h"
#include "support/GltfBuilder.h"
#include "support/TempLevel.h"

namespace hush {
namespace {

using testing::expectNear;
using Json = nlohmann::json;

// Two joints: "Hip" at the origin and "Arm" 1 m along glTF's +X (our -X). Two
// vertices follow the hip, two the arm; the clip "Raise" turns the arm a
// quarter turn about Z over one second.
std::string figure() {
  testing::GltfBuilder g;
  const int mesh =
      g.mesh("Body", {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {0, 2, 1, 1, 2, 3},
             {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  const int hip = g.node({{"name", "Hip"}});
  const int arm = g.node({{"name", "Arm"}, {"translation", {1, 0, 0}}}, hip);
  g.node({{"name", "Body"}, {"mesh", mesh}, {"skin", 0}});
  // Column-major inverse bind matrices: identity, and a move of -1 along X.
  const int ibm = g.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,  //
                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                           "MAT4", 16);
  g.doc["skins"] = Json::array({Json{{"joints", {hip, arm}}, {"inverseBindMatrices", ibm}}});
  const float s = std::sqrt(0.5f);
  const int times = g.floats({0, 1}, "SCALAR", 1);
  const int turns = g.floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4", 4);
  g.doc["animations"] = Json::array(
      {Json{{"name", "Raise"},
            {"samplers", Json::array({Json{{"input", times}, {"output", turns}, {"interpolation", "LINEAR"}}})},
            {"channels", Json::array({Json{{"sampler", 0}, {"target", {{"node", arm}, {"path", "rotation"}}}}})}}});
  return g.glb();
}

TEST(SkinnedFigureTest, TheAnimatorsClipFromTheModelMovesTheSkinnedVertices) {
  testing::TempLevel level;
  level.write("models/figure.glb", figure());
  level.write("level.json", R"({"objects": [{"name": "Figure", "model": "models/figure.glb", "components": [
      {"type": "AnimationStateMachine", "defaultState": "Raise",
       "clips": [{"name": "raise", "loop": false, "source": "models/figure.glb#Raise"}],
       "states": [{"name": "Raise", "clip": "raise"}]}]}]})");
  World world;
  world.setMaxDeltaTime(1.0f);
  world.addSystem<AnimationSystem>();
  world.addSystem<SkinningSystem>();
  const LevelLoadResult r = LevelLoader::load(world, level.folder());
  ASSERT_TRUE(r) << r.error;
  auto* body = world.find("/Figure/Body")->getComponent<SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->joints.size(), 2u);
  EXPECT_EQ(body->joints[1].get(), world.find("/Figure/Hip/Arm"));
  EXPECT_FLOAT_EQ(world.find("/Figure")->getComponent<AnimationStateMachine>()->currentState().length, 1.0f);

  // The bind pose, mirrored into our frame.
  ASSERT_TRUE(body->mesh);
  expectNear(body->mesh->positions[2], {-2, 0, 0});
  world.step(0.5f);
  const float s = std::sqrt(0.5f);
  expectNear(body->mesh->positions[2], {-1 - s, s, 0}, 1e-3f);
  expectNear(body->mesh->positions[0], {0, 0, 0}, 1e-4f);
  world.step(0.5f);
  expectNear(body->mesh->positions[2], {-1, 1, 0}, 1e-3f);
  expectNear(body->mesh->positions[3], {0, 1, 0}, 1e-3f);
  expectNear(body->mesh->positions[1], {0, 1, 0}, 1e-4f);
  // The bind pose itself is left as it was.
  expectNear(body->bindMesh()->positions[2], {-2, 0, 0});
}

}  // namespace
}  // namespace hush
