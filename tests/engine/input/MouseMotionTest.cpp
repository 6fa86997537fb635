/*
 * Queues pointer positions directly on an InputSystem and checks that motion is measured only
 * against an earlier known position.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

using namespace hush;

TEST(MouseMotionTest, TheFirstPointerPositionAndOneAfterLeavingTheWindowAreNoMotion) {
  World world;
  auto& input = world.addSystem<InputSystem>();
  input.queue(InputEvent::mouseMove({640, 360}));
  world.step(1 / 60.f);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 0.0f);
  input.queue(InputEvent::mouseMove({700, 350}));
  world.step(1 / 60.f);
  // From (640, 360) to (700, 350) is 60 right and 10 down, in tenths 6 and -1.
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 6.0f);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -1.0f);
  // Without this, the jump to (10, 10) would read as a large swing to the left.
  input.forgetMousePosition();
  input.queue(InputEvent::mouseMove({10, 10}));
  world.step(1 / 60.f);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0.0f);
}
