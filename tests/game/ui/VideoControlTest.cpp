#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/VideoControl.h"

using namespace hush;

namespace {

constexpr float kDt = 1.0f / 50.0f;

// The intro as the level lays it out: the player and this component on the
// video object, drawing onto a full-screen image.
struct Intro {
  World world;
  SceneObject* video = nullptr;
  media::VideoPlayer* player = nullptr;

  Intro() {
    world.addSystem<AudioServer>();
    world.beginBuild();
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<ui::Canvas>();
    video = &world.createObject("Intro Video", &canvas);
    video->addComponent<ui::RectTransform>();
    auto& image = video->addComponent<ui::UiImage>();
    player = &video->addComponent<media::VideoPlayer>();
    player->clip = media::VideoClip::loadFile(std::filesystem::path(HUSH_SOURCE_DIR) /
                                              "tests/engine/media/fixtures/card-12.5s.ogv");
    player->target = &image;
    video->addComponent<VideoControl>().videoPlayer = player;
    world.endBuild();
  }
  // Steps until done holds or the time is up; returns the game time then.
  double runUntil(const std::function<bool()>& done, double limit = 20.0) {
    while (!done() && world.time().time < limit) world.step(kDt);
    return world.time().time;
  }
};

TEST(VideoControlTest, ATwelveAndAHalfSecondClipIsTakenOffAtTwelveAndAHalfSeconds) {
  Intro intro;
  ASSERT_DOUBLE_EQ(intro.player->length(), 12.5);
  intro.world.step(kDt);
  EXPECT_TRUE(intro.player->isPlaying());
  const double offAt = intro.runUntil([&] { return !intro.video->activeSelf(); });
  EXPECT_NEAR(offAt, 12.5 + kDt, 1.01 * kDt);
  EXPECT_FALSE(intro.player->isPlaying());
}

TEST(VideoControlTest, ASkipSwitchesTheVideoOffForGood) {
  Intro intro;
  intro.runUntil([] { return false; }, 3.0);
  intro.video->setActive(false);  // the skip button
  EXPECT_FALSE(intro.player->isPlaying());
  intro.runUntil([] { return false; }, 14.0);
  EXPECT_FALSE(intro.video->activeSelf());
  // Shown again later, the video plays through: the earlier wait is gone with its object.
  intro.video->setActive(true);
  intro.runUntil([] { return false; }, 15.0);
  EXPECT_TRUE(intro.video->activeSelf());
  EXPECT_TRUE(intro.player->isPlaying());
}

}  // namespace
