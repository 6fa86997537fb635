// The testbed's kit furniture: glTF pieces from tools/kitgen standing in the
// storage room with their colliders, layers and shared materials.

#include <gtest/gtest.h>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

using namespace hush;

TEST(TestbedKitTest, KitFurnitureStandsWithCollidersLayersAndSharedMaterials) {
  World world;
  EngineConfig config;
  config.mode = RunMode::Headless;
  installSystems(world, config);
  const LevelLoadResult level = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
  ASSERT_TRUE(level.ok) << level.error;

  SceneObject* top = world.find("/Testbed/Kit/Storage Table/Table/Top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->layer(), world.physicsSettings().layerNamed("Wood"));
  ASSERT_NE(top->getComponent<BoxCollider>(), nullptr);
  const MeshRenderer* r = top->getComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->mesh);
  EXPECT_FLOAT_EQ(r->material.baseColor.r, 0.42f);  // materials/dark_wood.json
  EXPECT_EQ(world.find("/Testbed/Kit/Storage Chair/Chair")->childCount(), 6u);  // seat, back, four legs

  // The table top is solid at its height, where it stands.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0.6f, 2.0f, 21.0f}, {0, -1, 0}, hit, 3.0f));
  EXPECT_EQ(hit.object, top);
  EXPECT_NEAR(hit.point.y, 0.75f, 0.01f);
  // A wardrobe door is its own part, in front of the body.
  ASSERT_TRUE(Physics::raycast(world, {-6.6f, 1.0f, 19.0f}, {0, 0, 1}, hit, 5.0f));
  EXPECT_EQ(hit.object->name(), "Door Left");
}
