#include <cmath>

#include "engine/core/Random.h"

#include "PhysicsFixture.h"

namespace hush::test {
namespace {

using CharacterControllerTest = PhysicsTest;

TEST_F(CharacterControllerTest, SettlesOnTheFloorGroundedAndKeepsItsSkinGap) {
  floor();
  auto& cc = controller({0, 0.5f, 0});
  walk(cc, Vec3(0), 60);
  EXPECT_TRUE(cc.isGrounded());
  // Feet rest on the floor: the capsule keeps skinWidth below it.
  EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
  EXPECT_NEAR(feet(cc).x, 0.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, GroundedFlagReflectsTheLastMove) {
  floor();
  box("Ledge", {0, 0.5f, 0}, {2, 1, 2});
  auto& cc = controller({0, 1.0f, 0});
  walk(cc, Vec3(0), 10);
  ASSERT_TRUE(cc.isGrounded());
  // An upward move touches nothing below.
  cc.move({0, 0.05f, 0});
  EXPECT_FALSE(cc.isGrounded());
  cc.move({0, -0.1f, 0});
  EXPECT_TRUE(cc.isGrounded());
  // Walking off the ledge: airborne on the way down, grounded on landing.
  float vv = 0;
  walk(cc, {0.1f, 0, 0}, 18, &vv);
  EXPECT_GT(feet(cc).y, 0.1f);
  EXPECT_FALSE(cc.isGrounded());
  walk(cc, Vec3(0), 60, &vv);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(feet(cc).y, 0.0f, 0.02f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallWhenWalkingIntoItAtAnAngle) {
  floor();
  box("Wall", {0, 1, 2}, {20, 2, 0.2f});
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 5);
  // 45 degrees into the wall at walking speed for two seconds.
  const float s = 5.0f / 60.0f * std::sqrt(0.5f);
  walk(cc, {s, 0, s}, 120);
  const Vec3 p = feet(cc);
  EXPECT_LT(p.z, 2.0f - 0.1f - 0.5f + 0.01f);  // never into the wall
  EXPECT_GT(p.z, 1.3f);                        // pressed against it
  EXPECT_GT(p.x, 5.0f);                        // and slid along it
  EXPECT_TRUE(cc.collisionFlags() & CollisionBelow);
}

TEST_F(CharacterControllerTest, StopsInACornerWithoutJitter) {
  floor();
  box("WallZ", {0, 1, 2}, {10, 2, 0.2f});
  box("WallX", {2, 1, 0}, {0.2f, 2, 10});
  auto& cc = controller({0, 0, 0});
  walk(cc, {0.1f, 0, 0.1f}, 100);
  const Vec3 a = feet(cc);
  walk(cc, {0.1f, 0, 0.1f}, 20);
  const Vec3 b = feet(cc);
  EXPECT_LT(a.x, 1.41f);
  EXPECT_LT(a.z, 1.41f);
  EXPECT_NEAR(glm::length(b - a), 0.0f, 0.01f);
}

struct TunnelCase {
  float stepLength;
  float wallYaw;
};
class ControllerTunnelTest : public PhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(ControllerTunnelTest, SprintNeverPassesThroughATenCentimetreWall) {
  const TunnelCase c = GetParam();
  floor();
  auto& wall = box("Wall", {0, 1, 3}, {6, 2, 0.1f}, {0, c.wallYaw, 0});
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 5);
  const Vec3 normal = wall.transform().forward();
  const Vec3 along = wall.transform().right();
  for (int i = 0; i < 200; ++i) {
    walk(cc, {0, 0, c.stepLength}, 1);
    // Sliding round the wall's end is fine; crossing its face is not.
    const Vec3 rel = feet(cc) - wall.transform().position();
    if (std::fabs(glm::dot(rel, along)) < 3.0f) {
      ASSERT_LT(glm::dot(rel, normal), -0.5f) << "passed the wall at frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ControllerTunnelTest,
                         ::testing::Values(TunnelCase{10.0f / 60.0f, 0}, TunnelCase{0.5f, 0}, TunnelCase{2.0f, 0},
                                           TunnelCase{10.0f / 60.0f, 30}, TunnelCase{1.0f, 60}));

// The step is measured from the ground, not from the capsule's bottom a skin
// above it: a 0.36 m box at the feet is no step for a 0.3 m step offset.
TEST_F(CharacterControllerTest, ClimbsStepsWithinStepOffsetButNotHigherOnes) {
  struct Case {
    float riser;
    bool climbs;
  };
  for (const Case c : {Case{0.15f, true}, Case{0.28f, true}, Case{0.33f, false}, Case{0.36f, false}, Case{0.45f, false},
                       Case{0.8f, false}}) {
    World w;
    w.addSystem<PhysicsSystem>();
    auto& fl = w.createObject("Floor");
    fl.transform().setPosition({0, -0.5f, 0});
    fl.addComponent<BoxCollider>().size = {40, 1, 40};
    auto& step = w.createObject("Step");
    step.transform().setPosition({0, c.riser * 0.5f, 7.0f});
    step.addComponent<BoxCollider>().size = {4, c.riser, 10};
    auto& po = w.createObject("Player");
    auto& cc = po.addComponent<CharacterController>();
    cc.center = {0, 1.0f + cc.skinWidth, 0};
    float vv = 0;
    for (int i = 0; i < 90; ++i) {
      if (cc.isGrounded() && vv < 0) vv = -2.0f;
      cc.move({0, 0, 5.0f / 60.0f});
      vv += -19.62f / 60.0f;
      cc.move({0, vv / 60.0f, 0});
    }
    const Vec3 p = po.transform().position();
    if (c.climbs) {
      EXPECT_GT(p.z, 2.5f) << "riser " << c.riser;
      EXPECT_NEAR(p.y, c.riser, 0.03f) << "riser " << c.riser;
    } else {
      EXPECT_LT(p.z, 2.0f) << "riser " << c.riser;
      EXPECT_NEAR(p.y, 0.0f, 0.03f) << "riser " << c.riser;
    }
  }
}

TEST_F(CharacterControllerTest, ClimbsAndDescendsStairsAtWalkingSpeedOnTheGroundAtAnyFrameRate) {
  floor();
  // Ten 0.2 m risers with 0.3 m treads rising along +Z from z = 1, then a landing at 2 m.
  for (int i = 0; i < 10; ++i) box("Step", {0, 0.1f * (i + 1), 1.15f + 0.3f * i}, {4, 0.2f * (i + 1), 0.3f});
  box("Landing", {0, 1.0f, 7.0f}, {4, 2.0f, 6.0f});
  for (int fps : {10, 30, 60, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    auto& cc = controller({0, 0, 0.2f});
    walk(cc, Vec3(0), 5);
    const float dt = 1.0f / static_cast<float>(fps);
    float vv = 0.0f;
    int airborne = 0;
    auto walkFor = [&](float seconds, float speed) {
      for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i) {
        if (cc.isGrounded() && vv < 0) vv = -2.0f;
        cc.move({0, 0, speed * dt});
        vv += -19.62f * dt;
        cc.move({0, vv * dt, 0});
        airborne += !cc.isGrounded();
      }
    };
    // Up: half a second at 5 m/s covers 2.5 m, as on the flat, five treads up.
    walkFor(0.5f, 5.0f);
    EXPECT_NEAR(feet(cc).z, 2.7f, 0.1f);
    EXPECT_GT(feet(cc).y, 1.0f);
    walkFor(0.5f, 5.0f);
    EXPECT_NEAR(feet(cc).y, 2.0f, 0.03f);
    // Down again from the landing to the floor, on the ground every frame.
    airborne = 0;
    walkFor(1.2f, -5.0f);
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.03f);
    EXPECT_EQ(airborne, 0);
    cc.object().setActive(false);
  }
}

TEST_F(CharacterControllerTest, WalksThroughADoorwayLowerThanItsHeightPlusTheStepOffset) {
  floor();
  // A 2.25 m doorway: the 2 m capsule (and its skin) fits under the lintel,
  // but not once it is raised by its 0.3 m step offset.
  box("Wall L", {-1.7f, 1.5f, 3}, {2, 3, 0.2f});
  box("Wall R", {1.7f, 1.5f, 3}, {2, 3, 0.2f});
  box("Lintel", {0, 2.7f, 3}, {1.4f, 0.9f, 0.2f});
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 5);
  walk(cc, {0, 0, 5.0f / 60.0f}, 90);
  EXPECT_GT(feet(cc).z, 5.0f);
  EXPECT_NEAR(feet(cc).y, 0.0f, 0.03f);
}

SceneObject& ramp(PhysicsTest& t, World& w, float degrees) {
  (void)t;
  // A long slab tilted about X so that it rises towards +Z, its low edge at z = 1.
  auto& o = w.createObject("Ramp");
  const float len = 10.0f;
  const float a = glm::radians(degrees);
  o.transform().setEulerAngles({-degrees, 0, 0});
  o.transform().setPosition({0, std::sin(a) * len * 0.5f - std::cos(a) * 0.25f, 1.0f + std::cos(a) * len * 0.5f});
  o.addComponent<BoxCollider>().size = {10, 0.5f, len};
  return o;
}

TEST_F(CharacterControllerTest, DoesNotWalkUpASlopeSteeperThanTheLimit) {
  floor();
  ramp(*this, world, 60.0f);
  auto& cc = controller({0, 0, 0});
  walk(cc, {0, 0, 5.0f / 60.0f}, 180);
  EXPECT_LT(feet(cc).y, 0.35f);
  EXPECT_LT(feet(cc).z, 1.5f);
}

TEST_F(CharacterControllerTest, WalksUpAnAllowedSlopeAndStandsStillOnIt) {
  floor();
  ramp(*this, world, 30.0f);
  auto& cc = controller({0, 0, 0});
  walk(cc, {0, 0, 5.0f / 60.0f}, 50);
  const Vec3 onSlope = feet(cc);
  EXPECT_GT(onSlope.y, 0.8f);
  EXPECT_TRUE(cc.isGrounded());
  walk(cc, Vec3(0), 300);
  EXPECT_NEAR(glm::length(feet(cc) - onSlope), 0.0f, 0.01f) << "crept down the slope";
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(CharacterControllerTest, SwitchedOffColliderMovesThroughWallsAndRaysMissIt) {
  floor();
  box("Wall", {0, 1, 1}, {4, 2, 0.2f});
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 3);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, {0, 1, -3}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider, &cc);
  EXPECT_EQ(hit.object->tag(), "Player");

