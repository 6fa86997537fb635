#include <gtest/gtest.h>

#include <chrono>

#include "RenderFixture.h"

using namespace hush;
using hush::test::RenderFixture;

namespace {

class FramePipelineTest : public RenderFixture {};

// Later frames are shown while the next one updates; the first is shown
// within its own step, so that the time to it means a finished frame.
TEST_F(FramePipelineTest, FirstFrameIsShownWithinItsOwnStep) {
  addCamera({0, 0, 0});
  EXPECT_LT(system->firstFrameSeconds(), 0.0);
  world.step(1 / 60.f);
  EXPECT_GE(system->firstFrameSeconds(), 0.0);
}

// The cap's wait is not cut short by the frame finishing early, nor by no
// frame being in flight.
TEST_F(FramePipelineTest, IdleLastsUntilItsDeadline) {
  addCamera({0, 0, 0});
  addBox("Box", {0, 0, 3}, {1, 1, 1}, {1, 0, 0});
  world.step(1 / 60.f);
  world.step(1 / 60.f);  // leaves a frame in flight
  for (int i = 0; i < 2; ++i) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    system->idleUntil(deadline);
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
  }
}

}  // namespace
