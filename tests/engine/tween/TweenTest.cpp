/*
 * Checks tweens from request to completion by stepping a world by hand and reading back the
 * tweened values. The free functions queue a tween on a target, the world's tween system advances
 * it at each step, and handles or target-wide calls kill or complete it early. Much of the
 * checking is about timing: which frame a tween starts in, when its start value is read and in
 * which frame its completion runs. The rest covers overlapping tweens on one value, relative
 * motion, loops, delays and targets that are destroyed while still tweening.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/EngineConfig.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace hush;

namespace {

// Frame time that adds up exactly in binary, so timing is checked to the frame.
constexpr float kDt = 0.25f;

using hush::testing::expectNear;

// The order of the members matters: they are initialised from top to bottom, and the three
// references point to things owned by the world, which must therefore be built first and outlive
// them.
class TweenTest : public ::testing::Test {
 protected:
  World world;
  TweenSystem& tweens = world.addSystem<TweenSystem>(world);
  SceneObject& obj = world.createObject("Target");
  Transform& tr = obj.transform();

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
};

// Starts a tween from inside its own per-frame step, once.
class Requester : public Component {
 public:
  std::function<void()> request;
  std::uint64_t requestedIn = 0;

 protected:
  void onFrame() override {
    if (!request) return;
    requestedIn = world().time().frame;
    // The request is moved out and the member cleared before the call. The function object then
    // stays alive while it runs, it is not repeated in the next frame, and a request set from
    // inside the call would not be overwritten.
    auto r = std::move(request);
    request = nullptr;
    r();
  }
};

TEST_F(TweenTest, MoveReachesItsEndValueAtItsDurationAndNotBefore) {
  tr.setLocalPosition({0, 0, 0});
  int completions = 0;
  tween::localMoveTo(tr, {4, 0, -8}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
  // Two frames of 0.25 s are half of the duration, so a linear move stands at half of (4, 0, -8).
  frames(2);
  expectNear(tr.localPosition(), {2, 0, -4});
  frames(1);
  EXPECT_TRUE(tween::isTweening(tr));
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(tr.localPosition(), Vec3(4, 0, -8));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween::isTweening(tr));
  // Steps past the end must not run the completion a second time.
  frames(3);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenOfTwelveFramesEndsInTheTwelfthFrameAtSixtyFramesPerSecond) {
  std::uint64_t endedIn = 0;
  tween::localMoveXTo(tr, 1.0f, 0.2f).onComplete([&] { endedIn = world.time().frame; });
  // Neither 1/60 nor 0.2 is exact in binary, so twelve added frame times may fall just short of
  // the duration. That rounding must not push the end into a thirteenth frame.
  for (int i = 0; i < 20; ++i) world.step(1.0f / 60.0f);
  EXPECT_EQ(endedIn, 12u);
}

TEST_F(TweenTest, WorldMoveOfAChildLandsOnTheWorldPosition) {
  SceneObject& parent = world.createObject("Parent");
  // The parent is both shifted and turned, so local and world positions differ; writing the target
  // as a local position would land somewhere else.
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  obj.setParent(&parent, false);
  tween::moveTo(tr, {1, 2, 3}, 0.5f);
  frames(2);
  expectNear(tr.position(), {1, 2, 3});
}

TEST_F(TweenTest, DefaultCurveIsOutQuad) {
  float v = 0.0f;
  tween::to(
      nullptr, [&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  frames(2);
  // At half time the curve gives 1 - (1 - 0.5)^2 = 0.75, where a linear one would give 0.5.
  EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(TweenTest, TweenRequestedInAFrameCompletesInTheNextAtTheEarliest) {
  auto& req = obj.addComponent<Requester>();
  std::vector<std::uint64_t> completedIn;
  req.request = [&] {
    tween::scaleYTo(tr, 0.2f, 0.0f).onComplete([&] { completedIn.push_back(world.time().frame); });
    // Even a tween shorter than one frame waits for the next.
    tween::localMoveTo(tr, {0, 1, 0}, 0.01f).onComplete([&] { completedIn.push_back(world.time().frame); });
  };
  // The component makes its requests during this step, so neither tween may move in it, although
  // one has no duration at all and the other is shorter than a frame.
  frames(1);
  ASSERT_EQ(req.requestedIn, 1u);
  EXPECT_EQ(tr.localScale().y, 1.0f);
  EXPECT_TRUE(completedIn.empty());
  EXPECT_TRUE(tween::isTweening(tr));
  frames(1);
  EXPECT_EQ(tr.localScale(), Vec3(1, 0.2f, 1));
  EXPECT_EQ(tr.localPosition(), Vec3(0, 1, 0));
  // Both completions run in frame 2, one frame after the request.
  EXPECT_EQ(completedIn, (std::vector<std::uint64_t>{2, 2}));
}

TEST_F(TweenTest, ZeroDurationTweenAppliesAtTheNextStep) {
  tween::scaleYTo(tr, 0.2f, 0.0f);
  EXPECT_EQ(tr.localScale().y, 1.0f);
  frames(1);
  EXPECT_EQ(tr.localScale(), Vec3(1, 0.2f, 1));
  EXPECT_FALSE(tween::isTweening(tr));
}

TEST_F(TweenTest, TweensQueuedOnOneValueChainInRequestOrder) {
  // Set to 0 at once, then grow to 1: the growth starts from 0.
  tween::scaleTo(tr, 0.0f, 0.0f);
  tween::scaleTo(tr, 1.0f, 1.0f).setEase(Ease::Linear);
  frames(1);
  // Both tweens begin in this step. The first writes 0 and uses up no time, then the second reads
  // 0 as its start and covers a quarter of its second. Had it read its start at the request, it
  // would run from 1 to 1 and never shrink.
  expectNear(tr.localScale(), Vec3(0.25f));
  frames(3);
  EXPECT_EQ(tr.localScale(), Vec3(1.0f));
}

TEST_F(TweenTest, NewestRotationTweenDecidesTheFinalPose) {
  // Each tween lasts two frames and a new one comes every frame, so neighbours overlap. The older
  // one must not write its own end pose over the newer one.
  for (float pitch : {10.0f, 20.0f, 30.0f}) {
    tween::localRotateTo(tr, {pitch, 0, 0}, 0.5f);
    frames(1);
  }
  frames(4);
  expectNear(tr.localEulerAngles(), {30, 0, 0});
}

TEST_F(TweenTest, ShortestRotationTurnsTheShortWayAndFullTurnsCountWholeTurns) {
  tr.setLocalEulerAngles({0, -90, 0});
  tween::localRotateTo(tr, {0, 0, 0}, 1.0f, RotateMode::Shortest).setEase(Ease::Linear);
  frames(2);
  // Halfway from -90 to 0 is -45 degrees, which reads back as 315.
  expectNear(tr.localEulerAngles(), {0, 315, 0}, 1e-2f);
  frames(2);
  expectNear(tr.forward(), math::kForward);

  tr.setLocalEulerAngles({0, 0, 0});
  // 0 and 360 degrees are the same pose, so the shortest way would not turn at all; this mode has
  // to interpolate the angle itself.
  tween::localRotateTo(tr, {0, 360, 0}, 1.0f, RotateMode::FullTurns).setEase(Ease::Linear);
  frames(2);
  expectNear(tr.forward(), -math::kForward);  // half a turn at half time
  frames(2);
  expectNear(tr.forward(), math::kForward);
}

TEST_F(TweenTest, WorldRotationOfAChildEndsAtTheWorldAngles) {
  SceneObject& parent = world.createObject("Parent");
  parent.transform().setEulerAngles({0, 45, 0});
  obj.setParent(&parent, false);
  tween::rotateTo(tr, {10, 0, 0}, 0.5f);
  frames(2);
  // Directions are compared because the child's local angles are not the requested ones under a
  // parent turned by 45 degrees.
  expectNear(tr.forward(), math::euler({10, 0, 0}) * math::kForward);
}

TEST_F(TweenTest, BlendableRelativeRotationsAddUpInFull) {
  // The look controller's pattern: a new 0.2 s yaw tween every frame.
  World w;
  w.addSystem<TweenSystem>(w);
  Transform& player = w.createObject("Player").transform();
  float expected = 0.0f;
  for (int f = 0; f < 30; ++f) {
    // The turns cycle through 0.5 to 1.1 degrees. Four full cycles of 5.6 plus 0.5 and 0.6 make
    // about 23.5 degrees over the 30 frames.
    const float turn = 0.5f + 0.1f * static_cast<float>(f % 7);
    expected += turn;
    tween::rotateBy(player, math::kUp, turn, 0.2f, Space::World);
    w.step(1.0f / 60.0f);
  }
  // The last tween needs 12 frames in all and has had one, so 20 more let every tween run out.
  for (int f = 0; f < 20; ++f) w.step(1.0f / 60.0f);
  EXPECT_FALSE(tween::isTweening(player));
  expectNear(player.forward(), math::angleAxis(expected, math::kUp) * math::kForward, 1e-3f);
  EXPECT_NEAR(player.eulerAngles().y, expected, 1e-2f);
}

TEST_F(TweenTest, RelativeRotationMidwayAddsEachTweenShare) {
  tween::rotateBy(tr, math::kUp, 40.0f, 1.0f, Space::World).setEase(Ease::Linear);
  tween::rotateBy(tr, math::kUp, -20.0f, 1.0f, Space::World).setEase(Ease::Linear);
  frames(2);
  // Half of 40 plus half of -20 is 10 degrees. If each tween wrote an absolute pose, the later one
  // would wipe out the share of the other.
  EXPECT_NEAR(tr.eulerAngles().y, 10.0f, 1e-3f);
  frames(2);
  EXPECT_NEAR(tr.eulerAngles().y, 20.0f, 1e-3f);
}

TEST_F(TweenTest, LocalRelativeRotationTurnsAboutTheObjectsOwnAxis) {
  tr.setEulerAngles({0, 90, 0});  // facing +X; its own x axis is now -Z
  tween::rotateBy(tr, math::kRight, -5.0f, 0.5f, Space::Local);
  frames(2);
  // A pitch of -5 degrees reads back as 355. The object faces along the world x axis, so a turn
  // about that axis would have rolled it instead.
  expectNear(tr.localEulerAngles(), {355, 90, 0}, 1e-2f);
}

TEST_F(TweenTest, RelativeMoveAddsOnTopOfOtherMotion) {
  tween::localMoveBy(tr, {0, 0, -1}, 0.5f).setEase(Ease::Linear);
  frames(1);
  tr.setLocalPosition(tr.localPosition() + Vec3(5, 0, 0));  // someone else moves it
  frames(1);
  // Each frame adds only its own step of -0.5 in z, so the shift of 5 made between the two frames
  // survives.
  expectNear(tr.localPosition(), {5, 0, -1});
}

TEST_F(TweenTest, PerAxisTweensLeaveTheOtherAxesFree) {
  tr.setLocalPosition({1, 2, 3});
  tween::localMoveXTo(tr, 5.0f, 0.5f);
  tween::localMoveZTo(tr, -3.0f, 0.5f);
  tween::scaleYTo(tr, 0.2f, 0.5f);
  frames(2);
  // The y value of 2 was never tweened and must come through the two position tweens unchanged.
  EXPECT_EQ(tr.localPosition(), Vec3(5, 2, -3));
  EXPECT_EQ(tr.localScale(), Vec3(1, 0.2f, 1));
}

// One way to stop a target's tweens. The expected x is 1 where the move is stopped after a quarter
// of its way to 4, and 4 where it jumps to its end.
struct KillCase {
  const char* name;
  bool complete;
  bool runCompletions;
  float expectedX;
  int expectedCompletions;
};

class KillByTargetTest : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillByTargetTest, KillStopsOrFinishesTheTargetsTweens) {
  const KillCase& c = GetParam();
  int completions = 0;
  tween::localMoveXTo(tr, 4.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
  tween::scaleTo(tr, 2.0f, 1.0f).onComplete([&] { ++completions; });
  frames(1);
  // The result counts the tweens affected, here the move and the scale.
  EXPECT_EQ(tween::kill(tr, c.complete, c.runCompletions), 2);
  EXPECT_EQ(tr.localPosition().x, c.expectedX);
  EXPECT_EQ(completions, c.expectedCompletions);  // a later frame than the request: at once
  EXPECT_FALSE(tween::isTweening(tr));
  // Longer than either tween had left, so one that survived the kill would show up in x or in the
  // count.
  frames(5);
  EXPECT_EQ(tr.localPosition().x, c.expectedX);
  EXPECT_EQ(completions, c.expectedCompletions);
}

INSTANTIATE_TEST_SUITE_P(Modes, KillByTargetTest,
                         ::testing::Values(KillCase{"WhereItIs", false, false, 1.0f, 0},
                                           KillCase{"JumpToEndSilently", true, false, 4.0f, 0},
                                           KillCase{"JumpToEndWithCompletions", true, true, 4.0f, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TweenTest, CompleteInTheRequestFrameDefersTheCompletionToTheNextStep) {
  int completions = 0;
  tween::localMoveXTo(tr, 4.0f, 1.0f).onComplete([&] { ++completions; });
  // The end value is written at once, but the completion is held back, since the tween is still in
  // the frame it was requested in.
  EXPECT_EQ(tween::complete(tr), 1);
  EXPECT_EQ(tr.localPosition().x, 4.0f);
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompleteWithoutCompletionsJumpsToTheEndSilently) {
  int completions = 0;
  tween::shakeLocalPosition(tr, {}).onComplete([&] { ++completions; });
  tween::localMoveTo(tr, {0, 3, 0}, 1.0f).onComplete([&] { ++completions; });
  frames(1);
  tween::complete(tr, false);
  // The match is exact, so finishing the shake must leave no offset behind on the position that
  // both tweens write.
  EXPECT_EQ(tr.localPosition(), Vec3(0, 3, 0));
  frames(2);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillOnlyTouchesTheGivenTarget) {
  SceneObject& other = world.createObject("Other");
  tween::localMoveXTo(tr, 1.0f, 1.0f);
  tween::localMoveXTo(other.transform(), 1.0f, 1.0f);
  // The tweens were started on transforms but are killed and queried here through their objects,
  // so both have to stand for the same target.
  tween::kill(&obj);
  EXPECT_FALSE(tween::isTweening(&obj));
  EXPECT_TRUE(tween::isTweening(&other));
  frames(4);
  EXPECT_EQ(tr.localPosition().x, 0.0f);
  EXPECT_EQ(other.transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, HandleKillsCompletesAndReportsActivity) {
  int completions = 0;
  TweenHandle a = tween::localMoveXTo(tr, 2.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
  // Adds 10 where the other adds 1, so the total tells which completion ran: 10 means only this
  // one, once.
  TweenHandle b = tween::scaleXTo(tr, 3.0f, 1.0f).onComplete([&] { completions += 10; });
  EXPECT_TRUE(a.isActive());
  frames(2);
  a.kill();
  b.complete();
  EXPECT_FALSE(a.isActive());
  EXPECT_FALSE(b.isActive());
  // Killed after half of its second on a linear curve, the move stays at half of 2.
  EXPECT_EQ(tr.localPosition().x, 1.0f);
  EXPECT_EQ(tr.localScale().x, 3.0f);
  EXPECT_EQ(completions, 10);
  a.complete();  // harmless once over
  frames(4);
  EXPECT_EQ(completions, 10);
  EXPECT_FALSE(TweenHandle().isActive());
}

TEST_F(TweenTest, CompletionMayKillAndStartTweensOnTheSameTarget) {
  std::vector<std::string> events;
  // Each tween is requested inside the completion of the one before, so each has to wait for the
  // next step: the first ends in frame 1, the second in frame 2 and the third, without any
  // duration, in frame 3.
  tween::localMoveXTo(tr, 1.0f, 0.25f).onComplete([&] {
    events.push_back("first");
    tween::kill(tr);  // also kills the scale tween below, mid-step
    tween::localMoveXTo(tr, 2.0f, 0.25f).onComplete([&] {
      events.push_back("second");
      tween::localMoveXTo(tr, 3.0f, 0.0f).onComplete([&] { events.push_back("third"); });
    });
  });
  tween::scaleTo(tr, 5.0f, 10.0f).onComplete([&] { events.push_back("scale"); });
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(tween::isTweening(tr));
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(tr.localPosition().x, 3.0f);
  EXPECT_FALSE(tween::isTweening(tr));
  // Killed and finished tweens must also leave the system's own list, not merely stop having an
  // effect.
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, CompletionThatCompletesItsOwnTargetDoesNotRecurse) {
  int completions = 0;
  tween::localMoveXTo(tr, 1.0f, 0.25f).onComplete([&] {
    ++completions;
    // The tween has to count as over before its completion runs; otherwise this call would find it
    // still active and run the same completion again.
    tween::complete(tr);
  });
  tween::localMoveYTo(tr, 1.0f, 0.25f).onComplete([&] {
    ++completions;
    tween::complete(tr);
  });
  frames(2);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(tr.localPosition(), Vec3(1, 1, 0));
}

TEST_F(TweenTest, TweensOfADestroyedTargetAreDroppedSilently) {
  SceneObject& doomed = world.createObject("Doomed");
  int completions = 0;
  tween::localMoveXTo(doomed.transform(), 1.0f, 0.5f).onComplete([&] { ++completions; });
  tween::localMoveXTo(tr, 1.0f, 0.5f).onComplete([&] { ++completions; });
  frames(1);
  world.destroy(doomed);
  EXPECT_FALSE(tween::isTweening(doomed.transform()));
  frames(3);
  EXPECT_EQ(completions, 1);  // only the survivor's
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, TweensOfADestroyedComponentAreDroppedSilently) {
  struct Alpha : Component {
    float value = 1.0f;
  };
  auto& alpha = obj.addComponent<Alpha>();
  int completions = 0;
  tween::to(
      &alpha, [&] { return alpha.value; }, [&](float v) { alpha.value = v; }, 0.0f, 1.0f)
      .onComplete([&] { ++completions; });
  EXPECT_TRUE(tween::isTweening(&alpha));
  EXPECT_FALSE(tween::isTweening(&obj));  // its own identity, not the object's
  frames(1);
  // The getter and setter hold a reference to the component, so calling either after its removal
  // would touch an object that is gone.
  world.destroy(alpha);
  frames(6);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadAfterIt) {
  float v = 0.0f;
  tween::to(
      nullptr, [&] { return v; }, [&](float x) { v = x; }, 10.0f, 0.5f)
      .setDelay(0.5f)
      .setEase(Ease::Linear);
  frames(1);
  EXPECT_EQ(v, 0.0f);
  v = 6.0f;  // changed during the delay
  frames(1);
  // With frames of 0.25 s the delay takes two. The third frame is half of the tween, 6 + (10 - 6)
  // * 0.5 = 8, and the fourth reaches 10.
  EXPECT_EQ(v, 6.0f);  // the delay ended exactly here: start value read, no time left over
  frames(1);
  EXPECT_FLOAT_EQ(v, 8.0f);
  frames(1);
  EXPECT_EQ(v, 10.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  float v = 0.0f;
  int completions = 0;
  tween::to(
      nullptr, [&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
      .setEase(Ease::Linear)
      .setLoops(2, LoopType::Yoyo)
      .onComplete([&] { ++completions; });
  // Each direction counts as one loop, so two loops are one way up and one way back, and the
  // completion waits for both.
  frames(2);
  EXPECT_EQ(v, 1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(completions, 1);

  // A relative move repeated adds up each loop.
  tween::localMoveBy(tr, {1, 0, 0}, 0.5f).setLoops(3);
  frames(6);
  // Three loops of two frames each add 1 apiece, because every loop continues from where the last
  // one ended.
  EXPECT_NEAR(tr.localPosition().x, 3.0f, 1e-5f);

  // Looping for ever never completes; complete() stops it at a loop end.
  auto h = tween::scaleXTo(tr, 2.0f, 0.25f).setLoops(-1, LoopType::Yoyo);
  // Each loop lasts one frame, so nine loop ends pass without the tween finishing.
  frames(9);
  EXPECT_TRUE(h.isActive());
  h.complete();
  EXPECT_FALSE(h.isActive());
}

TEST_F(TweenTest, ColorAndVectorTweensReachTheirEndValues) {
  Color c{1, 1, 1, 1};
  Vec2 anchored{0, 0};
  tween::to(
      nullptr, [&] { return c; }, [&](const Color& x) { c = x; }, Color{0, 1, 0, 0.2f}, 0.5f);
  tween::to(
      nullptr, [&] { return anchored; }, [&](const Vec2& x) { anchored = x; }, Vec2{30, -12}, 0.5f);
  frames(1);
  // Only bounds are checked midway, so this test does not depend on the default curve.
  EXPECT_GT(c.r, 0.0f);
  EXPECT_LT(c.r, 1.0f);
  frames(1);
  EXPECT_EQ(c, (Color{0, 1, 0, 0.2f}));
  EXPECT_EQ(anchored, Vec2(30, -12));
}

TEST_F(TweenTest, WorldWithoutATweenSystemGetsOneOnFirstUse) {
  World w;
  Transform& t = w.createObject("X").transform();
  tween::localMoveXTo(t, 1.0f, 0.0f);
  ASSERT_NE(w.system<TweenSystem>(), nullptr);
  w.step(kDt);
  EXPECT_EQ(t.localPosition().x, 1.0f);
}

TEST(TweenInstallTest, ProgramWorldGetsTheTweenSystem) {
  // The installer does not look at the run mode; headless is the one a test
  // can install without a window or a sound device.
  World w;
  EngineConfig config;
  config.mode = RunMode::Headless;
  installSystems(w, config);
  EXPECT_NE(w.system<TweenSystem>(), nullptr);
}

}  // namespace
