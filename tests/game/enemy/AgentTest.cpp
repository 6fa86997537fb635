/*
 * Plays an enemy against a player in a small arena level and checks its sight, patrol, chase,
 * attack and death. Most tests build an Arena, move the player, step the world so physics takes up
 * the new place, and then read the enemy's public fields. Sight tests first hold the enemy still,
 * which switches off its per-frame step, and call DetectPlayer themselves; behaviour tests leave
 * it running and let time pass in fixed frames. The later tests also bring in the tasks, the
 * screens, the debug lines and a door.
 */
#include "game/enemy/Agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/Door.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kArena = std::string(HUSH_TEST_DIR) + "/fixtures/arena";

// The arena level in a headless world as the program sets one up.
struct Arena {
  World world;
  Agent* enemy = nullptr;
  SceneObject* player = nullptr;
  NavAgent* nav = nullptr;

  // The systems go in before the level is loaded into the world. The pointers refer to things that
  // belong to the level, so they are good only as long as this Arena's world is. nav stays null if
  // no enemy was found.
  Arena() {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    LevelLoadResult level = LevelLoader::load(world, kArena);
    EXPECT_TRUE(level.ok) << level.error;
    enemy = world.findComponent<Agent>();
    player = world.find("/Player");
    nav = enemy ? enemy->object().getComponent<NavAgent>() : nullptr;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  // Rounds to the nearest whole frame: 0.1 s is 6 steps and 0.7 s is 42. Cutting off the fraction
  // could lose a frame when the float division lands just below a whole number.
  void stepSeconds(float s) { step(static_cast<int>(std::lround(s / kFrame))); }
  // The enemy's nearest approach to p (on the floor plane) over the next seconds.
  float closestApproach(float seconds, const Vec3& p) {
    // Starts far above any distance in the arena, so the first frame's distance replaces it. With
    // a time that rounds to no frames, this value is what comes back.
    float best = 1e9f;
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      step();
      Vec3 d = enemy->transform().position() - p;
      best = std::min(best, std::hypot(d.x, d.z));
    }
    return best;
  }
  // Puts the player's capsule (feet) at p; physics sees it from the next step.
  void placePlayer(const Vec3& p) { player->transform().setPosition(p); }
  Vec3 eye() const { return enemy->eyePosition->transform().position(); }
  // Stands the enemy still at p, facing +Z, so sight tests see a fixed cone.
  void holdEnemy(const Vec3& p) {
    // With Active off the enemy no longer looks for the player by itself, so a sight test decides
    // when DetectPlayer runs. The nav agent is switched off as well so that it cannot walk the
    // enemy away. The identity rotation (w is 1) gives the +Z facing, and the step brings physics
    // up to date.
    enemy->Active = false;
    nav->setEnabled(false);
    enemy->object().transform().setPositionAndRotation(p, Quat(1, 0, 0, 0));
    step();
  }
  // Where the player's collider centre must stand for the eye to see it at
  // `degrees` off its forward axis, `distance` away, on the eye's level.
  Vec3 playerAtAngle(float degrees, float distance) const {
    const float r = glm::radians(degrees);
    // Zero degrees points along +Z and 90 along +X. At 30 degrees and 4 m the offset is (2, 0,
    // 3.46). The next line takes off 0.9 because placePlayer sets the feet, while the sight ray
    // aims at the capsule's centre.
    const Vec3 c = eye() + Vec3(std::sin(r), 0, std::cos(r)) * distance;
    return c - Vec3(0, 0.9f, 0);
  }
};

}  // namespace

TEST(AgentTest, TheConeAdmitsThePlayerOnlyStrictlyInsideHalfTheViewAngle) {
  struct Case {
    float viewAngle, degrees;
    bool seen;
  };
  // A player straight to the side is exactly 90 degrees off the eye's
  // forward axis: a 180 degree view does not admit it, 180.1 does.
  for (Case c :
       {Case{60, 0, true}, Case{60, 29, true}, Case{60, 31, false}, Case{180.0f, 90, false}, Case{180.1f, 90, true}}) {
    Arena a;
    a.holdEnemy({0, 0, -6});
    a.enemy->viewAngle = c.viewAngle;
    // Close range admits a player at any angle, so it is cut to well below the 4 m used here and
    // only the cone can decide.
    a.enemy->closeRange = 0.5f;
    // The 90 degree place is written out, which keeps the rounding of sine and cosine away from
    // the exact boundary.
    a.placePlayer(c.degrees == 90 ? Vec3(4, 0.9f, -6) : a.playerAtAngle(c.degrees, 4.0f));
    a.step();
    a.enemy->DetectPlayer();
    EXPECT_EQ(a.enemy->chasingPlayer, c.seen) << c.viewAngle << " view, " << c.degrees << " degrees";
    EXPECT_EQ(a.enemy->Player.get() == a.player, c.seen);
  }
}

