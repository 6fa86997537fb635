/*
 * Checks what rays and sphere overlaps report about the colliders in a world. Each test places a
 * few boxes or capsules, often in line along +z so that the object hit reveals which ones were
 * passed over, and then compares the hit's object, distance, point or normal. Layer masks, trigger
 * handling, rays that start inside a collider, colliders moved between steps, meshes and a world
 * without a physics system are covered.
 */
#include <algorithm>

#include "PhysicsFixture.h"

namespace hush::test {
namespace {

using QueryTest = PhysicsTest;

TEST_F(QueryTest, RayReportsTheNearestColliderWithPointNormalAndDistance) {
  auto& near = box("Near", {0, 0, 5}, {2, 2, 1});
  box("Far", {0, 0, 9}, {2, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, Ray{{0, 0, 0}, {0, 0, 1}}, hit, 20));
  EXPECT_EQ(hit.object, &near);
  EXPECT_EQ(hit.collider, near.getComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidBody, nullptr);
  // The box is 1 m deep around z = 5, so its front face is at 4.5; the 4.4 m ray further down
  // stops just short of it.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Beyond reach, nothing.
  EXPECT_FALSE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 4.4f));
  // hit still held the first result, so a miss has to clear it as well as return false.
  EXPECT_FALSE(hit);
}

TEST_F(QueryTest, RaysSkipTheIgnoreRayLayerUnlessAskedForIt) {
  auto& glass = box("Glass", {0, 0, 2}, {2, 2, 0.1f});
  glass.setLayer(physics::kIgnoreRayLayer);
  auto& target = box("Target", {0, 0, 4}, {2, 2, 0.1f});
  target.setLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &target);
  // An explicit mask replaces the default one, so the glass at z = 2 now stops the ray before the
  // target at 4.
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10, physics::kAllLayers));
  EXPECT_EQ(hit.object, &glass);
  // A mask without layer 8 sees nothing.
  EXPECT_FALSE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10, physics::layerBit(0)));
}

TEST_F(QueryTest, TriggersFollowTheGlobalSettingUnlessTheCallSays) {
  auto& hide = box("HideBox", {0, 0, 2}, {2, 2, 1});
  hide.setTag("HideBox");
  hide.getComponent<BoxCollider>()->isTrigger = true;
  auto& wall = box("Wall", {0, 0, 5}, {2, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &hide);
  ASSERT_TRUE(
      Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10, physics::kDefaultRayLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.object, &wall);
  // The setting now says no, and the last call still finds the trigger: the argument overrides it
  // in both directions.
  physics.queriesHitTriggers = false;
  ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &wall);
  ASSERT_TRUE(
      Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit, 10, physics::kDefaultRayLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.object, &hide);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
  // Sight rays start at the enemy's eye, inside its own capsule.
  box("Room", {0, 0, 0}, {1, 1, 1});
  auto& enemy = world.createObject("Enemy");
  enemy.addComponent<RigidBody>().isKinematic = true;
  enemy.addComponent<CapsuleCollider>();
  auto& wall = box("Wall", {0, 0, 3}, {2, 2, 0.2f});
  RaycastHit hit;
  // The ray starts half a metre up the axis of the 2 m tall capsule, so reaching the wall means
  // the capsule was passed from within.
  ASSERT_TRUE(Physics::raycast(world, {0, 0.5f, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &wall);
}

TEST_F(QueryTest, FootRayFromTheCapsuleBottomFindsTheFloorUnderThePlayer) {
  auto& fl = floor();
  fl.setLayer(11);
  auto& cc = controller({0, 0, 0});
  // Ten frames without sideways movement let the controller settle on the floor before its
  // position is used.
  walk(cc, Vec3(0), 10);
  // The lowest point of the capsule. The fixture lifts the centre by 1 + skinWidth, so at a height
  // of 2 this lies skinWidth above the feet, and the 0.1 m ray has to bridge that gap.
  const Vec3 origin = cc.transform().position() + cc.center - Vec3(0, cc.height * 0.5f, 0);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, origin, {0, -1, 0}, hit, 0.1f));
  EXPECT_EQ(hit.object, &fl);
  EXPECT_EQ(hit.object->layer(), 11);
  // Looking out from the head (the camera sits inside the capsule) passes the player too.
  ASSERT_TRUE(Physics::raycast(world, cc.worldCenter() + Vec3(0, 0.7f, 0), {0, -1, 0}, hit, 5));
  EXPECT_EQ(hit.object, &fl);
}

TEST_F(QueryTest, RaycastAllReturnsOneHitPerColliderNearestFirst) {
  box("C", {0, 0, 6}, {2, 2, 1});
  box("A", {0, 0, 2}, {2, 2, 1});
  box("B", {0, 0, 4}, {2, 2, 1});
  // The boxes were created out of order, so creation order can't pass for distance order. The
  // direction has length 2 on purpose: B's face at 4 - 0.5 must still be reported at 3.5, not at
  // 1.75.
  const auto hits = Physics::raycastAll(world, {0, 0, 0}, {0, 0, 2}, 10);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object->name(), "A");
  EXPECT_EQ(hits[1].object->name(), "B");
  EXPECT_EQ(hits[2].object->name(), "C");
  EXPECT_NEAR(hits[1].distance, 3.5f, 1e-3f);
}

