#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "game/player/Hand.h"
#include "support/ExpectNear.h"

using namespace hush;

namespace {

// Where the hand sways to after `seconds` of play, from its rest position.
Vec3 swayTarget(const Vec3& rest, float seconds) { return rest + Vec3(0.05f * std::sin(0.05f * seconds), 0, 0); }

}  // namespace

TEST(HandTest, EasesTowardsItsSwayTargetByTheFrameTimeAndJumpsOnALongFrame) {
  World world;
  world.setMaxDeltaTime(5.0f);
  SceneObject& o = world.createObject("Hand");
  const Vec3 rest{0.3f, -0.2f, 0.5f};
  o.transform().setLocalPosition(rest);
  o.addComponent<Hand>();
  world.step(0.0f);  // first frame: rest position taken, no time passes
  EXPECT_EQ(o.transform().localPosition(), rest);

  // A quarter-second frame goes a quarter of the way, on every axis.
  const Vec3 pushed{1.0f, 1.0f, 1.0f};
  o.transform().setLocalPosition(pushed);
  world.step(0.25f);
  const Vec3 eased = pushed + (swayTarget(rest, 0.25f) - pushed) * 0.25f;
  hush::testing::expectNear(o.transform().localPosition(), eased, 1e-5f);
  world.step(0.0f);  // no time, no movement
  hush::testing::expectNear(o.transform().localPosition(), eased, 1e-6f);

  // A frame of a second or more jumps straight to the target.
  world.step(2.0f);
  hush::testing::expectNear(o.transform().localPosition(), swayTarget(rest, 2.25f), 1e-6f);
}