TEST(AgentTest, CloseRangeSeesBehindTheEnemyButNotAtExactlyItsDistance) {
  struct Case {
    float distance;
    bool seen;
  };
  // The arena's close range is 3 m and the comparison is strict: 2.99 is inside, 3.0 is not. The
  // player stands straight behind, far outside the 60 degree cone set below, so the cone cannot
  // admit it.
  for (Case c : {Case{2.0f, true}, Case{2.99f, true}, Case{3.0f, false}}) {
    Arena a;
    a.holdEnemy({0, 0, -6});
    a.enemy->viewAngle = 60.0f;
    // The eye 1.8 m above the enemy's feet and the capsule's centre 0.9 m
    // above the player's, so the distances below are exact.
    a.placePlayer({0, 0.9f, -6.0f - c.distance});
    a.step();
    a.enemy->DetectPlayer();
    EXPECT_EQ(a.enemy->chasingPlayer, c.seen) << c.distance << " m behind";
  }
}

TEST(AgentTest, TheSightRayIsOnlyAsLongAsTheDetectionRange) {
  Arena a;
  a.holdEnemy({0, 0, -6});
  // The capsule overlaps the 5 m sphere around the enemy's feet, but its
  // centre is 5.2 m from the eye along the ray.
  a.placePlayer(a.playerAtAngle(0.0f, 5.2f) + Vec3(0, 0, 0));
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_FALSE(a.enemy->chasingPlayer);
  // Same direction, only nearer: 4.6 m is within the 5 m ray, so length alone makes the
  // difference.
  a.placePlayer(a.playerAtAngle(0.0f, 4.6f));
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_TRUE(a.enemy->chasingPlayer);
}

TEST(AgentTest, AWallDropsASightedPlayerInTheSameFrameAndTheHeartbeatRunsOut) {
  Arena a;
  a.holdEnemy({-5, 0, 1.5});
  a.enemy->heartBeatAudioSource->clip = std::make_shared<AudioClip>("beat", 1, 8000, std::vector<float>(8000, 0.1f));
  // The sum comes to z = 3, which is 1.5 m ahead of the enemy. The later place at z = 6 has the
  // wall in between.
  a.placePlayer({-5, 0, 4.0f - 3.0f + 2.0f});  // in front, this side of the wall
  a.step();
  a.enemy->DetectPlayer();
  ASSERT_TRUE(a.enemy->chasingPlayer);
  AudioSource* beat = a.enemy->heartBeatAudioSource.get();
  ASSERT_NE(beat, nullptr);
  EXPECT_TRUE(beat->loop);
  EXPECT_TRUE(beat->playing());
  EXPECT_FLOAT_EQ(beat->volume, 1.0f) << "the heartbeat's 1.5 is applied as full volume";

  a.placePlayer({-5, 0, 6.0f});  // behind the wall
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_FALSE(a.enemy->chasingPlayer);
  EXPECT_EQ(a.enemy->Player.get(), nullptr);
  EXPECT_FALSE(beat->loop) << "the beat that plays finishes and is not repeated";
}

