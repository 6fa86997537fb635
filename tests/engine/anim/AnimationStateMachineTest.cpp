/*
 * Drives a hand-built state machine through parameter changes and direct play calls, checking the
 * state entered, its normalised time and the pose given to a child object. The fixture builds the
 * machine on an inactive object and activates it once parameters, clips, states and transitions
 * are filled in; the tests then advance the world in steps of 0.1 s. A state started by play()
 * moves on in the next step, while one entered by a transition still stands at 0 after the step
 * that entered it.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace hush;

namespace {

// An enemy-like machine: idle/walk on "Speed", attack while "Attack", death by name.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.addSystem<AnimationSystem>();
    world.createObject("Arm", &root);
    m.parameters = {{"Speed", ParameterType::Float, 0}, {"Attack", ParameterType::Bool, 0}};
    AnimationClip walk{"walk", 1.0f, true, {{"Arm", AnimatedProperty::Rotation, {{0, {0, 0, 0}}, {0.5f, {40, 0, 0}}, {1, {0, 0, 0}}}}}};
    AnimationClip attack{"attack", 2.0f, false, {{"Arm", AnimatedProperty::Position, {{0, {0, 0, 0}}, {2, {0, 0, 2}}}}}};
    AnimationClip idle{"idle", 1.0f, true, {}};
    AnimationClip death{"death", 1.5f, false, {}};
    m.clips = {walk, attack, idle, death};
    m.states = {{"Idle", "idle", 1}, {"Walk", "walk", 1}, {"Attack", "attack", 1}, {"death", "death", 1}};
    m.transitions = {
        {"Idle", "Walk", {{"Speed", ConditionMode::Greater, 0.1f}}, -1, 0.0f, false},
        {"Walk", "Idle", {{"Speed", ConditionMode::Less, 0.1f}}, -1, 0.0f, false},
        {"Any", "Attack", {{"Attack", ConditionMode::IsTrue, 0}}, -1, 0.0f, false},
        {"Attack", "Idle", {{"Attack", ConditionMode::IsFalse, 0}}, -1, 0.0f, false},
    };
    m.defaultState = "Idle";
    // Activated last, so that the machine becomes active with its tables and default state in
    // place.
    root.setActive(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(0.1f);
  }
  World world;
  // Members are initialised in order of declaration: world has to come before root, and root
  // before m, which is added to it.
  SceneObject& root = [this]() -> SceneObject& {
    SceneObject& r = world.createObject("Enemy");
    r.setActive(false);
    return r;
  }();
  AnimationStateMachine& m = root.addComponent<AnimationStateMachine>();
};

TEST_F(AnimationTest, StartsInTheDefaultStateAndFollowsParameterTransitions) {
  EXPECT_EQ(m.currentState().name, "Idle");
  m.setFloat("Speed", 2.0f);
  frames(1);
  EXPECT_EQ(m.currentState().name, "Walk");
  m.setFloat("Speed", 0.0f);
  frames(1);
  EXPECT_EQ(m.currentState().name, "Idle");
}

TEST_F(AnimationTest, NormalisedTimeCountsRepeatsAndThePoseFollowsTheClip) {
  m.play("Walk");
  // Walk gives way to Idle while Speed is below 0.1, and Speed starts at 0, so it has to be raised
  // before the first step.
  m.setFloat("Speed", 1.0f);
  frames(5);  // half way through the walk
  EXPECT_NEAR(m.currentState().normalizedTime, 0.5f, 1e-4f);
  const Vec3 fwd = root.findChild("Arm")->transform().localRotation() * math::kForward;
  EXPECT_NEAR(fwd.y, -std::sin(40 * math::kDegToRad), 1e-3f);  // pitched down 40 degrees
  // Now 25 steps of 0.1 s have run, two and a half rounds of the 1 s clip, and the count is not
  // wrapped.
  frames(20);
  EXPECT_NEAR(m.currentState().normalizedTime, 2.5f, 1e-3f);
}

TEST_F(AnimationTest, AttackFromAnyStateReachesHalfItsLengthAfterOneSecond) {
  m.setBool("Attack", true);
  frames(1);
  EXPECT_TRUE(m.currentState().isName("Attack"));
  frames(5);  // 0.5 s into the 2 s clip, after the frame that entered it
  EXPECT_NEAR(m.currentState().normalizedTime, 0.25f, 1e-4f);
  frames(5);
  EXPECT_GE(m.currentState().normalizedTime, 0.5f - 1e-4f);
  // After 1 s the 2 s clip is half way from z 0 to z 2.
  EXPECT_NEAR(root.findChild("Arm")->transform().localPosition().z, 1.0f, 1e-3f);
  frames(20);  // does not restart itself while the flag stays on
  EXPECT_GT(m.currentState().normalizedTime, 1.0f);
}

TEST_F(AnimationTest, PlayByNameSwitchesAtOnceAndUnknownNamesWarn) {
  m.play("death");
  EXPECT_EQ(m.currentState().name, "death");
  EXPECT_FLOAT_EQ(m.currentState().normalizedTime, 0.0f);
  // Captures only from here on, so the single entry is the warning for the unknown name.
  LogCapture log;
  m.play("Fly");
  EXPECT_EQ(m.currentState().name, "death");
  EXPECT_EQ(log.entries().size(), 1u);
}

// Under ASan the old raw pointer to the arm's transform was a use after free.
TEST_F(AnimationTest, DestroyingABoundPartWhilePlayingLeavesTheRestAnimated) {
  m.play("Walk");
  m.setFloat("Speed", 1.0f);
  frames(2);
  world.destroy(*root.findChild("Arm"));
  frames(3);  // the pose skips the part that is gone
  EXPECT_EQ(root.findChild("Arm"), nullptr);
  EXPECT_EQ(m.currentState().name, "Walk");
  EXPECT_NEAR(m.currentState().normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimationTest, DisabledMachineDoesNotAdvance) {
  m.play("Walk");
  m.setEnabled(false);
  frames(3);
  EXPECT_FLOAT_EQ(m.currentState().normalizedTime, 0.0f);
}

}  // namespace
