/*
 * Plays the movement controller through walking, falling, sprinting, teleporting, dying and
 * flickering, and measures the result on the shared player rig. Time passes in fixed frames of a
 * sixtieth of a second, so waits are given as frame counts or, through at(), as game time. The
 * sprint, fade and flicker run on over many frames, and most checks are placed just before or just
 * after one of their changes. Tests that measure position or walking call land() first so that the
 * drop onto the floor is over.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/player/PlayerRig.h"

using namespace hush;
using namespace hush::testing;

namespace {

class PlayerMovementTest : public ::testing::Test, public PlayerRig {
 protected:
  // Horizontal metres walked in one second with the given keys held.
  float walkOneSecond(std::initializer_list<Key> keys) {
    for (Key k : keys) press(k);
    // Queued keys are read in the next step, so one frame passes before the start is taken and the
    // 60 measured frames all have the keys held.
    step();
    const Vec3 start = player->transform().position();
    step(60);
    for (Key k : keys) release(k);
    // Applies the release now, or the next case would begin with these keys still held.
    step();
    return glm::length(flat(player->transform().position() - start));
  }
  void setPitch(float degrees) {
    // Field and rotation are set together so that the camera already points where the controller
    // believes it does.
    look->pitch = degrees;
    camera->transform().setLocalRotation(math::euler(degrees, 0, 0));
    step(15);  // the look tweens of the old pitch run out
  }
  double at(double seconds) {  // runs until the given game time
    while (world.time().time + 1e-9 < seconds) step();
    return world.time().time;
  }
};

TEST_F(PlayerMovementTest, WalksFiveMetresASecondScaledByPitchAndDiagonal) {
  land();
  struct Case {
    const char* name;
    float pitch;
    std::initializer_list<Key> keys;
    float metres;
  };
  // Forward speed scales with the cosine of the pitch: cos 60 is 0.5, so 5 m becomes 2.5 m looking
  // up or down. The diagonal is not normalised: 5 m ahead and 5 m sideways make 7.07 m.
  const Case cases[] = {
      {"level", 0, {Key::W}, 5.0f},
      {"looking 60 up", -60, {Key::W}, 2.5f},
      {"looking 60 down", 60, {Key::W}, 2.5f},
      {"diagonal", 0, {Key::W, Key::D}, 5.0f * std::sqrt(2.0f)},
      {"sideways", 0, {Key::A}, 5.0f},
  };
  for (const Case& c : cases) {
    setPitch(c.pitch);
    EXPECT_NEAR(walkOneSecond(c.keys), c.metres, c.metres * 0.02f) << c.name;
  }
}

TEST_F(PlayerMovementTest, FallsUnderDoubledGravityAndLandsGrounded) {
  player->transform().setPosition({0, 6.0f, 0});
  // The fall must start from rest for the formula below to hold; speed gained in the rig's first
  // frame would shift the height.
  mover->verticalVelocity = 0.0f;
  step(2);
  EXPECT_FALSE(mover->isGrounded);
  // From rest, each frame adds 2 x 9.81 x dt to the speed before the move:
  // after n frames the fall is 19.62 dt^2 n(n + 1) / 2.
  step(30);
  // The 2 and 30 frames stepped so far. The fall is 19.62 / 3600 x 32 x 33 / 2 = 2.88 m, leaving
  // the player at about 3.12.
  const float n = 32.0f;
  EXPECT_NEAR(player->transform().position().y, 6.0f - 19.62f * kFrame * kFrame * n * (n + 1) / 2, 1e-3f);
  step(30);
  EXPECT_TRUE(mover->isGrounded);
  EXPECT_NEAR(player->transform().position().y, 1.0f, 0.1f);
  // Standing does not build up speed: after some twenty frames on the floor it is still -2 plus a
  // single frame of gravity, about -2.33.
  EXPECT_FLOAT_EQ(mover->verticalVelocity, -2.0f - 2 * 9.81f * kFrame);
}

TEST_F(PlayerMovementTest, SprintGoesThroughWindedAndCooldownWithCountdownTexts) {
  LogCapture log;
  // With 2.5 s of cooldown starting at about t0 + 3.5, the remaining time passes 1.5, 0.5 and
  // below zero at 4.5, 5.5 and 6.5. The checks come 0.1 s after each change.
  mover->runWait = 2.5f;
  press(Key::LeftShift);
  step();
  const double t0 = world.time().time;
  EXPECT_TRUE(log.contains(LogLevel::Info, "Called running!"));
  EXPECT_FALSE(mover->canRun);
  EXPECT_FLOAT_EQ(mover->currentMovementSpeed, 2.0f);
  EXPECT_FLOAT_EQ(bob->bobFrequency, 15.0f);

  at(t0 + 1.0);
  press(Key::LeftShift);  // ignored during the sprint, silently
  release(Key::LeftShift);
  step();
  EXPECT_EQ(log.count("Called running!"), 1);

  at(t0 + 3.2);
  // Winded: the sprint is over but the breath still plays, so the player is slower than the normal
  // 1 and no countdown shows yet.
  EXPECT_NEAR(mover->currentMovementSpeed, 2.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(bob->bobFrequency, 10.0f);
  EXPECT_FALSE(label().activeSelf());

  at(t0 + 3.6);  // half of the 1 s breath later
  EXPECT_FLOAT_EQ(mover->currentMovementSpeed, 1.0f);
  EXPECT_TRUE(label().activeSelf());
  EXPECT_FALSE(icon().activeSelf());
  EXPECT_EQ(countdown->text, "0:02");
  at(t0 + 4.6);
  EXPECT_EQ(countdown->text, "0:01");
  at(t0 + 5.6);
  EXPECT_EQ(countdown->text, "0:00");
  EXPECT_FALSE(mover->canRun);
  at(t0 + 6.6);
  EXPECT_FALSE(label().activeSelf());
  EXPECT_TRUE(icon().activeSelf());
  EXPECT_TRUE(mover->canRun);
}

TEST_F(PlayerMovementTest, CountdownShowsMinutesWithinTheHourAndTwoDigitSeconds) {
  // Fractions of a second are cut, not rounded: 2.5 gives 0:02 and 0.5 gives 0:00, so the
  // countdown reads zero for its last second.
  const std::pair<float, const char*> cases[] = {
      {120, "2:00"}, {59, "0:59"}, {2.5f, "0:02"}, {0.5f, "0:00"}, {61, "1:01"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(PlayerMovementController::FormatCountdown(t), text) << t;
}

TEST_F(PlayerMovementTest, ResetRunDuringCooldownAllowsANewSprintAtOnce) {
  mover->runTime = 0.2f;
  mover->StartRunning();
  // One second covers the 0.2 s sprint and the half breath of 0.5 s, so the reset below arrives in
  // the cooldown with the countdown showing.
  step(60);
  ASSERT_TRUE(label().activeSelf());
  mover->ResetRun();
  EXPECT_TRUE(mover->canRun);
  EXPECT_FALSE(label().activeSelf());
  EXPECT_TRUE(icon().activeSelf());
  EXPECT_FLOAT_EQ(mover->currentMovementSpeed, 1.0f);
  // The icon eases back over several frames, so its scale is read after ten.
  step(10);
  EXPECT_NEAR(icon().transform().localScale().x, 1.0f, 1e-5f);
  LogCapture log;
  mover->runTime = 3.0f;
  mover->StartRunning();
  EXPECT_TRUE(log.contains("Called running!"));

  // In a sprint, with the button hidden by a hiding place: shown again, the
  // raised icon eased back to its size.
  step(20);
  ASSERT_NEAR(icon().transform().localScale().x, 1.2f, 1e-4f);
  mover->ToggleRunBtn(false);
  ASSERT_FALSE(runButton->activeSelf());
  mover->ResetRun();
  EXPECT_TRUE(runButton->activeSelf());
  step(10);
  EXPECT_NEAR(icon().transform().localScale().x, 1.0f, 1e-5f);
}

TEST_F(PlayerMovementTest, TeleportMovesBehindBlackKeepsFacingAndCallsBackOnce) {
  land();
  player->transform().setRotation(math::euler(0, 37, 0));
  int calls = 0;
  mover->ChangePlayerPosition(Vec3(5, 1, -4), [&] { ++calls; });
  // 20 frames are 0.33 s, with the screen still darkening; at 50 frames, 0.83 s, the move and
  // callback have happened; at 80 the black is gone again.
  step(20);
  EXPECT_EQ(calls, 0);  // still darkening
  step(30);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(glm::length(player->transform().position() - Vec3(5, 1, -4)), 0.0f, 0.05f);
  EXPECT_NEAR(player->transform().eulerAngles().y, 37.0f, 1e-3f);
  step(30);
  EXPECT_FLOAT_EQ(cover->alpha, 0.0f);
  EXPECT_EQ(calls, 1);

  // With no completion it still moves and clears.
  mover->ChangePlayerPosition(Vec3(-3, 1, 2), nullptr);
  step(90);
  EXPECT_NEAR(glm::length(player->transform().position() - Vec3(-3, 1, 2)), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(cover->alpha, 0.0f);
}

TEST_F(PlayerMovementTest, TeleportDuringAFadeIsDroppedWithItsCompletion) {
  land();
  const Vec3 before = player->transform().position();
  // Occupies the black screen for a second. The 120 frames below outlast it, so a teleport that
  // was merely postponed would show up as well.
  BlackScreen::Instance().FadeIn(nullptr, 1.0f);
  bool called = false;
  mover->ChangePlayerPosition(Vec3(8, 1, 8), [&] { called = true; });
  step(120);
  EXPECT_FALSE(called);
  EXPECT_NEAR(glm::length(player->transform().position() - before), 0.0f, 0.05f);
}

TEST_F(PlayerMovementTest, DeathCameraFallsAndResetPutsItBack) {
  land();
  // Death hands the camera to physics: looking is switched off and its body stops being kinematic,
  // so gravity can pull it away from the head.
  mover->DieAnimation();
  EXPECT_FALSE(look->enabled());
  EXPECT_FALSE(cameraBody->isKinematic);
  step(30);
  EXPECT_GT(glm::length(camera->transform().localPosition()), 0.01f);

  mover->ResetCameraPosition();
  // The second reset starts with the head bob off, which shows that the reset turns it on itself
  // and that calling it twice does no harm.
  bob->setEnabled(false);
  mover->ResetCameraPosition();
  EXPECT_TRUE(cameraBody->isKinematic);
  EXPECT_EQ(camera->transform().localPosition(), Vec3(0));
  const Vec3 fwd = camera->transform().forward();
  // The view is put back tilted 10 degrees down, so forward has y = -sin 10, about -0.174, with no
  // sideways part.
  EXPECT_NEAR(fwd.y, -std::sin(10 * math::kDegToRad), 1e-4f);
  EXPECT_NEAR(fwd.x, 0.0f, 1e-4f);
  EXPECT_TRUE(look->enabled());
  EXPECT_TRUE(bob->enabled());
  // Ten more frames would reveal a body that still falls or keeps its old speed.
  step(10);
  EXPECT_NEAR(glm::length(camera->transform().localPosition()), 0.0f, 1e-4f);
}

TEST_F(PlayerMovementTest, TwoFlickerTriggersGiveOneFlickerThatEndsLitAtRest) {
  const Vec3 rest = flashlight->transform().localPosition();
  // The light starts off, so ending lit shows that the flicker sets it on at the end and does not
  // restore what it found.
  flashlight->setEnabled(false);
  mover->TriggerFlicker();
  mover->TriggerFlicker();
  // One flicker toggles the light every 0.1 s (two would undo each other).
  int toggles = 0;
  for (int i = 0; i < 60; ++i) {
    const bool was = flashlight->enabled();
    step();
    toggles += flashlight->enabled() != was;
  }
  // 60 frames hold ten steps of six frames each; nine allows for one falling just outside the
  // window.
  EXPECT_GE(toggles, 9);
  EXPECT_TRUE(mover->isFlickering);
  mover->TriggerFlicker();  // while it flickers: ignored, the flicker is not drawn out
  // 126 frames in all are 2.1 s, just past the 2 s flicker. Had the third trigger restarted it at
  // frame 60, it would still be running here.
  step(66);                 // twenty steps of 0.1 s
  EXPECT_FALSE(mover->isFlickering);
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(flashlight->enabled()) << "frame " << i << " after the flicker";
    ASSERT_EQ(flashlight->transform().localPosition(), rest) << "frame " << i << " after the flicker";
    step();
  }
}

TEST_F(PlayerMovementTest, BumpingAQabObjectReleasesItButOthersStayKinematic) {
  land();
  // Builds a kinematic box 2 m ahead of the player's line. Its near face is at z 1.7, well within
  // the 5 m walk, and its width of 0.6 keeps the boxes at x 0 and x 3 from being touched on the
  // same walk.
  auto box = [&](const char* name, const char* tag, float x) -> RigidBody& {
    SceneObject& o = world.createObject(name);
    o.setTag(tag);
    o.transform().setPosition({x, 0.5f, 2.0f});
    o.addComponent<BoxCollider>().size = {0.6f, 1, 0.6f};
    auto& rb = o.addComponent<RigidBody>();
    rb.isKinematic = true;
    return rb;
  };
  RigidBody& qab = box("Vase", "Qab", 0.0f);
  RigidBody& shelf = box("Shelf", "Untagged", 3.0f);
  walkOneSecond({Key::W});
  EXPECT_FALSE(qab.isKinematic);
  player->transform().setPosition({3, 1, 0});
  step(2);
  walkOneSecond({Key::W});
  EXPECT_TRUE(shelf.isKinematic);
}

}  // namespace