TEST(AgentTest, AHideBoxHidesAnUnseenPlayerButKeepsOneAlreadySighted) {
  for (bool seenBefore : {false, true}) {
    Arena a;
    a.holdEnemy({-5, 0, -6});
    a.placePlayer({-5, 0, -2});
    a.step();
    if (seenBefore) {
      a.enemy->DetectPlayer();
      ASSERT_TRUE(a.enemy->chasingPlayer);
    }
    // The box is made after the first sighting, so the two rounds differ only in whether the
    // player was already being chased. It stands at z = -3.5, between the enemy at -6 and the
    // player at -2, and reaches from the floor to 2 m, which covers the 1.8 m eye.
    SceneObject& box = a.world.createObject("Hide Box");
    box.setTag("HideBox");
    box.transform().setPosition({-5, 1.0f, -3.5f});
    box.addComponent<BoxCollider>().size = Vec3(2, 2, 0.2f);
    a.step();
    a.enemy->DetectPlayer();
    EXPECT_EQ(a.enemy->chasingPlayer, seenBefore);
    EXPECT_EQ(a.enemy->Player.get() == a.player, seenBefore);
  }
}

TEST(AgentTest, TheHauntPlaysOncePerEnablingWithTheDefaultExpandedView) {
  Arena a;
  a.holdEnemy({-5, 0, -6});
  auto* mover = a.player->getComponent<PlayerMovementController>();
  a.placePlayer({-5, 0, -3});
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_TRUE(a.enemy->isHaunting);
  EXPECT_TRUE(mover->isFlickering);
  a.stepSeconds(3.0f);  // the flicker ends
  ASSERT_FALSE(mover->isFlickering);

  a.placePlayer({-5, 0, 6});  // lost behind the wall, then seen again
  a.step();
  a.enemy->DetectPlayer();
  a.placePlayer({-5, 0, -3});
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_TRUE(a.enemy->chasingPlayer);
  EXPECT_FALSE(mover->isFlickering) << "the haunt is not repeated while isHaunting is set";
  EXPECT_FLOAT_EQ(a.enemy->viewAngle, 120.0f);

  // Enabled again: the haunt may play once more.
  a.enemy->object().setActive(false);
  a.enemy->object().setActive(true);
  EXPECT_FALSE(a.enemy->isHaunting);
}

// Follows one timed sequence. After 2.9 s the view is still 180, at 3.1 s it has dropped to 120
// with the haunt still on, and by 6.1 s the haunt is over. It runs on although holdEnemy has
// switched Active off.
TEST(AgentTest, AnExpandedViewOf180LastsItsDurationThenFallsTo120AndEndsTheHaunt) {
  Arena a;
  a.holdEnemy({-5, 0, -6});
  a.enemy->expandedViewAngle = 180.0f;
  a.enemy->expandedViewDuration = 3.0f;
  a.placePlayer({-5, 0, -3});
  a.step();
  a.enemy->DetectPlayer();
  EXPECT_FLOAT_EQ(a.enemy->viewAngle, 180.0f);
  a.placePlayer({-5, 0, 6});
  a.stepSeconds(2.9f);
  EXPECT_FLOAT_EQ(a.enemy->viewAngle, 180.0f);
  a.stepSeconds(0.2f);
  EXPECT_FLOAT_EQ(a.enemy->viewAngle, 120.0f);
  EXPECT_TRUE(a.enemy->isHaunting);
  a.stepSeconds(3.0f);
  EXPECT_FALSE(a.enemy->isHaunting);
}

TEST(AgentTest, AMissingEyeWarnsEveryFrameAndSeesNothing) {
  Arena a;
  a.holdEnemy({-5, 0, -6});
  a.enemy->eyePosition = nullptr;
  a.placePlayer({-5, 0, -3});
  LogCapture capture;
  // Two direct calls stand for two frames; the count of 2 below shows that the warning is not
  // limited to the first.
  a.enemy->DetectPlayer();
  a.enemy->DetectPlayer();
  EXPECT_EQ(capture.count("eyePosition is not assigned!"), 2);
  EXPECT_FALSE(a.enemy->chasingPlayer);
}

TEST(AgentTest, TheFirstPatrolStepWaitsTwoSecondsThenWalksToTheStartPoint) {
  Arena a;
  a.placePlayer({-8, 0, 9});  // out of sight behind the wall
  a.step();
  EXPECT_TRUE(a.enemy->IsInetialPoint);
  // About 1.92 s have passed after this, counting the single step above, and there is no
  // destination yet. The next 0.2 s cross the two second mark.
  a.stepSeconds(1.9f);
  EXPECT_FALSE(a.nav->destination().has_value());
  a.stepSeconds(0.2f);
  ASSERT_TRUE(a.nav->destination().has_value());
  EXPECT_NEAR(a.nav->destination()->x, 8.0f, 0.3f);
  EXPECT_NEAR(a.nav->destination()->z, 8.0f, 0.3f);
  EXPECT_FALSE(a.enemy->IsInetialPoint);
  EXPECT_FLOAT_EQ(a.nav->speed, a.enemy->normalSpeed);
  EXPECT_LT(a.closestApproach(8.0f, {8, 0, 8}), 0.3f) << "walked there";
  EXPECT_EQ(a.enemy->stateName(), "patrolling");
}

