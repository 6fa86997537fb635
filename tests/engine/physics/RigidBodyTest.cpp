/*
 * Checks how rigid bodies and their objects drive each other. A dynamic body moves its object as
 * the world steps, a kinematic one follows it, and a transform set by code teleports a dynamic
 * body. The tests change a transform, a flag, a force or a layer rule, run some steps and compare
 * the position or velocity with the value worked out by hand. Most use the fixture's world; the
 * force mode test builds a fresh world per mode.
 */
#include "PhysicsFixture.h"

namespace hush::test {
namespace {

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, DynamicBodyFallsAndMovesItsObjectAfterEachStep) {
  auto& crate = dynamicBox("Crate", {0, 10, 0});
  steps(1);
  const float y1 = crate.transform().position().y;
  EXPECT_LT(y1, 10.0f);
  steps(49);  // one second in all
  // Free fall for 1 s gives 4.905 m. Stepping at 0.02 s overshoots this by about 0.1 m, which the
  // tolerance has to cover.
  EXPECT_NEAR(crate.transform().position().y, 10.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(crate.getComponent<RigidBody>()->velocity().y, -9.81f, 0.05f);
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
  floor();
  auto& pusher = box("Pusher", {-2, 0.5f, 0}, {0.5f, 1, 2});
  pusher.addComponent<RigidBody>().isKinematic = true;
  auto& crate = dynamicBox("Crate", {0, 0.25f, 0});
  steps(10);
  for (int i = 0; i < 60; ++i) {
    pusher.transform().setPosition({-2 + i * 0.05f, 0.5f, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, -2 + 59 * 0.05f, 1e-5f);  // never moved by physics
  // The pusher ends at 0.95 with its front face at 1.2, so a crate pushed ahead of it has its
  // centre near 1.45 or beyond.
  EXPECT_GT(crate.transform().position().x, 1.0f);
}

TEST_F(RigidBodyTest, ObjectMovedByCodeTeleportsADynamicBody) {
  auto& crate = dynamicBox("Crate", {0, 10, 0});
  steps(5);
  crate.transform().setPosition({3, 20, 0});
  steps(1);
  EXPECT_NEAR(crate.transform().position().x, 3.0f, 1e-4f);
  // One step of falling costs only a few centimetres. Had the simulated pose won over the one set
  // by code, y would still be just under 10.
  EXPECT_GT(crate.transform().position().y, 19.5f);
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  struct Case {
    ForceMode mode;
    float expectedDv;  // for 10 units on a 2 kg body over one 0.02 s step
  };
  // The expected changes are 0.1, 0.2, 5 and 10 m/s: Force and Impulse are divided by the mass of
  // 2, and Force and Acceleration are multiplied by the step time.
  for (const Case c : {Case{ForceMode::Force, 10.0f / 2 * 0.02f}, Case{ForceMode::Acceleration, 10.0f * 0.02f},
                       Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
    World w;
    w.setFixedDeltaTime(0.02f);
    w.addSystem<PhysicsSystem>();
    auto& o = w.createObject("Body");
    o.addComponent<SphereCollider>();
    auto& rb = o.addComponent<RigidBody>();
    rb.mass = 2;
    rb.useGravity = false;
    w.step(0.02f);
    rb.addForce({10, 0, 0}, c.mode);
    w.step(0.02f);
    EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-3f) << int(c.mode);
    // A force acts over one step only.
    w.step(0.02f);
    // A force still in effect would add its change again here, for example 0.2 m/s in place of
    // 0.1.
    EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-3f) << int(c.mode);
  }
}

TEST_F(RigidBodyTest, ForceOnAKinematicBodyIsIgnoredButSurvivesASwitchInTheSameFrame) {
  // The death camera: made dynamic, then pushed, before the next step.
  auto& cam = world.createObject("Camera");
  cam.transform().setPosition({0, 2, 0});
  cam.addComponent<SphereCollider>().radius = 0.2f;
  auto& rb = cam.addComponent<RigidBody>();
  rb.isKinematic = true;
  rb.useGravity = false;
  steps(2);
  rb.addForce({0, 0, 100}, ForceMode::Impulse);
  steps(2);
  EXPECT_EQ(cam.transform().position(), Vec3(0, 2, 0));
  rb.isKinematic = false;
  // The force follows the switch with no step between, so it must be judged by the new flag and
  // not by the kinematic state of the last step.
  rb.addForce({0, 0, 5000 * (1.0f / 60.0f)}, ForceMode::Force);
  steps(1);
  // 5000 / 60 * 0.02 is about 1.67 m/s. The impulse of 100 given while kinematic must not have
  // been kept, or it would show here.
  EXPECT_NEAR(rb.velocity().z, 5000 / 60.0f * 0.02f, 1e-2f);
  EXPECT_GT(cam.transform().position().z, 0.0f);
}

TEST_F(RigidBodyTest, GravitySwitchAndKinematicSwitchTakeEffectAtTheNextStep) {
  floor();
  auto& shelf = box("Shelf", {0, 1.0f, 0}, {1, 0.1f, 1});
  (void)shelf;
  auto& vase = box("Vase", {0, 1.3f, 0}, {0.2f, 0.5f, 0.2f});
  auto& rb = vase.addComponent<RigidBody>();
  rb.isKinematic = true;
  steps(20);
  EXPECT_FLOAT_EQ(vase.transform().position().y, 1.3f);
  rb.isKinematic = false;
  steps(30);
  EXPECT_NEAR(vase.transform().position().y, 1.05f + 0.25f, 0.03f);  // resting on the shelf
  rb.useGravity = false;
  // Moved off the 1 m wide shelf, with nothing beneath until the floor. The speed is cleared so
  // that only gravity could change the height, by about 1.8 m in 30 steps.
  vase.transform().setPosition({3, 3, 0});
  rb.setVelocity(Vec3(0));
  steps(30);
  EXPECT_NEAR(vase.transform().position().y, 3.0f, 1e-3f);
}

TEST_F(RigidBodyTest, CollidersOnChildrenMoveWithTheBody) {
  floor();
  auto& root = world.createObject("Crate");
  root.transform().setPosition({0, 3, 0});
  root.addComponent<RigidBody>();
  auto& part = world.createObject("Part", &root);
  part.transform().setLocalPosition({0, 0, 0});
  part.addComponent<BoxCollider>().size = {1, 1, 1};
  steps(100);
  EXPECT_NEAR(root.transform().position().y, 0.5f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}, hit, 10));
  // The hit names the child that holds the collider, while rigidBody is the one on the root.
  EXPECT_EQ(hit.object, &part);
  EXPECT_EQ(hit.rigidBody, root.getComponent<RigidBody>());
}

}  // namespace
}  // namespace hush::test

