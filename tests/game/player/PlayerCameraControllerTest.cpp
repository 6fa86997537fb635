/*
 * Feeds mouse and touch events to a camera that hangs two levels below the player, and checks how
 * they turn into yaw on the player and pitch on the camera. Two images, a joystick and a button,
 * stand for the screen areas where a finger must not steer. Events are queued first and take
 * effect at the next step; settle() then lets the look tweens finish before angles are read.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiTestWorld.h"
#include "game/player/PlayerCameraController.h"

using namespace hush;
using Type = InputEvent::Type;

namespace {

class CameraLookTest : public ::testing::Test, public ui::testing::UiTestWorld {
 protected:
  // Members are initialised in declaration order, so each parent must stay above its child, and
  // the camera above the controller added to it.
  SceneObject& player = world.createObject("Player");
  SceneObject& holder = world.createObject("Holder", &player);
  SceneObject& camera = world.createObject("Camera", &holder);
  PlayerCameraController& look = camera.addComponent<PlayerCameraController>();

  void SetUp() override {
    image("Joystick", 0, 0, 300, 300);
    image("Button", 1000, 0, 200, 200);
    step();  // the first frame finds the player object
  }
  // Euler angles may come back as 359 for a turn of -1; deltaAngle from 0 gives the signed turn
  // instead.
  float yaw() { return math::deltaAngle(0.0f, player.transform().eulerAngles().y); }
  float cameraPitch() { return math::deltaAngle(0.0f, camera.transform().localEulerAngles().x); }
  void settle() {
    for (int i = 0; i < 20; ++i) step();
  }
  // Splits the way into equal moves, one per frame. The finger must already be down, and `from`
  // should be where it last was, or the first move includes a jump.
  void drag(int finger, Vec2 from, Vec2 to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      touch(Type::TouchMove, finger, from + (to - from) * (static_cast<float>(i) / steps));
      step();
    }
  }
};

TEST_F(CameraLookTest, FindsThePlayerAsTheCamerasGrandparent) { EXPECT_EQ(look.playerTransform.get(), &player); }

TEST_F(CameraLookTest, MouseTurnsThePlayerAndTiltsTheCamera) {
  input.queue(InputEvent::mouseDelta({30, 0}));
  step();
  input.queue(InputEvent::mouseDelta({0, -20}));  // mouse down looks down
  step();
  settle();
  EXPECT_NEAR(yaw(), 3.0f, 1e-3f);
  EXPECT_NEAR(look.pitch, 2.0f, 1e-5f);
  // Mouse look starts a new tween every frame, so the camera closes in on the pitch.
  EXPECT_NEAR(cameraPitch(), 2.0f, 0.01f);
}

TEST_F(CameraLookTest, FingerOnOpenScreenSteersTenPixelsPerDegree) {
  touch(Type::TouchDown, 3, {600, 400});
  step();
  EXPECT_EQ(look.cameraFingerId, 3);
  // 100 pixels each way at 10 pixels per degree give 10 degrees of yaw and, since y grows upwards,
  // 10 degrees of downward pitch.
  drag(3, {600, 400}, {700, 300}, 5);  // right 100, down 100
  settle();
  EXPECT_NEAR(yaw(), 10.0f, 1e-3f);
  EXPECT_NEAR(look.pitch, 10.0f, 1e-4f);
  touch(Type::TouchUp, 3, {700, 300});
  step();
  EXPECT_EQ(look.cameraFingerId, -1);
}

TEST_F(CameraLookTest, TouchThatBeginsOnTheJoystickNeverSteers) {
  touch(Type::TouchDown, 0, {150, 150});
  step();
  // The drag ends far outside the joystick, so this fails if the finger's present place were used
  // instead of where it began.
  drag(0, {150, 150}, {800, 500}, 10);
  settle();
  EXPECT_EQ(look.cameraFingerId, -1);
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
}

TEST_F(CameraLookTest, SecondFingerNeitherSteersNorTakesOver) {
  touch(Type::TouchDown, 1, {600, 400});
  step();
  touch(Type::TouchDown, 2, {800, 400});
  step();
  drag(2, {800, 400}, {900, 400}, 4);
  settle();
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
  touch(Type::TouchUp, 1, {600, 400});
  step();
  // Finger 2 is still down after finger 1 lifts, and must not inherit the view: a new touch-down
  // is needed to steer.
  drag(2, {900, 400}, {1000, 500}, 4);
  settle();
  EXPECT_EQ(look.cameraFingerId, -1);
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
}

TEST_F(CameraLookTest, SlidingOntoAButtonReleasesTheViewAtOnce) {
  touch(Type::TouchDown, 4, {900, 400});
  step();
  touch(Type::TouchMove, 4, {1100, 100});  // onto the button
  step();
  EXPECT_EQ(look.cameraFingerId, -1);
  drag(4, {1100, 100}, {600, 400}, 4);  // back onto open screen: not taken again
  settle();
  EXPECT_EQ(look.cameraFingerId, -1);
}

TEST_F(CameraLookTest, PitchStopsAtNinetyDegreesEitherWay) {
  touch(Type::TouchDown, 0, {600, 700});
  step();
  // 3700 pixels down would be 370 degrees, and the 12000 back up far more than the way to -90, so
  // both limits are overrun. The pitch field is read at once; it does not wait for the tween.
  drag(0, {600, 700}, {600, -3000}, 10);
  EXPECT_FLOAT_EQ(look.pitch, 90.0f);
  drag(0, {600, -3000}, {600, 9000}, 10);
  EXPECT_FLOAT_EQ(look.pitch, -90.0f);
}

TEST_F(CameraLookTest, OnAPhoneWithNoTouchTheMouseIsIgnored) {
  input.setTouchEmulation(true);
  input.queue(InputEvent::mouseDelta({50, 50}));
  step();
  settle();
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(look.pitch, 0.0f);
}

}  // namespace