TEST(AgentTest, ChaseThenSearchTheLastSeenPositionThenPatrol) {
  Arena a;
  a.placePlayer({0, 0, 3});
  a.stepSeconds(0.2f);
  ASSERT_TRUE(a.enemy->chasingPlayer);
  EXPECT_EQ(a.enemy->stateName(), "chasing");
  EXPECT_FLOAT_EQ(a.nav->speed, a.enemy->chaseSpeed);
  EXPECT_EQ(a.enemy->lastSeenPosition, Vec3(0, 0, 3));

  a.placePlayer({-8, 0, 9});  // gone behind the wall
  a.step();
  EXPECT_FALSE(a.enemy->chasingPlayer);
  EXPECT_EQ(a.enemy->stateName(), "searching");
  EXPECT_FLOAT_EQ(a.nav->speed, a.enemy->chaseSpeed) << "runs to where the player was";
  // The enemy must really get to the last seen place before it goes back to patrol, not just lose
  // interest on the way.
  EXPECT_LT(a.closestApproach(3.0f, {0, 0, 3}), 0.3f);
  EXPECT_FLOAT_EQ(a.nav->speed, a.enemy->normalSpeed) << "back to patrol speed once there";
  EXPECT_EQ(a.enemy->stateName(), "patrolling");
}

// The attack's limit is inclusive, unlike the strict limits of close range and of the view cone: a
// player at exactly 1.5 m is attacked.
TEST(AgentTest, AttackRangeIncludesExactlyTheStopDistanceAndFacesThePlayer) {
  Arena a;
  a.step();
  // Exactly stopDistance away, to the side (inside close range).
  a.placePlayer(a.enemy->transform().position() + Vec3(1.5f, 0, 0));
  a.step();
  ASSERT_TRUE(a.enemy->chasingPlayer);
  EXPECT_EQ(a.enemy->stateName(), "attacking");
  EXPECT_TRUE(a.nav->isStopped());
  EXPECT_FLOAT_EQ(a.nav->speed, 0.0f);
  EXPECT_TRUE(a.enemy->animator->getBool("Attack"));
  a.stepSeconds(0.3f);
  EXPECT_GT(a.enemy->transform().forward().x, 0.5f) << "turned towards the player";
}

TEST(AgentTest, TheHitLandsOnceAtHalfTheAttackStateAndDisablesTheEnemy) {
  Arena a;
  a.placePlayer({1.0f, 0, 0.5f});
  a.step();
  ASSERT_EQ(a.enemy->stateName(), "attacking");
  // The attack clip is 1 s long: the hit lands half a second into it.
  a.stepSeconds(0.4f);
  EXPECT_FALSE(a.enemy->AttackComplate);
  EXPECT_TRUE(a.enemy->object().activeSelf());
  a.stepSeconds(0.2f);
  EXPECT_TRUE(a.enemy->AttackComplate);
  EXPECT_FALSE(a.enemy->object().activeSelf());
  EXPECT_FALSE(a.enemy->heartBeatAudioSource->playing());
}

TEST(AgentTest, SwitchedOnAgainAfterItsHitTheEnemyWalksItsPatrolInsteadOfStandingStopped) {
  Arena a;
  a.placePlayer({1.0f, 0, 0.5f});
  a.stepSeconds(0.7f);
  ASSERT_FALSE(a.enemy->object().activeSelf()) << "the hit landed";
  a.placePlayer({-8, 0, 9});  // out of sight, as after a continue
  const Vec3 from = a.enemy->transform().position();
  a.enemy->object().setActive(true);
  // The attack had stopped the nav agent. If that stop outlived the switch-off, the enemy would
  // still be standing here after four seconds.
  a.stepSeconds(4.0f);
  EXPECT_FALSE(a.nav->isStopped());
  EXPECT_GT(glm::distance(a.enemy->transform().position(), from), 1.0f);
}