TEST_F(QueryTest, OverlapSphereReturnsEveryLayerAndTriggersButNotFarColliders) {
  auto& a = box("OnIgnoreLayer", {1, 0, 0}, Vec3(0.5f));
  a.setLayer(physics::kIgnoreRayLayer);
  auto& t = box("Trigger", {0, 0, 1.5f}, Vec3(0.5f));
  t.getComponent<BoxCollider>()->isTrigger = true;
  auto& player = world.createObject("Player");
  player.transform().setPosition({-2, 0, 0});
  player.addComponent<CapsuleCollider>();
  box("Far", {10, 0, 0}, Vec3(0.5f));
  // Without a mask the overlap includes the ignore-ray layer, unlike a plain raycast. The player's
  // centre is exactly 2 m away, so the capsule reaches well into the sphere.
  auto found = Physics::overlapSphere(world, {0, 0, 0}, 2.0f);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->object().name());
  // Sorted so that the check doesn't depend on the order in which the overlap lists colliders.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OnIgnoreLayer", "Player", "Trigger"}));
  found = Physics::overlapSphere(world, {0, 0, 0}, 2.0f, physics::kAllLayers, QueryTriggers::Ignore);
  EXPECT_EQ(found.size(), 2u);
  // The capsule's bounds centre is what sight aims at.
  const Bounds b = player.getComponent<CapsuleCollider>()->bounds();
  EXPECT_NEAR(glm::length(b.center() - Vec3(-2, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(b.size().y, 2.0f, 1e-5f);
}

TEST_F(QueryTest, ColliderMovedByCodeIsFollowedAfterTheNextStep) {
  // A door swung on its hinge by a tween: no rigid body.
  auto& hinge = world.createObject("Hinge");
  hinge.transform().setPosition({0, 0, 3});
  auto& leaf = world.createObject("Leaf", &hinge);
  leaf.transform().setLocalPosition({0.5f, 0, 0});
  leaf.addComponent<BoxCollider>().size = {1, 2, 0.05f};
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0.5f, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.object, &leaf);
  hinge.transform().setEulerAngles({0, -90, 0});  // opened: the leaf now lies along Z
  // The turn puts the leaf's centre at (0, 0, 3.5), out of the first ray's path at x = 0.5. The
  // step is what carries the new pose to the collider.
  steps(1);
  EXPECT_FALSE(Physics::raycast(world, {0.5f, 0, 0}, {0, 0, 1}, hit, 10));
  ASSERT_TRUE(Physics::raycast(world, {-1, 0, 3.5f}, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.object, &leaf);
  // An object switched off takes its colliders with it.
  leaf.setActive(false);
  // No step comes between setActive and the query, so switching off and on has to take effect at
  // once.
  EXPECT_FALSE(Physics::raycast(world, {-1, 0, 3.5f}, {1, 0, 0}, hit, 10));
  leaf.setActive(true);
  EXPECT_TRUE(Physics::raycast(world, {-1, 0, 3.5f}, {1, 0, 0}, hit, 10));
}

TEST_F(QueryTest, MeshColliderBlocksRaysAndTheController) {
  auto mesh = std::make_shared<Mesh>();
  // A 10 m square floor at y = 0 and a wall at z = 2.
  mesh->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {-5, 0, 2}, {5, 0, 2}, {5, 3, 2}, {-5, 3, 2}};
  // The first two triangles form the floor, the last two the wall.
  mesh->indices = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
  auto& level = world.createObject("Level");
  level.addComponent<MeshCollider>().mesh = mesh;
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {1, 2, 0}, {0, -1, 0}, hit, 5));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
  // Takes either sign, so the check doesn't rest on the winding of the triangles.
  EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-3f);
  auto& cc = controller({0, 0.2f, 0});
  // Unhindered, 60 frames of 0.17 m would cover 10.2 m, past the wall at z = 2 and off the floor's
  // edge at 5.
  walk(cc, {0, 0, 0.17f}, 60);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
  EXPECT_LT(feet(cc).z, 1.5f + 0.01f);
  const Bounds b = level.getComponent<MeshCollider>()->bounds();
  EXPECT_EQ(b.max, Vec3(5, 3, 5));
}

TEST_F(QueryTest, WorldWithoutPhysicsAnswersNothing) {
  World bare;
  auto& o = bare.createObject("Box");
  o.addComponent<BoxCollider>();
  RaycastHit hit;
  // The box lies right in the ray's path, so the miss comes from the world having no
  // PhysicsSystem.
  EXPECT_FALSE(Physics::raycast(bare, {0, 0, -5}, {0, 0, 1}, hit, 10));
  EXPECT_TRUE(Physics::overlapSphere(bare, Vec3(0), 5).empty());
}

TEST_F(QueryTest, ShortRayStartingJustAboveAFloorHitsItAtTheRightDistance) {
  // Bullet rounds boxes with a 4 cm margin; a footstep ray starts that close.
  box("Floor", {0, -0.05f, 0}, {8, 0.1f, 8});
  steps(1);
  // The floor's top is at -0.05 + 0.05 = 0, so the right distance equals the start height. The
  // heights lie on both sides of the 4 cm margin.
  for (float start : {0.0005f, 0.002f, 0.01f, 0.03f, 0.05f}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {1, start, 1}, {0, -1, 0}, hit, 0.1f)) << start;
    EXPECT_NEAR(hit.distance, start, 1e-3f) << start;
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << start;
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f) << start;
    EXPECT_EQ(Physics::raycastAll(world, {1, start, 1}, {0, -1, 0}, 0.1f).size(), 1u) << start;
  }
  // From inside the box the ray still does not hit it.
  RaycastHit inside;
  EXPECT_FALSE(Physics::raycast(world, {1, -0.05f, 1}, {0, -1, 0}, inside, 0.1f));
}

}  // namespace
}  // namespace hush::test
