/*
 * Drives a BlackScreen in a small world by stepping the clock and reading the alpha of the group
 * it fades, where 1 is black and 0 is clear. Each test asks for a fade, steps until a condition
 * holds, then compares the game time with the expected duration. The tests share the fixture's
 * group, and the world starts at time zero, so unadjusted end times can be read as durations.
 */
#include <gtest/gtest.h>

#include "engine/tween/TweenSystem.h"
#include "game/ui/BlackScreen.h"

using namespace hush;

namespace {

class BlackScreenTest : public ::testing::Test {
 protected:
  World world;
  TweenSystem& tweens = world.addSystem<TweenSystem>(world);
  SceneObject& cover = world.createObject("Black");
  ui::UiGroup& group = cover.addComponent<ui::UiGroup>();
  BlackScreen& screen = world.createObject("Fades").addComponent<BlackScreen>();

  void SetUp() override {
    group.alpha = 0.0f;
    screen.canvasGroup = &group;
  }
  // Steps until the predicate holds; returns the game time then.
  double runUntil(const std::function<bool()>& done, float dt = 0.05f, int maxFrames = 1000) {
    // The condition is tested before each step, so one that already holds costs no frame. The cap
    // (1000 frames of 0.05 s, or 50 s) ends the loop if a fade never finishes, and the assertions
    // after it then fail.
    for (int i = 0; i < maxFrames && !done(); ++i) world.step(dt);
    return world.time().time;
  }
};

TEST_F(BlackScreenTest, FadeInDarkensOverItsDurationThenRunsTheCompletion) {
  int completions = 0;
  screen.FadeIn([&] { ++completions; }, 0.5f);
  EXPECT_TRUE(screen.isFading);
  world.step(0.05f);
  EXPECT_EQ(completions, 0);
  const double t = runUntil([&] { return completions > 0; });
  EXPECT_NEAR(t, 0.55, 0.051);  // first step in the next frame, then 0.5 s
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_FALSE(screen.isFading);
}

TEST_F(BlackScreenTest, NonPositiveDurationUsesTheDefault) {
  for (float d : {0.0f, -1.0f}) {
    group.alpha = 0.0f;
    bool done = false;
    const double start = world.time().time;
    screen.FadeIn([&] { done = true; }, d);
    // Short frames, so that a default off by a frame shows.
    const double t = runUntil([&] { return done; }, 0.01f);
    // The tolerance is half of the 0.01 s frame, so finishing one frame early or late fails.
    EXPECT_NEAR(t - start, 0.2, 0.005) << d;
  }
}

TEST_F(BlackScreenTest, RequestDuringAFadeIsDroppedWithItsCompletion) {
  bool outRan = false;
  screen.FadeIn(nullptr, 0.5f);
  world.step(0.05f);
  screen.FadeOut([&] { outRan = true; }, 0.1f);
  runUntil([&] { return !screen.isFading; });
  // Twenty frames are 1 s, ten times the dropped fade's 0.1 s, so a fade that was merely postponed
  // would have shown by now.
  for (int i = 0; i < 20; ++i) world.step(0.05f);
  EXPECT_FALSE(outRan);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);  // the screen ends black
}

TEST_F(BlackScreenTest, CompletionMayRequestTheOppositeFade) {
  bool cleared = false;
  // The inner FadeOut is accepted only if the first fade no longer counts as running when its
  // completion is called; otherwise it would be dropped and cleared would stay false.
  screen.FadeIn([&] { screen.FadeOut([&] { cleared = true; }, 0.2f); }, 0.5f);
  runUntil([&] { return cleared; });
  EXPECT_TRUE(cleared);
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
}

TEST_F(BlackScreenTest, PlayFlashesBlackForHalfASecond) {
  screen.Play();
  runUntil([&] { return group.alpha >= 1.0f; });
  const double black = world.time().time;
  runUntil([&] { return group.alpha < 1.0f; });
  const double clearing = world.time().time;
  runUntil([&] { return group.alpha <= 0.0f; });
  // Play takes 1 s to reach black, holds 0.5 s and clears over 1 s: 0.05 + 1 + 0.5 + 1 = 2.55 s
  // with the starting frame.
  EXPECT_NEAR(black, 1.05, 0.051);
  EXPECT_NEAR(clearing - black, 0.55, 0.11);
  EXPECT_NEAR(world.time().time, 2.55, 0.11);
}

}  // namespace
