/*
 * Runs UI tweens frame by frame at 60 steps a second and checks the values they write halfway, at
 * the end and after being killed. A tween is found again through the address of the object it
 * changes.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiTweens.h"

using namespace hush;
using namespace hush::ui;
using hush::ui::testing::UiTestWorld;

TEST(UiTweensTest, GroupImageAndAnchorTweensReachTheirEndsOverTheirDuration) {
  UiTestWorld w;
  RectTransform& r = w.rect("Slot", 0, 0, 50, 50);
  UiImage& img = r.object().addComponent<UiImage>();
  auto& group = r.object().addComponent<UiGroup>();
  group.alpha = 0;

  bool groupDone = false;
  tween::fadeTo(group, 1.0f, 0.5f).setEase(Ease::Linear).onComplete([&] { groupDone = true; });
  tween::colorTo(img, {1, 0, 0, 1}, 0.5f).setEase(Ease::Linear);
  tween::anchorMoveTo(r, {100, 40}, 0.5f).setEase(Ease::Linear);
  EXPECT_TRUE(tween::isTweening(&group));
  EXPECT_TRUE(tween::isTweening(&r));

  for (int i = 0; i < 15; ++i) w.step();
  // 15 steps are 0.25 s, half the duration, so a linear tween is halfway. The tolerances leave
  // room for one step, about 0.033 of the way.
  EXPECT_NEAR(group.alpha, 0.5f, 0.04f);
  EXPECT_NEAR(img.color.g, 0.5f, 0.04f);
  EXPECT_NEAR(r.getAnchoredPosition().x, 50.0f, 4.0f);
  EXPECT_NEAR(r.transform().position().x, r.getAnchoredPosition().x, 1e-3f);  // the element moves on screen
  // 35 steps in total are about 0.58 s, past the 0.5 s duration.
  for (int i = 0; i < 20; ++i) w.step();
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(img.color, Color(1, 0, 0, 1));
  EXPECT_EQ(r.getAnchoredPosition(), Vec2(100, 40));
  EXPECT_TRUE(groupDone);
}

TEST(UiTweensTest, AlphaTweenLeavesTheColourFreeAndKillStopsIt) {
  UiTestWorld w;
  UiImage& img = w.image("Fade", 0, 0, 10, 10);
  tween::fadeTo(img, 0.0f, 1.0f);
  w.step();
  w.step();
  // A fade that wrote the whole colour back would undo this red.
  img.color.r = 0.25f;  // someone else sets the colour meanwhile
  w.step();
  EXPECT_FLOAT_EQ(img.color.r, 0.25f);
  EXPECT_LT(img.color.a, 1.0f);
  EXPECT_EQ(tween::kill(&img), 1);
  float a = img.color.a;
  w.step();
  EXPECT_FLOAT_EQ(img.color.a, a);
}
