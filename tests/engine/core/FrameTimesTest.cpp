/*
 * Checks the frame time statistics on known sets of times: percentiles by nearest rank, the
 * longest frame and the empty state.
 */
#include "engine/core/FrameTimes.h"

#include <gtest/gtest.h>

namespace hush {
namespace {

TEST(FrameTimes, SharesOfFramesKeepWithinTheNearestRank) {
  FrameTimes t;
  // A hundred frames: 1 ms to 100 ms, added out of order.
  for (int i = 100; i >= 1; i -= 2) t.add(i / 1000.0);
  for (int i = 1; i <= 99; i += 2) t.add(i / 1000.0);
  struct Case {
    double share, within;
  };
  // The rank is the share of 100 frames rounded up: 0.011 gives 1.1, so the 2nd, 2 ms. Shares of 0
  // and 2.0 are held to the first and last frame.
  for (const Case& c : {Case{0.99, 0.099}, Case{0.5, 0.050}, Case{1.0, 0.100}, Case{0.0, 0.001}, Case{0.995, 0.100},
                        Case{0.011, 0.002}, Case{2.0, 0.100}})
    EXPECT_DOUBLE_EQ(t.within(c.share), c.within) << c.share;
  EXPECT_DOUBLE_EQ(t.longest(), 0.100);
}

TEST(FrameTimes, OneHitchShowsInTheLongestButNotInTheNinetyNinthPercentile) {
  FrameTimes t;
  for (int i = 0; i < 199; ++i) t.add(0.016);
  t.add(0.250);
  // 99% of 200 frames is rank 198, still among the 199 even ones.
  EXPECT_DOUBLE_EQ(t.within(0.99), 0.016);
  EXPECT_DOUBLE_EQ(t.longest(), 0.250);
}

TEST(FrameTimes, NothingRecordedReadsAsZero) {
  const FrameTimes t;
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.within(0.99), 0.0);
  EXPECT_EQ(t.longest(), 0.0);
}

}  // namespace
}  // namespace hush
