#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "game/player/Hand.h"

using namespace hush;

TEST(HandTest, SwaysSidewaysTowardsItsTargetByTheFrameTime) {
  World world;
  SceneObject& o = world.createObject("Hand");
  o.transform().setLocalPosition({0.3f, -0.2f, 0.5f});
  Hand& hand = o.addComponent<Hand>();
  world.step(0.0f);  // first frame: rest position taken, no time passes
  EXPECT_EQ(o.transform().localPosition(), Vec3(0.3f, -0.2f, 0.5f));

  o.transform().setLocalPosition({1.0f, 1.0f, 1.0f});
  world.setMaxDeltaTime(5.0f);
  world.step(2.0f);  // a frame of a second or more jumps straight to the target
  const float x = 0.3f + 0.05f * std::sin(0.05f * hand.bobbingTimer);
  EXPECT_NEAR(o.transform().localPosition().x, x, 1e-6f);
  EXPECT_NEAR(o.transform().localPosition().y, -0.2f, 1e-6f);
  EXPECT_NEAR(o.transform().localPosition().z, 0.5f, 1e-6f);
}
