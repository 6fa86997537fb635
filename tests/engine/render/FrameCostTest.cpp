#include "engine/render/FrameCost.h"

#include <gtest/gtest.h>

using namespace hush::render;

namespace {

using ms = std::chrono::milliseconds;

// A frame's cost while the next update overlaps the GPU's work: its draw
// calls plus the longer of the update and the GPU's part, never the wait for
// the frame-rate cap that came between.
TEST(FrameCostTest, DrawPlusTheLongerOfUpdateAndGpuWork) {
  struct Case {
    const char* what;
    int updateMs, drawMs;
    bool seenAtWork;
    int doneAfterSubmitMs;
    float expectedMs;
  } cases[] = {
      {"found done after the cap's wait: the GPU kept within the update", 5, 2, false, 30, 7},
      {"waited for: the GPU's work is the cost", 5, 2, true, 20, 22},
      {"seen at work but done before the update was", 5, 2, true, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameCost cost;
    const auto t0 = FrameCost::Clock::time_point{} + ms(1000);
    cost.updateBegan(t0);
    cost.updateEnded(t0 + ms(c.updateMs));
    cost.drawBegan(t0 + ms(c.updateMs + 4));  // after a wait for the frame before
    const auto submitted = t0 + ms(c.updateMs + 4 + c.drawMs);
    cost.submitted(submitted);
    if (c.seenAtWork) cost.seenUnfinished();
    EXPECT_NEAR(cost.done(submitted + ms(c.doneAfterSubmitMs)) * 1000.0f, c.expectedMs, 1e-3f);
  }
}

// Seeing a frame at work belongs to that frame only.
TEST(FrameCostTest, NextSubmissionForgetsThatTheFrameBeforeWasSeenAtWork) {
  FrameCost cost;
  const auto t0 = FrameCost::Clock::time_point{} + ms(1000);
  cost.updateBegan(t0);
  cost.updateEnded(t0 + ms(1));
  cost.drawBegan(t0 + ms(1));
  cost.submitted(t0 + ms(2));
  cost.seenUnfinished();
  cost.submitted(t0 + ms(3));
  EXPECT_NEAR(cost.done(t0 + ms(40)) * 1000.0f, 3.0f, 1e-3f);  // draw 2, update 1
}

// The frame before is waited for and shown from within this frame's draw
// calls: the wait is not this frame's cost, and the GPU's part is counted
// from when the frame before was seen done (the calls made before the wait
// were ready for it then), not from the frame's submission.
TEST(FrameCostTest, AWaitWithinTheDrawCallsIsNoCost) {
  FrameCost cost;
  const auto t0 = FrameCost::Clock::time_point{} + ms(1000);
  cost.updateBegan(t0);
  cost.updateEnded(t0 + ms(1));
  cost.drawBegan(t0 + ms(1));
  cost.submitted(t0 + ms(3));  // draws 2 ms
  cost.updateBegan(t0 + ms(3));
  cost.updateEnded(t0 + ms(7));
  cost.drawBegan(t0 + ms(7));
  cost.waitBegan(t0 + ms(10));
  FrameCost waited = cost;
  waited.seenUnfinished();
  EXPECT_NEAR(cost.done(t0 + ms(10)) * 1000.0f, 4.0f + 2.0f, 1e-3f);  // found done: update and draws
  EXPECT_NEAR(waited.done(t0 + ms(30)) * 1000.0f, 29.0f, 1e-3f);     // waited for: from its first call
  cost.waitEnded(t0 + ms(30));
  cost.submitted(t0 + ms(32));
  // This frame's draw calls: 3 ms before the wait and 2 after it.
  EXPECT_NEAR(cost.done(t0 + ms(32)) * 1000.0f, 4.0f + 5.0f, 1e-3f);
  cost.seenUnfinished();
  EXPECT_NEAR(cost.done(t0 + ms(45)) * 1000.0f, 15.0f, 1e-3f);
}

}  // namespace
