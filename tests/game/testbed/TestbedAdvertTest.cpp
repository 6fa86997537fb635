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

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Screen points in pixels from the bottom-left of the 1280x720 screen.
const Vec2 kWatchAdvert{640, 160};
const Vec2 kCloseAdvert{1213, 653};

// The shipped testbed with the lose panel open, clicked as a player would.
struct Testbed {
  World world;
  InputSystem* input = nullptr;
  GameManager* gm = nullptr;

  Testbed() {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    LevelLoadResult level = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
    EXPECT_TRUE(level.ok) << level.error;
    input = world.system<InputSystem>();
    gm = world.findComponent<GameManager>();
    step(2);
    UIController::Instance().OpenLosePanel();
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  void click(Vec2 at) {
    input->queue(InputEvent::mouseMove(at));
    input->queue(InputEvent::mouseDown(MouseButton::Left));
    step();
    input->queue(InputEvent::mouseUp(MouseButton::Left));
    step(2);  // handlers run in the frame after the click
  }
  bool shown(const char* path) const {
    SceneObject* o = world.find(path);
    return o && o->activeInScene();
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
  t.step(static_cast<int>(t.world.findComponent<media::AdvertPanel>(true)->duration / kFrame) + 1);
  t.click(kCloseAdvert);
  EXPECT_FALSE(t.shown("/Adverts/Advert Panel"));
  EXPECT_EQ(t.gm->health, before) << "the service answers in a later frame";
  t.step();
  EXPECT_EQ(t.gm->health, before + 2);
  EXPECT_EQ(t.gm->hearttext->text, std::to_string(before + 2));
}