  cc.setEnabled(false);
  EXPECT_FALSE(Physics::raycast(world, {0, 1, -3}, {0, 0, 1}, hit, 2.5f));
  cc.move({0, 0, 2});
  EXPECT_NEAR(feet(cc).z, 2.0f, 1e-5f);
  // Placed behind the wall and switched on again, it collides from there.
  cc.setEnabled(true);
  walk(cc, {0, 0, -0.1f}, 30);
  EXPECT_GT(feet(cc).z, 1.1f + 0.5f - 0.01f);
}

struct HitLog : Component, ControllerHitReceiver {
  std::vector<ControllerHit> hits;
  void onControllerHit(const ControllerHit& h) override {
    hits.push_back(h);
    if (h.tag == "Qab")
      if (auto* rb = h.object->getComponent<RigidBody>()) rb->isKinematic = false;
  }
};

TEST_F(CharacterControllerTest, HitsReachItsObjectAndReleaseALooseObject) {
  floor();
  auto& shelf = box("Shelf", {0, 1.0f, 1.2f}, {1, 0.3f, 0.3f});
  auto& vase = box("Vase", {0, 1.5f, 1.2f}, {0.3f, 0.6f, 0.3f});
  vase.setTag("Qab");
  vase.addComponent<RigidBody>().isKinematic = true;
  auto& other = box("Crate", {3, 1.5f, 1.2f}, {0.3f, 0.6f, 0.3f});
  other.addComponent<RigidBody>().isKinematic = true;
  shelf.setActive(false);  // the loose object hangs until released
  auto& cc = controller({0, 0, 0});
  auto& log = cc.object().addComponent<HitLog>();
  steps(2);
  walk(cc, {0, 0, 0.05f}, 30);
  bool sawVase = false;
  for (const ControllerHit& h : log.hits)
    if (h.object == &vase) {
      sawVase = true;
      EXPECT_EQ(h.collider, vase.getComponent<BoxCollider>());
      EXPECT_NEAR(h.moveDirection.z, 1.0f, 1e-4f);
      EXPECT_LT(h.normal.z, -0.5f);
    }
  ASSERT_TRUE(sawVase);
  EXPECT_FALSE(vase.getComponent<RigidBody>()->isKinematic);
  steps(30);
  EXPECT_LT(vase.transform().position().y, 1.0f);
  EXPECT_TRUE(other.getComponent<RigidBody>()->isKinematic);
  EXPECT_FLOAT_EQ(other.transform().position().y, 1.5f);
}

struct TriggerLog : Component {
  std::vector<std::string> events;
  void onTriggerBegin(const Contact& k) override { events.push_back("begin " + k.otherTag); }
  void onTriggerEnd(const Contact& k) override { events.push_back("end " + k.otherTag); }
};

TEST_F(CharacterControllerTest, EnteringAndLeavingATriggerReportsToBothSides) {
  floor();
  auto& zone = box("Zone", {0, 1, 3}, {2, 2, 1});
  zone.setTag("Zone");
  zone.getComponent<BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.addComponent<TriggerLog>();
  auto& cc = controller({0, 0, 0});
  auto& playerLog = cc.object().addComponent<TriggerLog>();
  for (int i = 0; i < 120; ++i) {
    walk(cc, {0, 0, 0.05f}, 1);
    world.step(1.0f / 60.0f);
  }
  EXPECT_GT(feet(cc).z, 4.0f);  // walked through: triggers do not block
  EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"begin Player", "end Player"}));
  EXPECT_EQ(playerLog.events, (std::vector<std::string>{"begin Zone", "end Zone"}));
}

