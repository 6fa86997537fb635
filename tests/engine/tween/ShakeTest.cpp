/*
 * Steps shake tweens at 60 frames per second and checks the path they trace: bounded offsets, an
 * exact return to the start, repeatability by seed, fading and snapping. The position tests share
 * a helper that builds a fresh world for each run, so two paths can differ only through the seed,
 * the settings or the start. The rotation test steps a world of its own and measures angles from
 * the start pose.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace hush;

namespace {

// Local positions of a shake, one per frame until it ends.
std::vector<Vec3> shakePath(std::uint64_t seed, const ShakeSettings& s, const Vec3& start, int* completions = nullptr) {
  World world;
  world.addSystem<TweenSystem>(world);
  // Seeding comes before the shake is requested, so its random numbers follow this seed whether
  // they are drawn at the request or during a step.
  world.random().seed(seed);
  Transform& t = world.createObject("Camera").transform();
  t.setLocalPosition(start);
  auto h = tween::shakeLocalPosition(t, s);
  if (completions) h.onComplete([completions] { ++*completions; });
  std::vector<Vec3> out;
  // The cap ends the loop if a shake never finishes. The check runs before the step, so the frame
  // that ends the shake still adds its position, and that one is the last entry.
  for (int i = 0; i < 200 && tween::isTweening(t); ++i) {
    world.step(1.0f / 60.0f);
    out.push_back(t.localPosition());
  }
  return out;
}

TEST(ShakeTest, PositionShakeStaysWithinStrengthAndReturnsToTheStart) {
  const Vec3 start{1, 2, 3};
  for (ShakeRandomness mode : {ShakeRandomness::Full, ShakeRandomness::Harmonic}) {
    ShakeSettings s;
    s.duration = 0.5f;
    s.strength = 0.3f;
    s.vibrato = 10;
    s.randomness = 90.0f;
    s.mode = mode;
    int completions = 0;
    const auto path = shakePath(7, s, start, &completions);
    ASSERT_EQ(path.size(), 30u);  // 0.5 s at 60 frames per second
    float farthest = 0.0f;
    for (const Vec3& p : path) farthest = std::max(farthest, glm::length(p - start));
    EXPECT_LE(farthest, 0.3f + 1e-5f);
    EXPECT_GT(farthest, 0.1f);  // it did shake
    // Compared exactly: the last frame has to write the start itself, not a last offset that
    // happens to be tiny.
    EXPECT_EQ(path.back(), start);
    EXPECT_EQ(completions, 1);
  }
}

TEST(ShakeTest, SameSeedSameShakeOtherSeedOtherShake) {
  ShakeSettings s;
  s.duration = 0.5f;
  EXPECT_EQ(shakePath(42, s, {}), shakePath(42, s, {}));
  EXPECT_NE(shakePath(42, s, {}), shakePath(43, s, {}));
}

TEST(ShakeTest, FadeOutShrinksTheLateSwings) {
  ShakeSettings s;
  s.duration = 1.0f;
  s.strength = 1.0f;
  s.fadeOut = true;
  const auto path = shakePath(3, s, {});
  float early = 0.0f, late = 0.0f;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const float d = glm::length(path[i]);
    // Only the outer quarters count. With 60 samples, early covers indices 0 to 14 and late covers
    // 45 to 59.
    if (i < path.size() / 4)
      early = std::max(early, d);
    else if (i >= 3 * path.size() / 4)
      late = std::max(late, d);
  }
  EXPECT_LT(late, early * 0.6f);
}

TEST(ShakeTest, SnappingKeepsWholeUnits) {
  ShakeSettings s;
  s.duration = 0.5f;
  s.strength = 3.0f;
  s.snapping = true;
  for (const Vec3& p : shakePath(5, s, {})) EXPECT_EQ(p, glm::round(p));
}

TEST(ShakeTest, RotationShakeEndsOnTheStartRotation) {
  World world;
  world.addSystem<TweenSystem>(world);
  Transform& t = world.createObject("Camera").transform();
  t.setLocalEulerAngles({10, 20, 0});
  const Quat start = t.localRotation();
  ShakeSettings s;
  s.duration = 0.5f;
  s.strength = 15.0f;
  tween::shakeLocalRotation(t, s);
  float largest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    world.step(1.0f / 60.0f);
    largest = std::max(largest, math::angle(start, t.localRotation()));
  }
  EXPECT_GT(largest, 3.0f);
  // Three axis turns add up to at most the sum of their angles, and that sum is at most the square
  // root of 3 times the length of the offset, so a strength of 15 allows about 25.98 degrees.
  EXPECT_LE(largest, 15.0f * 1.7321f);  // Euler offsets of length <= strength
  EXPECT_LT(math::angle(start, t.localRotation()), 1e-3f);
  EXPECT_FALSE(tween::isTweening(t));
}

}  // namespace
