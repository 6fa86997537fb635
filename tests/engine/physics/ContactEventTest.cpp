/*
 * Checks which collision and trigger callbacks a component receives while the world is stepped. A
 * ContactLog on an object turns the callbacks into short strings in order of arrival, and the
 * tests compare them with the expected sequence, so a repeated event fails as surely as a lost
 * one. The scenes cover dynamic, kinematic and static pairs, trigger volumes, re-parenting from
 * inside a callback and a collider disabled under a resting body.
 */
#include <algorithm>

#include "PhysicsFixture.h"

namespace hush::test {
namespace {

// Both vectors grow together in add, so contacts[i] holds the details behind events[i].
struct ContactLog : Component {
  std::vector<std::string> events;
  std::vector<Contact> contacts;
  void onCollisionBegin(const Contact& k) override { add("hit", k); }
  void onCollisionEnd(const Contact& k) override { add("left", k); }
  void onTriggerBegin(const Contact& k) override { add("enter", k); }
  void onTriggerEnd(const Contact& k) override { add("exit", k); }
  void add(const std::string& what, const Contact& k) {
    // A null otherObject is logged as "?" instead of being dereferenced. A landing on a floor
    // tagged Ground reads "hit Floor Ground".
    events.push_back(what + " " + (k.otherObject ? k.otherObject->name() : std::string("?")) + " " + k.otherTag);
    contacts.push_back(k);
  }
};

using ContactEventTest = PhysicsTest;

TEST_F(ContactEventTest, BulletHittingTheKinematicEnemyReportsOnceToBothWithTags) {
  auto& enemy = world.createObject("Enemy");
  enemy.setTag("Enemy");
  enemy.transform().setPosition({0, 1, 5});
  enemy.addComponent<RigidBody>().isKinematic = true;
  // The collider sits on a child, as a model's would.
  auto& body = world.createObject("Body", &enemy);
  body.addComponent<CapsuleCollider>();
  auto& enemyLog = enemy.addComponent<ContactLog>();
  auto& childLog = body.addComponent<ContactLog>();

  auto& bullet = dynamicBox("Bullet", {0, 1, 0}, Vec3(0.1f), 0.05f);
  bullet.getComponent<RigidBody>()->useGravity = false;
  auto& bulletLog = bullet.addComponent<ContactLog>();
  bullet.getComponent<RigidBody>()->addForce({0, 0, 1}, ForceMode::Impulse);  // 20 m/s
  // At 0.4 m per step the bullet needs about a dozen steps to reach the enemy; the rest give it
  // time to bounce clear.
  steps(40);

  // It bounces off, so the pair separates again; the hit is reported once.
  ASSERT_FALSE(bulletLog.events.empty());
  EXPECT_EQ(std::count(bulletLog.events.begin(), bulletLog.events.end(), "hit Body Untagged"), 1);
  const Contact& k = bulletLog.contacts[0];
  // The logged name and tag belong to the child that holds the collider, hence "Untagged". The
  // Enemy tag sits on the object with the RigidBody, which is reached through otherBodyObject.
  EXPECT_EQ(k.otherBodyObject.get(), &enemy);
  EXPECT_EQ(k.otherBodyObject->tag(), "Enemy");
  EXPECT_EQ(k.otherCollider.get(), body.getComponent<CapsuleCollider>());
  EXPECT_LT(k.normal.z, -0.9f);  // from the enemy towards the bullet
  EXPECT_GT(k.point.z, 4.3f);    // at the enemy's surface, give or take one step of travel
  EXPECT_LT(k.point.z, 5.0f);
  EXPECT_GT(k.relativeVelocity.z, 10.0f);
  // The enemy's root (the body's object) and the collider's own object both hear it.
  ASSERT_FALSE(enemyLog.events.empty());
  EXPECT_EQ(enemyLog.events[0], "hit Bullet Untagged");
  EXPECT_EQ(childLog.events, enemyLog.events);
  EXPECT_EQ(enemy.transform().position(), Vec3(0, 1, 5));  // kinematic: not pushed
}

TEST_F(ContactEventTest, RestingContactReportsOnceAndAgainAfterABounce) {
  auto& fl = floor();
  fl.setTag("Ground");
  auto& crate = dynamicBox("Crate", {0, 1, 0});
  auto& log = crate.addComponent<ContactLog>();
  steps(100);
  // The crate falls 0.75 m in about 20 steps and then lies still, so the single entry shows that
  // lasting contact adds no events. It rests with its centre half its height, 0.25, above the
  // floor top at 0.
  EXPECT_EQ(log.events, (std::vector<std::string>{"hit Floor Ground"}));
  EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f);
  crate.getComponent<RigidBody>()->addForce({0, 5, 0}, ForceMode::VelocityChange);
  // Launched at 5 m/s, the crate is back after about 2 * 5 / 9.81 = 1.02 s, or 51 steps, so the
  // second landing fits into these 100.
  steps(100);
  EXPECT_EQ(log.events, (std::vector<std::string>{"hit Floor Ground", "left Floor Ground", "hit Floor Ground"}));
}

TEST_F(ContactEventTest, KinematicAndStaticPairsDoNotReportCollisions) {
  floor();
  // The bottom face is at 0.25 - 0.25 = 0, level with the floor top, so the platform slides along
  // touching the floor.
  auto& platform = box("Platform", {0, 0.25f, 0}, {2, 0.5f, 2});
  platform.addComponent<RigidBody>().isKinematic = true;
  auto& log = platform.addComponent<ContactLog>();
  for (int i = 0; i < 20; ++i) {
    platform.transform().setPosition({i * 0.05f, 0.25f, 0});
    steps(1);
  }
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ContactEventTest, TriggersReportEnterAndExitToBothSidesAndDoNotBlock) {
  auto& door = box("DoorTrigger", {0, 1, 2}, {2, 2, 0.5f});
  door.setTag("Door");
  door.getComponent<BoxCollider>()->isTrigger = true;
  auto& doorLog = door.addComponent<ContactLog>();
  // The enemy walks through on its navigation agent: a kinematic body moved by code.
  auto& enemy = box("Enemy", {0, 1, 0}, {0.6f, 1.8f, 0.6f});
  enemy.setTag("Enemy");
  enemy.addComponent<RigidBody>().isKinematic = true;
  auto& enemyLog = enemy.addComponent<ContactLog>();
  // The trigger spans z 1.75 to 2.25 and the enemy reaches 0.3 m each way, so they overlap from
  // about z = 1.45 to 2.55. The walk ends at 3.9, past the exit.
  for (int i = 0; i < 40; ++i) {
    enemy.transform().setPosition({0, 1, i * 0.1f});
    steps(1);
  }
  EXPECT_EQ(enemyLog.events, (std::vector<std::string>{"enter DoorTrigger Door", "exit DoorTrigger Door"}));
  EXPECT_EQ(doorLog.events, (std::vector<std::string>{"enter Enemy Enemy", "exit Enemy Enemy"}));

  // A falling body passes through a trigger volume too.
  auto& zone = box("Zone", {5, 1, 0}, {2, 0.5f, 2});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.addComponent<ContactLog>();
  auto& crate = dynamicBox("Crate", {5, 3, 0});
  steps(60);
  EXPECT_LT(crate.transform().position().y, 0.0f);
  EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter Crate Untagged", "exit Crate Untagged"}));
}

TEST_F(ContactEventTest, StaticTriggerOverStaticFloorStaysSilent) {
  floor();
  auto& zone = box("Zone", {0, 0, 0}, {2, 1, 2});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  auto& log = zone.addComponent<ContactLog>();
  steps(5);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ContactEventTest, PickUpReparentedOnContactKeepsFalling) {
  // What a pick-up does on a new contact: re-parent, keeping world placement.
  struct Rider : Component {
    // Counts begin callbacks, so a contact restarted by the re-parenting would show up as a second
    // one.
    int contacts = 0;
    void onCollisionBegin(const Contact& k) override {
      ++contacts;
      if (k.otherTag == "MovingPlatform")
        object().setParent(k.otherObject.get());
      else
        object().setParent(nullptr);
    }
  };
  auto& platform = box("Platform", {0, 0.25f, 0}, {3, 0.5f, 3});
  platform.setTag("MovingPlatform");
  auto& item = dynamicBox("Item", {0, 1.5f, 0}, Vec3(0.3f));
  auto& rider = item.addComponent<Rider>();
  steps(60);
  EXPECT_EQ(rider.contacts, 1);
  EXPECT_EQ(item.parent(), &platform);
  // Platform top 0.5 plus half the item's 0.3 gives 0.65; a parent change that shifted the world
  // placement would miss it.
  EXPECT_NEAR(item.transform().position().y, 0.65f, 0.02f);
}

TEST_F(ContactEventTest, DisabledColliderLeavesTheWorld) {
  auto& fl = floor();
  auto& crate = dynamicBox("Crate", {0, 1, 0});
  steps(200);  // long enough to fall asleep
  EXPECT_GT(crate.transform().position().y, 0.2f);
  // The crate sleeps by now, so it must be woken when its support goes, or it would hang in the
  // air.
  fl.getComponent<BoxCollider>()->setEnabled(false);
  steps(30);
  EXPECT_LT(crate.transform().position().y, 0.0f);
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast(world, {3, 5, 0}, {0, -1, 0}, hit, 10));
}

}  // namespace
}  // namespace hush::test