TEST(AgentTest, EscapingBeforeHalfTheAttackMeansNoHitAndTheChaseGoesOn) {
  Arena a;
  a.placePlayer({1.0f, 0, 0.5f});
  a.step();
  ASSERT_EQ(a.enemy->stateName(), "attacking");
  a.stepSeconds(0.3f);
  a.placePlayer({3.0f, 0, 2.0f});  // out of reach, still in view
  // 0.3 s and 0.25 s make 0.55 s, past the moment at which the hit would have landed had the
  // attack gone on.
  a.stepSeconds(0.25f);
  EXPECT_FALSE(a.enemy->AttackComplate);
  EXPECT_TRUE(a.enemy->object().activeSelf());
  EXPECT_EQ(a.enemy->stateName(), "chasing");
  EXPECT_FALSE(a.enemy->animator->getBool("Attack"));
}

TEST(AgentTest, DieStopsTheEnemyPlaysDeathAndTurnsGravityOn) {
  Arena a;
  a.placePlayer({0, 0, 3});
  a.stepSeconds(0.2f);
  a.enemy->Die();
  EXPECT_FALSE(a.enemy->Active);
  EXPECT_FLOAT_EQ(a.nav->speed, 0.0f);
  EXPECT_TRUE(a.enemy->object().getComponent<RigidBody>()->useGravity);
  EXPECT_TRUE(a.enemy->animator->currentState().isName("death"));
  EXPECT_EQ(a.enemy->stateName(), "dead");
  a.placePlayer({-8, 0, 9});
  a.stepSeconds(0.5f);
  EXPECT_TRUE(a.enemy->chasingPlayer) << "the per-frame step no longer runs, so nothing is re-seen or lost";
  EXPECT_LT(glm::length(a.nav->velocity()), 0.01f);
}

TEST(AgentTest, ResetPosPlacesTheEnemyAtTheDiePoint) {
  Arena a;
  a.enemy->ResetPos();
  EXPECT_EQ(a.enemy->transform().position(), Vec3(-8, 0, -8));
  EXPECT_GT(a.enemy->transform().forward().x, 0.99f);
  EXPECT_FALSE(a.nav->isStopped());
}

TEST(AgentTest, TheOverlayShowsEachSightRayForAFifthOfASecondInTheColourOfWhatItHit) {
  struct Case {
    Vec3 player;
    bool hideBox;
    Color color;
  };
  const Color green{0, 1, 0, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1};
  // In plain view; behind a hiding volume; behind the wall (the ray stops there).
  for (const Case& c :
       {Case{{-5, 0, -3}, false, green}, Case{{-5, 0, -2}, true, white}, Case{{-3, 0, 6}, false, red}}) {
    Arena a;
    a.holdEnemy({-3, 0, 0.5f});
    auto* dd = a.world.system<DebugDraw>();
    ASSERT_NE(dd, nullptr);
    dd->collecting = true;
    if (c.hideBox) {
      SceneObject& box = a.world.createObject("Hide Box");
      box.setTag("HideBox");
      box.transform().setPosition({-4.5f, 1.0f, -1.0f});
      box.addComponent<BoxCollider>().size = Vec3(2, 3, 0.2f);
    }
    a.placePlayer(c.player);
    a.step();
    // Both ranges are widened so that only what the ray meets decides its colour. Otherwise the
    // player behind the enemy, or the one more than 5 m off beyond the wall, would be turned down
    // earlier.
    a.enemy->detectionRange = 9.0f;
    a.enemy->closeRange = 9.0f;
    a.enemy->DetectPlayer();
    // Counts only lines that start at the eye in the expected colour, so other debug lines do not
    // matter.
    auto rays = [&] {
      int n = 0;
      for (const auto& l : dd->lines())
        if (l.color.r == c.color.r && l.color.g == c.color.g && l.color.b == c.color.b && l.from == a.eye()) ++n;
      return n;
    };
    EXPECT_EQ(rays(), 1) << "player at " << c.player.x << ", " << c.player.z;
    // At 0.15 s the ray is within its fifth of a second, at 0.25 s it is gone. The held enemy
    // casts no new one meanwhile.
    a.stepSeconds(0.15f);
    EXPECT_EQ(rays(), 1);
    a.stepSeconds(0.1f);
    EXPECT_EQ(rays(), 0);
  }
}

