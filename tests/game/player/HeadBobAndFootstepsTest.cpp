/*
 * Walks the rig's player over two floor surfaces and judges the footsteps heard and the way the
 * head bobs. The fixture gives the floor and a raised pad their own layers and maps layers to clip
 * lists. A test then presses keys and calls run(), which steps the world and adds each clip that
 * starts to `played`, the list that the footstep checks read. Frames advanced with step() leave
 * `played` untouched, which lets a test settle the player without noting sounds.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/player/PlayerRig.h"

using namespace hush;
using namespace hush::testing;

namespace {

// Layer numbers, not masks: the mapping shifts 1 by them, so wood matches bit 256 and tile bit
// 512.
constexpr int kWood = 8, kTile = 9;

class FootstepTest : public ::testing::Test, public PlayerRig {
 protected:
  std::vector<std::shared_ptr<AudioClip>> wood{makeClip("wood1", 0.2f), makeClip("wood2", 0.2f)};
  std::vector<std::shared_ptr<AudioClip>> tile{makeClip("tile1", 0.2f)};
  std::vector<std::shared_ptr<AudioClip>> either{makeClip("either", 0.2f)};
  std::vector<const AudioClip*> played;
  std::map<const AudioSource*, float> lastTime;

  void SetUp() override {
    floor->setLayer(kWood);
    SceneObject& pad = world.createObject("Tiles");
    pad.setLayer(kTile);
    // The pad is 2 cm thick and centred at y 0.01, so its top lies 2 cm above the floor's top at 0
    // and the player stands on it, not on the wood. It spans x 10 to 20 and z -5 to 5.
    pad.transform().setPosition({15, 0.01f, 0});
    pad.addComponent<BoxCollider>().size = {10, 0.02f, 10};
    // The combined entry matches both surfaces but comes last, so "either" would be heard if a
    // later match won over the first.
    footsteps->layerSoundMapping = {{1 << kWood, wood}, {1 << kTile, tile}, {(1 << kWood) | (1 << kTile), either}};
    land();
  }
  // Steps and notes every sound effect that starts.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      step();
      for (const auto& ref : sound->activeSFXSources) {
        const AudioSource* s = ref.get();
        if (!s || !s->playing()) continue;
        auto it = lastTime.find(s);
        // A start is a source not seen before, or one whose playback time went backwards because
        // it was started again. A clip that merely plays on moves forward and is not counted
        // twice.
        if (it == lastTime.end() || s->playbackTime() < it->second) played.push_back(s->clip.get());
        lastTime[s] = s->playbackTime();
      }
    }
  }
  static bool in(const AudioClip* c, const std::vector<std::shared_ptr<AudioClip>>& set) {
    for (const auto& s : set)
      if (s.get() == c) return true;
    return false;
  }
};

TEST_F(FootstepTest, WalkingPlaysStepsOfTheSurfaceUnderfootByFirstMatchingEntry) {
  press(Key::W);
  run(150);  // 2.5 s at 0.63 s a bob: about four steps
  release(Key::W);
  ASSERT_GE(played.size(), 3u);
  for (const AudioClip* c : played) EXPECT_TRUE(in(c, wood)) << c->name();

  played.clear();
  // Walking forward from z -4.5 for 100 frames at 5 m/s covers about 8.3 m and ends near z 3.8,
  // short of the pad's edge at 5.
  player->transform().setPosition({15, 1.1f, -4.5f});
  step(5);
  press(Key::W);
  run(100);  // stays on the 10 m pad
  release(Key::W);
  ASSERT_GE(played.size(), 2u);
  for (const AudioClip* c : played) EXPECT_TRUE(in(c, tile)) << c->name();
}

TEST_F(FootstepTest, NoStepsAfterStoppingAndTheHeadSettlesExactlyAtRest) {
  const Vec3 rest = head->transform().localPosition();
  press(Key::W);
  run(50);
  release(Key::W);
  // Two frames let the key release take effect before the count is taken, so a step begun while
  // still walking is not held against the stop.
  run(2);
  const std::size_t before = played.size();
  run(120);
  EXPECT_EQ(played.size(), before);
  EXPECT_EQ(head->transform().localPosition(), rest);
  EXPECT_TRUE(bob->canPlayFootstep);
}

// The head is put at chosen depths of the bob (in bob amounts below rest);
// a slow follow (bobSmooth 1) keeps it within a few hundredths of them.
TEST_F(FootstepTest, AStepFallsBelowSeventyPercentAndReArmsOnlyAboveThirtyPercent) {
  bob->bobSmooth = 1.0f;
  const Vec3 rest = head->transform().localPosition();
  press(Key::W);
  run(2);
  played.clear();
  struct Depth {
    float below;
    std::size_t steps;  // footsteps so far
  };
  const Depth depths[] = {{0.0f, 0}, {0.6f, 0},  // not deep enough
                          {0.8f, 1},             // a step
                          {0.4f, 1}, {0.8f, 1},  // not risen enough to re-arm
                          {0.2f, 1}, {0.6f, 1},  // re-armed, not deep enough
                          {0.8f, 2}};
  for (const Depth& d : depths) {
    // With a bob amount of 0.05 the step threshold lies 0.035 below rest and the re-arm threshold
    // 0.015. Depth 0.4 is 0.02 below, so it does not re-arm; depth 0.2 is 0.01 below and does.
    head->transform().setLocalPosition(rest - Vec3(0, d.below * bob->bobAmount, 0));
    run(1);
    EXPECT_EQ(played.size(), d.steps) << "at " << d.below << " below";
  }
}

TEST_F(FootstepTest, AtAStopTheHeadReturnsAtThreeQuartersOfItsFollowRate) {
  const Vec3 rest = head->transform().localPosition();
  const Vec3 offset{0.02f, 0.04f, 0};
  head->transform().setLocalPosition(rest + offset);
  step();
  // Standing still: 15 per second x 0.75 of the way back per second.
  const Vec3 expected = rest + offset * (1.0f - kFrame * 15.0f * 0.75f);
  EXPECT_NEAR(head->transform().localPosition().x, expected.x, 1e-6f);
  EXPECT_NEAR(head->transform().localPosition().y, expected.y, 1e-6f);
}

TEST_F(FootstepTest, AMatchedEntryWithoutClipsPlaysNothing) {
  // The first matching entry decides even when its list is empty; the wood clips in the second
  // entry must not serve as a fallback.
  footsteps->layerSoundMapping = {{1 << kWood, {}}, {1 << kWood, wood}};
  press(Key::W);
  run(120);
  EXPECT_TRUE(played.empty());
}

TEST_F(FootstepTest, ASurfaceThatNoEntryListsPlaysNothing) {
  floor->setLayer(3);
  press(Key::W);
  run(120);
  EXPECT_TRUE(played.empty());
}

TEST_F(FootstepTest, SprintRaisesTheBobFrequencyForTheSprintOnly) {
  mover->StartRunning();
  EXPECT_FLOAT_EQ(bob->bobFrequency, 15.0f);
  // 170 frames are 2.83 s, still inside the 3 s sprint; 20 more make 3.17 s, just past it.
  step(170);
  EXPECT_FLOAT_EQ(bob->bobFrequency, 15.0f);
  step(20);
  EXPECT_FLOAT_EQ(bob->bobFrequency, 10.0f);
  // Both values are set to something the sprint would not leave, so the checks below show that
  // ResetRun writes them itself.
  bob->bobFrequency = 3;
  bob->bobAmount = 0.09f;
  mover->ResetRun();
  EXPECT_FLOAT_EQ(bob->bobFrequency, 10.0f);
  EXPECT_FLOAT_EQ(bob->bobAmount, 0.05f);
}

}  // namespace
