/*
 * Drives the enemy through its encounters with the player: waking and killing, passing a hidden
 * player, opening a door on its patrol, and being shot. The enemy starts inactive, so a test
 * either walks the player into the hall to wake it or activates it directly once the scene is set.
 * Waits step the world until a condition holds or a time limit runs out, so the expectation after
 * each wait decides the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/media/CutsceneDirector.h"
#include "engine/nav/NavAgent.h"
#include "game/enemy/Agent.h"
#include "game/enemy/Gun.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerInteraction.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/UIController.h"
#include "game/world/Door.h"
#include "game/world/InventorySystem.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

using testbed::kFrame;

// The testbed with its enemy found.
struct Hunt : testbed::TestbedRig {
  // The enemy's object is inactive when the level loads, so the search has to include inactive
  // objects; the first test checks both facts.
  Agent* enemy = world.findComponent<Agent>(true);

  // Distance on the ground plane; height is left out because the two transforms need not sit at
  // the same level above the floor.
  float toEnemy() const {
    const Vec3 d = enemy->transform().position() - player->transform().position();
    return std::hypot(d.x, d.z);
  }
};

}  // namespace

TEST(TestbedEnemyTest, WalkingIntoTheHallWakesTheEnemyWhichFindsThePlayerAndKillsIt) {
  Hunt h;
  ASSERT_NE(h.enemy, nullptr);
  EXPECT_FALSE(h.enemy->object().activeSelf());
  h.standAt(2.0f, 8.8f);
  h.face({2.0f, 1.6f, 12.0f});
  auto* input = h.world.system<InputSystem>();
  input->queue(InputEvent::keyDown(Key::W));
  // W stays down until its key-up event. At the 5 m/s walk that the level tests measure, 0.8 s
  // covers about 4 m, from z = 8.8 to well inside the hall.
  h.runFor(0.8f);
  input->queue(InputEvent::keyUp(Key::W));
  h.step();
  EXPECT_TRUE(h.enemy->object().activeSelf()) << "the hall's entrance woke it";
  h.face({-4.0f, 1.6f, 11.5f});  // towards the enemy's start point
  h.runUntil([&] { return h.enemy->chasingPlayer; }, 20.0f);
  ASSERT_TRUE(h.enemy->chasingPlayer) << "never saw the player; enemy at " << h.enemy->transform().position().x
                                      << ", " << h.enemy->transform().position().z;
  h.runUntil([&] { return h.enemy->AttackComplate; }, 10.0f);
  EXPECT_TRUE(h.enemy->AttackComplate);
  EXPECT_TRUE(UIController::Instance().loseShown());
  EXPECT_FALSE(h.enemy->object().activeSelf());
}

TEST(TestbedEnemyTest, APlayerHiddenInTheWardrobeBeforeBeingSeenIsPassedBy) {
  Hunt h;
  auto* wardrobe = h.world.find("/Hunt/Wardrobe")->getComponent<HidePlace>();
  h.standAt(-1.5f, 11.6f);
  h.face({-1.5f, 1.2f, 13.0f});
  ASSERT_EQ(h.world.findComponent<PlayerInteraction>()->lastInteractableObject.get(), wardrobe)
      << "the wardrobe is offered";
  h.tap(Key::E);
  h.runFor(1.0f);
  // Hiding has to be complete before the enemy is activated below, otherwise it could see the
  // player on the way in.
  ASSERT_TRUE(wardrobe->isPlayerHide);
  h.enemy->object().setActive(true);
  // The first patrol step walks to the start point, 2.5 m from the wardrobe.
  const double nearest = [&] {
    // Starts larger than any distance in the level, so the first unseen frame always replaces it.
    float best = 1e9f;
    for (int i = 0; i < static_cast<int>(20.0f / kFrame); ++i) {
      h.step();
      EXPECT_FALSE(h.enemy->chasingPlayer) << "seen through the wardrobe";
      // A fatal ASSERT cannot be used in a lambda that returns a value, so the loop leaves by
      // hand, which also keeps one sighting from being reported on every remaining frame.
      if (h.enemy->chasingPlayer) break;
      best = std::min(best, h.toEnemy());
    }
    return best;
  }();
  EXPECT_LT(nearest, 4.0f) << "it came close";
}

TEST(TestbedEnemyTest, TheEnemyPushesTheCorridorDoorOpenOnItsWay) {
  Hunt h;
  auto* door = h.world.find("/Hunt/Corridor Door/Pivot/Leaf")->getComponent<Door>();
  ASSERT_FALSE(door->isOpen);
  h.standAt(-12.0f, -2.0f);  // far away in the showcase room
  h.enemy->object().setActive(true);
  // From the storage room to the hall, the way runs through the corridor.
  h.runUntil([&] { return door->isOpen || door->isMoving; }, 20.0f);
  // A door still swinging counts too, since the wait stops at the first frame of movement.
  EXPECT_TRUE(door->isOpen || door->isMoving);
}

TEST(TestbedEnemyTest, WithTheFinalPotionTheGunIsTakenAndOneShotEndsTheEnemy) {
  Hunt h;
  h.standAt(6.2f, 12.2f);
  h.face({7.0f, 0.5f, 13.2f});
  h.tap(Key::E);
  // The gun in the player's hand is a separate object from the pick-up: taking it switches this
  // one on and the pick-up off.
  auto* gun = h.world.find("/Testbed/Player/Head/Camera/Gun");
  EXPECT_FALSE(gun->activeSelf()) << "not without the final potion";
  h.runFor(0.5f);
  auto* dialogs = h.world.findComponent<DialogSystem>();
  ASSERT_TRUE(dialogs && dialogs->dialogText);
  EXPECT_FALSE(dialogs->dialogText->text.empty()) << "the \"findpotion\" line is typed";
  h.tap(Key::G);  // developer key: the final potion
  ASSERT_TRUE(InventorySystem::Instance().IsItemExist("finalpotion"));
  h.face({7.0f, 0.5f, 13.2f});
  h.tap(Key::E);
  EXPECT_TRUE(gun->activeSelf());
  EXPECT_TRUE(h.world.find("/HUD/Fire Button")->activeSelf());
  EXPECT_FALSE(h.world.find("/Hunt/Gun Pick-up")->activeSelf());

  // The enemy stands in the hall in front of the player.
  h.enemy->object().setActive(true);
  // Same x as the player and 2.2 m away along z (12.2 - 10.0), so the shot has a straight line.
  h.enemy->getComponent<NavAgent>()->warp({6.2f, 0.0f, 10.0f});
  h.enemy->ActiveUse(false);
  h.face({6.2f, 1.2f, 10.0f});
  h.runFor(0.5f);
  h.tap(Key::Space);
  h.runUntil([&] { return !h.enemy->Active && h.enemy->stateName() == "dead"; }, 2.0f);
  EXPECT_EQ(h.enemy->stateName(), "dead");
  // Half a second longer than the 2 s fade, so the cut-scene has begun by the check.
  h.runFor(2.5f);
  auto* finalCut = h.world.find("/Story/Final Cutscene")->getComponent<media::CutsceneDirector>();
  EXPECT_TRUE(finalCut->isPlaying()) << "the win road: black over 2 s, then the final cut-scene";
}