TEST_F(CharacterControllerTest, PushesOutOfABodyThatMovedIntoIt) {
  floor();
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 3);
  // A door swung by code into the capsule.
  auto& door = box("Door", {0.3f, 1, 0}, {0.1f, 2, 1});
  (void)door;
  walk(cc, Vec3(0), 2);
  EXPECT_LT(feet(cc).x, 0.3f - 0.05f - 0.5f + 0.01f);
}

}  // namespace
}  // namespace hush::test

namespace hush::test {
namespace {

TEST_F(CharacterControllerTest, CameraBodyInsideThePlayerNeitherBlocksItNorIsBlockedByItWhenItFalls) {
  floor();
  auto& cc = controller({0, 0, 0});
  auto& cam = world.createObject("Camera", &cc.object());
  cam.transform().setLocalPosition({0, 1.7f, 0});
  cam.addComponent<SphereCollider>().radius = 0.2f;
  auto& rb = cam.addComponent<RigidBody>();
  rb.isKinematic = true;
  steps(1);
  walk(cc, {0, 0, 0.05f}, 40);
  EXPECT_NEAR(feet(cc).z, 2.0f, 0.01f);
  EXPECT_NEAR(cam.transform().position().z, 2.0f, 0.01f);
  // The death camera: handed to physics with a push forward.
  rb.isKinematic = false;
  rb.addForce(cc.transform().forward() * 5000.0f / 60.0f, ForceMode::Force);
  for (int i = 0; i < 120; ++i) {
    walk(cc, Vec3(0), 1);
    world.step(0.02f);
  }
  EXPECT_NEAR(cam.transform().position().y, 0.2f, 0.03f);  // on the floor
  EXPECT_GT(cam.transform().position().z, 2.0f);
  EXPECT_NEAR(feet(cc).z, 2.0f, 0.01f);  // the player was not pushed
}

}  // namespace
}  // namespace hush::test

