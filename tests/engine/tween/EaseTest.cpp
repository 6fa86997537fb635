/*
 * Checks the easing curves as plain functions of time, then their names as level data. The first
 * tests call ease::evaluate for the end points, known middle values and overshoot. The last one
 * sends each name from ease::name through the reflection codec and expects the same curve back, so
 * the two must agree on spelling.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Ease.h"
#include "engine/tween/EaseReflect.h"

using namespace hush;

namespace {

// The loop runs from 0 to InOutBounce, so it relies on that being the last curve and on values
// without gaps. A curve added after it would not be tested.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(ease::name(e));
    EXPECT_EQ(ease::evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(ease::evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(ease::evaluate(e, -0.5f), 0.0f);  // clamped
    EXPECT_EQ(ease::evaluate(e, 1.5f), 1.0f);
    // Continuous at the ends (circ is the steepest there).
    EXPECT_NEAR(ease::evaluate(e, 1e-4f), 0.0f, 0.02f);
    // The tolerance leaves room for the circular curves: OutCirc at 0.0001 is already sqrt(1 -
    // 0.9999^2), about 0.0141.
    EXPECT_NEAR(ease::evaluate(e, 1.0f - 1e-4f), 1.0f, 0.02f);
  }
}

struct Mid {
  Ease ease;
  float t;
  float expected;
};

// The expected values come from the formulas: OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, and
// OutBounce first touches 1 at t = 1 / 2.75.
TEST(EaseTest, MidValuesFollowTheirCurves) {
  const Mid cases[] = {
      {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.5f, 0.5f},     {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},   {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::OutCirc, 0.5f, 0.8660254f},  {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::InOutBounce, 0.5f, 0.5f},    {Ease::InOutElastic, 0.5f, 0.5f},
  };
  for (const Mid& c : cases) EXPECT_NEAR(ease::evaluate(c.ease, c.t), c.expected, 1e-5f) << ease::name(c.ease);
}

TEST(EaseTest, BackAndElasticOvershoot) {
  EXPECT_LT(ease::evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(ease::evaluate(Ease::OutBack, 0.8f), 1.0f);
  float highest = 0.0f;
  // Elastic swings around its target, so the curve is sampled in steps of 0.01 to find a peak
  // instead of trusting one chosen time.
  for (float t = 0.0f; t <= 1.0f; t += 0.01f) highest = std::max(highest, ease::evaluate(Ease::OutElastic, t));
  EXPECT_GT(highest, 1.0f);
}

TEST(EaseTest, NamesAreTheLevelDataNames) {
  EXPECT_EQ(std::string(ease::name(Ease::OutQuad)), "OutQuad");
  EXPECT_EQ(std::string(ease::name(Ease::InOutBounce)), "InOutBounce");
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace

namespace {

// Reading a curve needs no level, so every request to this context throws and would fail the test.
struct NoLevel : reflect::ReadContext {
  SceneObject& resolveObject(const std::string& path) override { throw reflect::LoadError("no object " + path); }
  std::shared_ptr<void> loadAsset(std::type_index, const std::string& path) override {
    throw reflect::LoadError("no asset " + path);
  }
  World& world() override { throw reflect::LoadError("no world"); }
};

TEST(EaseTest, LevelDataReadsEveryCurveByItsNameAndRefusesOthers) {
  NoLevel ctx;
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    Ease read = Ease::Linear;
    reflect::Codec<Ease>::read(read, reflect::Json(ease::name(e)), ctx);
    EXPECT_EQ(read, e) << ease::name(e);
  }
  Ease read = Ease::Linear;
  EXPECT_THROW(reflect::Codec<Ease>::read(read, reflect::Json("Fast"), ctx), reflect::LoadError);
  // A number is refused even when it lies in the range of the enum's values, as 3 does.
  EXPECT_THROW(reflect::Codec<Ease>::read(read, reflect::Json(3), ctx), reflect::LoadError);
}

}  // namespace
