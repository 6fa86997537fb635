/*
 * Builds small scenes on WorldRig and checks which Interactable the camera's ray offers as
 * distance, camera turns, walls and layers vary. Each test places its boxes, calls endBuild, then
 * ticks so that the ray is cast, and reads IsInteractable. Two of the tests then turn the camera,
 * and the change shows only once the ray is cast again.
 */
#include <gtest/gtest.h>

#include "game/world/Interactable.h"
#include "tests/game/world/WorldRig.h"

using namespace hush;
using namespace world_testing;

class PlayerInteractionTest : public ::testing::Test {
 protected:
  WorldRig rig;
};

TEST(PlayerInteractionReachTest, ReachActivatesAtTheNextTickAndNeverBeyondIt) {
  struct Case {
    float surface;  // along the ray from its start on the near plane
    bool reached;
  };
  for (const Case c : {Case{1.9f, true}, Case{2.5f, false}}) {
    WorldRig r;
    const float nearPlane = r.camera->getComponent<Camera>()->nearClip;
    Interactable& target = r.place<Interactable>("Target", nearPlane + c.surface);
    r.endBuild();
    EXPECT_FALSE(target.IsInteractable) << "not before a tick";
    r.tick();
    EXPECT_EQ(target.IsInteractable, c.reached) << c.surface;
    r.step(60);
    EXPECT_EQ(target.IsInteractable, c.reached) << c.surface;
  }
}

TEST_F(PlayerInteractionTest, TurningFromOneTargetToAnotherSwitchesAtTheSameTick) {
  Interactable& a = rig.place<Interactable>("A", 1.0f);
  Interactable& b = rig.place<Interactable>("B", 1.0f);
  // The box is 1 wide, so its left face lies at 1.2 - 0.5 = 0.7 along X once the camera turns that
  // way.
  b.object().transform().setPosition({1.2f, 0, 0});  // to the right, within reach
  rig.endBuild();
  rig.tick();
  ASSERT_TRUE(a.IsInteractable);
  rig.look(90);
  for (int i = 0; i < 10 && a.IsInteractable; ++i) {
    rig.step();
    // Exactly one of the two is offered in every frame, so a gap or an overlap of a single frame
    // fails here.
    EXPECT_EQ(a.IsInteractable, !b.IsInteractable) << "frame " << i;
  }
  EXPECT_TRUE(b.IsInteractable);
  EXPECT_EQ(rig.targeting->lastInteractableObject.get(), &b);
  EXPECT_EQ(rig.prompt->handlerCount(), 1u);
}

TEST_F(PlayerInteractionTest, AWallWithinReachKeepsTheTargetAndOpenSpaceWithdrawsIt) {
  Interactable& a = rig.place<Interactable>("A", 1.0f);
  SceneObject& wall = rig.box("Wall", 1.0f);
  wall.transform().setPosition({-1.5f, 0, 0});
  wall.getComponent<BoxCollider>()->size = {0.2f, 2, 2};
  rig.endBuild();
  rig.tick();
  ASSERT_TRUE(a.IsInteractable);
  rig.look(-90);  // onto the wall, 1.4 m away
  rig.tick();
  // The ray now hits something that is no Interactable, which leaves the last target in place;
  // only the miss below clears it.
  EXPECT_TRUE(a.IsInteractable);
  rig.look(180);  // nothing behind
  rig.tick();
  EXPECT_FALSE(a.IsInteractable);
  EXPECT_FALSE(rig.targeting->lastInteractableObject);
  EXPECT_FALSE(rig.ui->interactionPanel->activeSelf());
}

TEST_F(PlayerInteractionTest, ObjectsOnTheIgnoreRayLayerDoNotBlock) {
  Interactable& a = rig.place<Interactable>("A", 1.5f);
  // Spans 0.5 to 0.7 along the ray, squarely in front of the target at 1.5.
  SceneObject& glass = rig.box("Glass", 0.5f);
  glass.setLayer(physics::kIgnoreRayLayer);
  rig.endBuild();
  rig.tick();
  EXPECT_TRUE(a.IsInteractable);
}
