/*
 * Plays the lose panel's advert offer twice through real screen clicks: once closed early, which
 * must leave health alone, and once left to run its full duration, which must add two lives. The
 * fixture opens the panel before each test body starts, and health is compared with the value read
 * at that point.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/media/AdvertPanel.h"
#include "engine/ui/text/UiText.h"
#include "game/core/GameManager.h"
#include "game/ui/RewardedAds.h"
#include "game/ui/UIController.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

using testbed::kFrame;
// Screen points in pixels from the bottom-left of the 1280x720 screen.
const Vec2 kWatchAdvert{640, 160};
// 67 pixels in from both the right and the top edge: 1280 - 1213 and 720 - 653.
const Vec2 kCloseAdvert{1213, 653};

// The testbed with the lose panel open, clicked as a player would.
struct Testbed : testbed::TestbedRig {
  GameManager* gm = world.findComponent<GameManager>();

  Testbed() {
    step();
    UIController::Instance().OpenLosePanel();
    step();
  }
};

}  // namespace

TEST(TestbedAdvertTest, TheLosePanelOffersAnAdvertThatGivesTwoLivesWhenWatchedToTheEnd) {
  Testbed t;
  ASSERT_NE(t.gm, nullptr);
  const int before = t.gm->health;
  ASSERT_TRUE(t.shown("/Screens/Lose Panel/Watch Advert"));
  EXPECT_TRUE(RewardedAds::instance->TestAdd) << "the testbed uses the test pair";
  t.click(kWatchAdvert);
  EXPECT_FALSE(t.shown("/Screens/Lose Panel/Watch Advert"));
  ASSERT_TRUE(t.shown("/Adverts/Advert Panel"));
  t.click(kCloseAdvert);
  EXPECT_FALSE(t.shown("/Adverts/Advert Panel")) << "closed early";
  EXPECT_EQ(t.gm->health, before);

  t.step(2);  // the next advert is ready
  ASSERT_TRUE(t.shown("/Screens/Lose Panel/Watch Advert"));
  t.click(kWatchAdvert);
  // The cast drops the fraction of a frame, so one more is added to carry the advert past its full
  // duration before the close click.
  t.step(static_cast<int>(t.world.findComponent<media::AdvertPanel>(true)->duration / kFrame) + 1);
  t.click(kCloseAdvert);
  EXPECT_FALSE(t.shown("/Adverts/Advert Panel"));
  EXPECT_EQ(t.gm->health, before) << "the service answers in a later frame";
  t.step();
  EXPECT_EQ(t.gm->health, before + 2);
  EXPECT_EQ(t.gm->hearttext->text, std::to_string(before + 2));
}