namespace hush::test {
namespace {

TEST_F(RigidBodyTest, LayerMatrixLetsChosenLayersPassThroughEachOther) {
  auto& fl = floor();
  fl.setLayer(9);
  box("Wall", {0, 1, 1}, {4, 2, 0.2f}).setLayer(9);
  physics.setLayerCollision(8, 9, false);
  auto& ghost = dynamicBox("Ghost", {2, 1, 0});
  ghost.setLayer(8);
  // Left on its default layer, the crate is the control: it must land on the same floor the ghost
  // falls through.
  auto& crate = dynamicBox("Crate", {-2, 1, 0});
  auto& cc = controller({0, 0.1f, 0});
  cc.object().setLayer(8);
  steps(60);
  EXPECT_LT(ghost.transform().position().y, -1.0f);
  EXPECT_GT(crate.transform().position().y, 0.2f);
  // The wall spans z 0.9 to 1.1, straight across this move, so covering the full 3 m shows that
  // the controller obeys the layer matrix too.
  cc.move({0, 0, 3});
  EXPECT_NEAR(feet(cc).z, 3.0f, 1e-4f);
  EXPECT_FALSE(physics.layersCollide(9, 8));
  EXPECT_TRUE(physics.layersCollide(8, 8));
}

}  // namespace
}  // namespace hush::test

namespace hush::test {
namespace {

TEST_F(RigidBodyTest, FastSmallBodiesDoNotPassThroughThinWalls) {
  box("Wall", {0, 1, 5}, {2, 2, 0.1f});
  int lane = 0;
  std::vector<SceneObject*> shots;
  // In one 0.02 s step these speeds cover 0.4, 1.2 and 4 m, all more than the wall's 0.1 m, so a
  // check of end positions alone could miss it.
  for (const float speed : {20.0f, 60.0f, 200.0f}) {
    auto& b = dynamicBox("Bullet", {0, 1, 0}, Vec3(0.1f), 0.05f);
    // Each shot gets its own layer from 10 to 12, and collisions with all three are switched off
    // because the shots start at the same spot. The wall keeps its default layer and still stops
    // them.
    b.setLayer(10 + lane);
    physics.setLayerCollision(10 + lane, 10, false);  // shots ignore each other
    physics.setLayerCollision(10 + lane, 11, false);
    physics.setLayerCollision(10 + lane, 12, false);
    b.getComponent<RigidBody>()->useGravity = false;
    b.getComponent<RigidBody>()->addForce({0, 0, speed}, ForceMode::VelocityChange);
    shots.push_back(&b);
    ++lane;
  }
  // Even the slowest shot would cover 12 m in these 0.6 s, so staying below z = 5 means the wall
  // held it.
  steps(30);
  for (SceneObject* b : shots) EXPECT_LT(b->transform().position().z, 5.0f);
}

}  // namespace
}  // namespace hush::test
