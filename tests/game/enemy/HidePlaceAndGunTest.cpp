/*
 * Drives the hiding place, the gun, its bullets and the gun pick-up through a small stepped world
 * and checks the state they leave behind. Two fixtures extend the player rig: one sets up a
 * wardrobe with screens and tasks, the other a gun on the camera with targets added on request.
 * Each lands the player first, wires the component's fields, then steps the world before a test
 * body starts. Tests call Interact, TryFire or the exit button and let simulated time pass, since
 * most effects come after a delay. Many waits therefore stop just before or just after the moment
 * a change is due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/level/ObjectTemplate.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/enemy/Agent.h"
#include "game/enemy/Bullet.h"
#include "game/enemy/Gun.h"
#include "game/enemy/GunObj.h"
#include "game/enemy/HidePlace.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/InventoryItem.h"
#include "game/world/InventorySystem.h"
#include "tests/game/player/PlayerRig.h"

using namespace hush;
using namespace hush::testing;

namespace {

// The player rig with a hiding place beside it, the exit button of the
// screens and a task list whose second task is "Hide".
struct Hideout : PlayerRig {
  HidePlace* place = nullptr;
  SceneObject* inside = nullptr;
  SceneObject* exit = nullptr;
  SceneObject* helpPoint = nullptr;
  TaskSystem* tasks = nullptr;

  explicit Hideout(bool vertical) {
    land();
    SceneObject& ui = world.createObject("Screens");
    exit = &world.createObject("Exit", &ui);
    exit->addComponent<ui::Button>();
    // Starts off, so that finding it on later proves that hiding switched it on.
    exit->setActive(false);
    ui.addComponent<UIController>().exitBtn = exit;
    tasks = &world.createObject("Tasks").addComponent<TaskSystem>();
    // Completing "Walk" is enough to make "Hide" the current task. A test that completes nothing
    // stays outside the hide task and gets the exit button.
    tasks->tasks = {Task{"Walk"}, Task{"Hide"}, Task{"Out"}};
    SceneObject& box = world.createObject("Wardrobe");
    box.transform().setPosition({3, 0, 3});
    box.setTag("HideBox");
    box.addComponent<BoxCollider>().isTrigger = true;
    inside = &world.createObject("Inside", &box);
    // Local to the box at (3, 0, 3), so the player is expected at (3, 1, 3) in the world.
    inside->transform().setLocalPosition({0, 1.0f, 0});
    helpPoint = &world.createObject("Help Point");
    place = &box.addComponent<HidePlace>();
    place->vertical = vertical;
    place->hidePlace = inside;
    place->HelpPointObj = helpPoint;
    step(2);
  }
  // Adding 0.5 before the cast rounds to the nearest whole step, so a quotient a hair under a
  // whole number does not lose one.
  void runFor(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }
  void pressExit() { exit->getComponent<ui::Button>()->press(); }
  // Counts sources sounding this clip at the moment, not how often it was started, so a clip that
  // has ended no longer counts. Empty slots and sources without a clip are skipped.
  int playing(const std::string& clip) const {
    int n = 0;
    for (const auto& s : sound->activeSFXSources)
      if (s && s->playing() && s->clip && s->clip->name() == clip) ++n;
    return n;
  }
};

}  // namespace

TEST(HidePlaceTest, ALowPlaceShrinksThePlayerFreezesItAndTheExitReturnsItToTheExactSpot) {
  Hideout h(false);
  // 24000 mono samples at 24000 per second last one second. The clip is therefore still sounding
  // at the second Interact, about 0.6 s in, where a repeat would raise the count to 2.
  h.place->hideClip = std::make_shared<AudioClip>("going in", 1, 24000, std::vector<float>(24000, 0.1f));
  const Vec3 start = h.player->transform().position();
  h.place->Interact();
  EXPECT_EQ(h.playing("going in"), 1);
  h.runFor(0.45f);
  EXPECT_FALSE(h.place->isPlayerHide) << "moved only behind black";
  h.runFor(0.15f);
  EXPECT_TRUE(h.place->isPlayerHide);
  h.step();  // the zero-length scale tween applies at the next step
  EXPECT_FLOAT_EQ(h.player->transform().localScale().y, HidePlace::kLowScale);
  EXPECT_LT(glm::distance(h.player->transform().position(), h.inside->transform().position()), 1e-4f);
  EXPECT_NEAR(h.player->transform().localEulerAngles().y, 270.0f, 0.01f);
  EXPECT_FALSE(h.mover->enabled());
  EXPECT_FALSE(h.bob->enabled());
  EXPECT_FALSE(h.runButton->activeSelf());
  EXPECT_TRUE(h.exit->activeSelf());

  // Capturing starts after the first Interact, so the message found below can only come from the
  // second one.
  LogCapture log;
  h.place->Interact();  // again, while inside
  EXPECT_EQ(h.playing("going in"), 1) << "no second sound from inside";
  // The first move was over within 0.6 s, so a full second would reveal a second one.
  h.runFor(1.0f);
  EXPECT_TRUE(log.contains("Interacted with Wardrobe"));
  EXPECT_LT(glm::distance(h.player->transform().position(), h.inside->transform().position()), 1e-4f);

  h.pressExit();
  // Stops at the first step on which the player is out, because a fixed wait could run past the
  // short growth and miss the scale below 1. The limit of 60 steps keeps a failure from looping
  // forever.
  for (int i = 0; i < 60 && h.place->isPlayerHide; ++i) h.step();
  ASSERT_FALSE(h.place->isPlayerHide);
  // Compared exactly, without a tolerance: the player must get back the very position it had
  // before hiding.
  EXPECT_EQ(h.player->transform().position(), start);
  EXPECT_LT(h.player->transform().localScale().y, 1.0f) << "grows back over a tenth of a second";
  h.runFor(0.12f);
  EXPECT_FLOAT_EQ(h.player->transform().localScale().y, 1.0f);
  EXPECT_TRUE(h.mover->enabled());
  EXPECT_TRUE(h.bob->enabled());
  EXPECT_FALSE(h.place->isPlayerHide);
  EXPECT_TRUE(h.runButton->activeSelf());
  EXPECT_FALSE(h.exit->activeSelf());
  EXPECT_EQ(h.place->playerLastPosition, Vec3(0, 0, 0));
}

TEST(HidePlaceTest, AnUprightPlaceLeavesTheScaleAlone) {
  Hideout h(true);
  h.place->Interact();
  // Longer than the 0.6 s after which the low place has the player inside.
  h.runFor(0.8f);
  ASSERT_TRUE(h.place->isPlayerHide);
  EXPECT_FLOAT_EQ(h.player->transform().localScale().y, 1.0f);
}

TEST(HidePlaceTest, DuringTheHideTaskTheExitIsWithheldAndTheHelpPointPutAway) {
  Hideout h(true);
  h.tasks->CompleteTask("Walk");
  ASSERT_EQ(h.tasks->currentKey(), "Hide");
  h.place->Interact();
  h.runFor(0.8f);
  ASSERT_TRUE(h.place->isPlayerHide);
  EXPECT_FALSE(h.exit->activeSelf());
  EXPECT_FALSE(h.helpPoint->activeSelf());
  // The enemy's patrol completes the task and offers the exit; it works.
  UIController::Instance().TaggleExitButton(true);
  h.pressExit();
  h.runFor(0.8f);
  EXPECT_FALSE(h.place->isPlayerHide);
}

namespace {

const std::string kShots = std::string(HUSH_TEST_DIR) + "/fixtures/shots";

// A gun held before the player's camera, aimed down +Z, and a wall and an
// enemy figure to shoot at.
struct Range : PlayerRig {
  Gun* gun = nullptr;
  // Null until addEnemyAt or addWallAt is called; a test that reads them must call those first.
  Agent* enemy = nullptr;
  SceneObject* wall = nullptr;

  explicit Range(int ammo = 1) {
    land();
    SceneObject& g = world.createObject("Gun", camera);
    // As a child of the camera the gun turns with the player's view. The fire point, 0.3 further
    // on, lies at (0.2, -0.2, 0.7) from the camera.
    g.transform().setLocalPosition({0.2f, -0.2f, 0.4f});
    SceneObject& point = world.createObject("Fire Point", &g);
    point.transform().setLocalPosition({0, 0, 0.3f});
    SceneObject& pose = world.createObject("Reload Pose", camera);
    pose.transform().setLocalPosition({0.2f, -0.4f, 0.3f});
    gun = &g.addComponent<Gun>();
    gun->currentAmmo = ammo;
    gun->firePoint = &point;
    gun->GunReloadPosition = &pose;
    gun->bulletTemplate = ObjectTemplate(kShots, "bullet.json");
    step();
  }
  // The point given is the figure's feet: a capsule 1.8 high centred at 0.9 reaches from p.y to
  // p.y + 1.8. The kinematic body without gravity stays where it is put.
  SceneObject& addEnemyAt(const Vec3& p) {
    SceneObject& e = world.createObject("Enemy");
    e.setTag("Enemy");
    e.transform().setPosition(p);
    auto& capsule = e.addComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    auto& body = e.addComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    // Alive (Active) but standing still: its per-frame step is off.
    enemy = &e.addComponent<Agent>();
    enemy->setEnabled(false);
    return e;
  }
  void addWallAt(const Vec3& p) {
    wall = &world.createObject("Wall");
    wall->transform().setPosition(p);
    wall->addComponent<BoxCollider>().size = {4, 4, 0.2f};
  }
  void runFor(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }
  int bullets() const { return static_cast<int>(world.findComponents<Bullet>().size()); }
};

}  // namespace

TEST(GunTest, OneShotThenAReloadOfThreeTenthsPlusOnePlusTheReloadTime) {
  Range r;
  // The reload should end 0.3 + 1 + 1 = 2.3 s after the shot. The waits add up to 0.25 and 0.35 s
  // around its visible start, then 2.25 and 2.35 s around its end.
  r.gun->reloadTime = 1.0f;
  r.gun->TryFire();
  EXPECT_EQ(r.gun->currentAmmo, 0);
  r.step();
  EXPECT_EQ(r.bullets(), 1);
  r.runFor(0.25f);
  EXPECT_FALSE(r.gun->isReloading);
  r.runFor(0.1f);
  EXPECT_TRUE(r.gun->isReloading);
  r.gun->TryFire();  // refused while reloading
  r.step();
  EXPECT_EQ(r.bullets(), 1);
  r.runFor(1.9f);  // 2.25 s after the shot
  EXPECT_TRUE(r.gun->isReloading);
  r.runFor(0.1f);
  EXPECT_FALSE(r.gun->isReloading);
  EXPECT_EQ(r.gun->currentAmmo, 1);
}

TEST(GunTest, ShotsKeepTheFireRateAndADesignersAmmoGivesThatManyShotsFirst) {
  Range r(3);
  r.gun->fireRate = 0.5f;
  // Ten presses one step apart fall within the half second between shots, so only the first fires
  // and ammo goes from 3 to 2. The two spaced presses below use up the rest.
  for (int i = 0; i < 10; ++i) {
    r.gun->TryFire();
    r.step();
  }
  EXPECT_EQ(r.gun->currentAmmo, 2) << "the rest came too soon";
  r.runFor(0.5f);
  r.gun->TryFire();
  r.runFor(0.5f);
  r.gun->TryFire();
  EXPECT_EQ(r.gun->currentAmmo, 0);
  r.runFor(3.0f);
  EXPECT_EQ(r.gun->currentAmmo, 1) << "every reload gives one shot";
}

TEST(GunTest, PressesInTheReloadsFirstTenthsStartMoreReloadsThatAllEndWithOneShot) {
  Range r;
  r.gun->TryFire();
  r.runFor(0.1f);
  // isReloading is still false 0.1 s after the shot, so it does not turn these presses away. A
  // reload has to set the ammo to 1 rather than add to it, or overlapping reloads could leave
  // more.
  r.gun->TryFire();
  r.gun->TryFire();
  r.runFor(3.0f);
  EXPECT_FALSE(r.gun->isReloading);
  EXPECT_EQ(r.gun->currentAmmo, 1);
}

TEST(GunTest, AGunSwitchedOffMidReloadFiresWhenItIsTakenAgain) {
  Range r;
  r.gun->TryFire();
  r.runFor(0.5f);
  ASSERT_TRUE(r.gun->isReloading);
  r.gun->object().setActive(false);  // a restart puts the gun away
  r.runFor(3.0f);
  r.gun->object().setActive(true);
  r.step();
  EXPECT_FALSE(r.gun->isReloading);
  r.gun->TryFire();
  r.step();
  // Two counts the first shot's bullet as well, which is still in the world.
  EXPECT_EQ(r.bullets(), 2);
}

TEST(GunTest, ABulletWhoseFirstContactIsTheEnemyKillsIt) {
  Range r;
  // Puts the capsule from 1.6 below the camera to 0.2 above it, and 0.2 to the side. The fire
  // point, 0.2 below and 0.2 to the side, thus aims at its middle line.
  r.addEnemyAt(r.camera->transform().position() + Vec3(0.2f, -1.6f, 3.0f));
  r.step();
  // The identity rotation, w first, so the shot goes straight along +Z.
  r.player->transform().setRotation(Quat(1, 0, 0, 0));
  ASSERT_TRUE(r.enemy->Active);
  r.gun->TryFire();
  r.runFor(1.0f);
  EXPECT_FALSE(r.enemy->Active) << "died";
  EXPECT_EQ(r.bullets(), 0) << "the bullet vanishes on the kill";
}

TEST(GunTest, ABulletThatHitAWallFirstDoesNotKill) {
  Range r;
  SceneObject& e = r.addEnemyAt(r.camera->transform().position() + Vec3(0.2f, -1.6f, 3.0f));
  r.step();
  r.gun->TryFire();
  r.step();
  // The wall appears between the shot and the enemy, then is taken away, so
  // the inert bullet flies on into the enemy.
  Bullet* b = r.world.findComponent<Bullet>();
  ASSERT_NE(b, nullptr);
  // The wall is 0.2 thick, so its near face stands 0.5 ahead of the bullet.
  r.addWallAt(b->transform().position() + Vec3(0, 0, 0.6f));
  r.runFor(0.3f);
  EXPECT_FALSE(b->Active) << "inert after the wall";
  r.world.destroy(*r.wall);
  // The wall has broken the flight, so the bullet is sent on by hand. At 6 m/s one second is ample
  // to reach an enemy placed 3 m from the camera.
  b->rb->setVelocity(Vec3(0, 0, 6));
  r.runFor(1.0f);
  EXPECT_TRUE(r.enemy->Active) << "an inert bullet does not kill";
  (void)e;
  // With the second above, 4 s have passed since the wall was hit, more than the 3 s a touched
  // bullet stays.
  r.runFor(3.0f);
  EXPECT_EQ(r.bullets(), 0) << "removed 3 s after its first contact";
}

TEST(GunTest, ABulletThatNeverTouchesAnythingIsRemovedInTheEnd) {
  Range r;
  r.player->transform().setRotation(math::euler(-60, 0, 0));  // into the open sky
  r.gun->TryFire();
  r.step();
  ASSERT_EQ(r.bullets(), 1);
  Bullet* b = r.world.findComponent<Bullet>();
  // Without gravity it cannot fall back and touch the ground, which would start the removal after
  // contact instead.
  b->rb->useGravity = false;
  r.runFor(b->maxLifetime + 0.1f);
  EXPECT_EQ(r.bullets(), 0);
}

TEST(GunObjTest, WithoutTheFinalPotionOnlyTheHintPlaysAndWithItTheGunIsTaken) {
  Range r;
  r.gun->object().setActive(false);
  SceneObject& fire = r.world.createObject("Fire Button");
  fire.setActive(false);
  SceneObject& hand = r.world.createObject("Hand");
  r.world.createObject("Game").addComponent<GameManager>().hand = &hand;
  SceneObject& pick = r.world.createObject("Gun Pick-up");
  auto& gunObj = pick.addComponent<GunObj>();
  gunObj.PlayerGun = &r.gun->object();
  gunObj.FireBtn = &fire;
  // Must come after the fields are set and before the gun is taken: the load at the end brings
  // back this state, with the pick-up on and the gun and fire button off.
  gunObj.SaveInitialState();
  r.step();

  gunObj.Interact();
  EXPECT_TRUE(pick.activeSelf());
  EXPECT_FALSE(r.gun->object().activeSelf());

  SceneObject& potion = r.world.createObject("Potion");
  auto& item = potion.addComponent<InventoryItem>();
  item.Data = std::make_shared<ItemData>();
  // The pick-up asks for this key; the object's name plays no part in the lookup.
  item.Data->Key = "finalpotion";
  InventorySystem::Instance().AddItem(&item, nullptr);
  gunObj.Interact();
  EXPECT_FALSE(pick.activeSelf());
  EXPECT_TRUE(r.gun->object().activeSelf());
  EXPECT_TRUE(fire.activeSelf());
  EXPECT_FALSE(hand.activeSelf());

  gunObj.LoadInitialSavedState();
  EXPECT_TRUE(pick.activeSelf());
  EXPECT_FALSE(r.gun->object().activeSelf());
  EXPECT_FALSE(fire.activeSelf());
}