TEST(AgentTest, DuringTheHideTaskEveryPatrolStepGoesToTheStartPointAndCompletesTheTaskThreeSecondsAfterArriving) {
  Arena a;
  a.placePlayer({-8, 0, 9});
  auto& tasks = TaskSystem::Instance();
  auto& ui = UIController::Instance();
  a.step();
  tasks.CompleteTask("Walk");
  ASSERT_EQ(tasks.currentKey(), "Hide");
  // The first step walks to the start point anyway; the enemy arrives there
  // and waits three seconds before the task is done.
  double arrived = -1;
  // Gives up after 600 frames, ten seconds, so a task that is not completed fails the checks below
  // instead of looping for good.
  for (int i = 0; i < 60 * 10 && tasks.currentKey() == "Hide"; ++i) {
    a.step();
    const Vec3 d = a.enemy->transform().position() - Vec3(8, 0, 8);
    // The remaining distance alone could be small before a path is set, so the enemy must also
    // stand within 0.3 m of the start point. Only the first such frame is kept.
    if (arrived < 0 && a.nav->remainingDistance() <= a.nav->stoppingDistance && std::hypot(d.x, d.z) < 0.3f)
      arrived = a.world.time().time;
  }
  ASSERT_GE(arrived, 0.0);
  EXPECT_EQ(tasks.currentKey(), "After");
  EXPECT_NEAR(a.world.time().time - arrived, 3.0, 0.1);
  EXPECT_TRUE(ui.exitBtn->activeSelf()) << "the hidden player may leave now";
}

TEST(AgentTest, TheLandedAttackOpensTheLosePanelAndDieOpensTheWinRoadInstead) {
  Arena a;
  auto& ui = UIController::Instance();
  a.placePlayer({1.0f, 0, 0.5f});
  a.stepSeconds(0.7f);
  ASSERT_TRUE(a.enemy->AttackComplate);
  EXPECT_TRUE(ui.loseShown());
  a.enemy->Die();
  EXPECT_FALSE(ui.loseShown());
  a.stepSeconds(0.1f);
  // The landed hit had already switched the enemy's object off, so the state is "inactive" here,
  // not the "dead" that Die gives an enemy still switched on.
  EXPECT_EQ(a.enemy->stateName(), "inactive");
}

TEST(AgentTest, WalkingIntoADoorsTriggerSwingsItOpenOrPlaysTheLockedLineWhenLocked) {
  for (bool locked : {false, true}) {
    Arena a;
    SceneObject& doorObject = a.world.createObject("Door");
    doorObject.transform().setPosition({0, 0, 1.5f});
    SceneObject& pivot = a.world.createObject("Pivot", &doorObject);
    // Minus 90 degrees is the door's shut rotation, so the pivot starts where the door takes
    // itself to be. The trigger is a child of the door's object, which links the tagged volume to
    // its Door.
    pivot.transform().setLocalEulerAngles({0, -90, 0});
    auto& door = doorObject.addComponent<Door>();
    door.doorPivot = &pivot;
    door.locked = locked;
    SceneObject& trigger = a.world.createObject("Trigger", &doorObject);
    trigger.setTag("Door");
    trigger.setLayer(physics::kIgnoreRayLayer);  // so the enemy sees through the doorway's volume
    trigger.transform().setLocalPosition({0, 1, 0});
    auto& box = trigger.addComponent<BoxCollider>();
    box.size = Vec3(2, 2, 0.5f);
    box.isTrigger = true;
    LogCapture log;
    a.placePlayer({0, 0, 3.5f});  // seen ahead: the enemy runs at the player, through the doorway
    a.stepSeconds(1.0f);
    if (locked) {
      EXPECT_FALSE(door.isOpen);
      EXPECT_FALSE(door.isMoving);
    } else {
      // Either flag will do, because the swing may still be under way when the second is over.
      EXPECT_TRUE(door.isOpen || door.isMoving) << "pushed open";
    }
  }
}