namespace hush::test {
namespace {

// Random furniture and thin walls, random walking at up to sprint speed and
// beyond: the capsule must never end a frame inside anything.
class ControllerClutterTest : public PhysicsTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ControllerClutterTest, RandomWalksThroughClutterNeverEndInsideAnything) {
  floor();
  // Thin walls all round keep it in the room.
  box("WallN", {0, 1, 10}, {20, 2, 0.1f});
  box("WallS", {0, 1, -10}, {20, 2, 0.1f});
  box("WallE", {10, 1, 0}, {0.1f, 2, 20});
  box("WallW", {-10, 1, 0}, {0.1f, 2, 20});
  Random rng(GetParam());
  for (int i = 0; i < 40; ++i) {
    const Vec3 p{rng.range(-8.0f, 8.0f), 0, rng.range(-8.0f, 8.0f)};
    if (glm::length(p) < 1.5f) continue;
    const Vec3 size{rng.range(0.1f, 2.0f), rng.range(0.3f, 2.5f), rng.range(0.1f, 0.6f)};
    box("Clutter", {p.x, size.y * 0.5f, p.z}, size, {0, rng.range(0.0f, 180.0f), 0});
  }
  auto& cc = controller({0, 0, 0});
  walk(cc, Vec3(0), 5);
  Vec3 dir{1, 0, 0};
  for (int frame = 0; frame < 1500; ++frame) {
    if (frame % 30 == 0) {
      const float a = rng.range(0.0f, 6.2832f);
      const float speed = frame % 300 < 150 ? 10.0f / 60.0f : 0.6f;
      dir = Vec3(std::sin(a), 0, std::cos(a)) * speed;
    }
    walk(cc, dir, 1);
    const Vec3 c = cc.worldCenter();
    const float r = cc.worldRadius() - 0.02f;
    const float half = cc.worldHeight() * 0.5f - cc.worldRadius();
    for (const Vec3& s : {c - Vec3(0, half, 0), c, c + Vec3(0, half, 0)})
      for (Collider* hit : Physics::overlapSphere(world, s, r))
        ASSERT_TRUE(hit == &cc || hit->object().name() == "Floor")
            << "inside " << hit->object().name() << " at frame " << frame;
    ASSERT_GT(feet(cc).y, -0.05f) << "fell through the floor at frame " << frame;
    ASSERT_LT(std::max(std::fabs(feet(cc).x), std::fabs(feet(cc).z)), 10.0f) << "left the room at frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ControllerClutterTest, ::testing::Values(7u, 21u, 1234u));

}  // namespace
}  // namespace hush::test
