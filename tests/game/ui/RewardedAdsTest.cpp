/*
 * Follows a rewarded advert through its whole course: the service loads it, the watch button
 * appears, a press shows the panel, and closing it grants two lives if the advert ran to its end.
 * AdsRig builds the scene and starts it, and each test then steps frames and presses buttons as a
 * player would. Outcomes other than a ready advert are chosen through AdsMode. Lives are kept in
 * Settings, so every rig works in a temporary folder of its own. Presses and reports take effect
 * in later frames, which is why steps separate the checks.
 */
#include "game/ui/RewardedAds.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/media/AdvertPanel.h"
#include "engine/media/LocalAdvertService.h"
#include "engine/ui/text/UiText.h"
#include "game/core/GameManager.h"

using namespace hush;
using namespace hush::media;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A stored-settings folder of the test's own.
struct DataFolder {
  std::filesystem::path path;
  DataFolder() {
    static int n = 0;
    path =
        std::filesystem::temp_directory_path() / ("hush_ads_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    // A folder left behind by an earlier process with the same id would bring old lives into the
    // test.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    Settings::setDirectory(path);
  }
  ~DataFolder() {
    // Settings is pointed away from the folder before the folder is deleted.
    Settings::setDirectory({});
    std::filesystem::remove_all(path);
  }
};

// The lives display, the game manager, the watch-an-advert button (hidden
// until an advert is ready, as the testbed has it) and the advert panel.
struct AdsRig {
  // Declared before the world, so the folder is in place before any component reads a setting and
  // is removed only after the world is gone.
  DataFolder data;
  World world;
  GameManager* gm = nullptr;
  ui::UiText* hearts = nullptr;
  ui::Button* watch = nullptr;
  AdvertPanel* panel = nullptr;
  RewardedAds* ads = nullptr;
  LocalAdvertService* service = nullptr;

  explicit AdsRig(AdsMode mode = AdsMode::Ready, bool testPair = false) {
    EngineConfig config;
    config.mode = RunMode::Headless;
    config.ads = mode;
    installSystems(world, config);
    service = world.system<LocalAdvertService>();
    world.beginBuild();
    hearts = &world.createObject("Hearts").addComponent<ui::UiText>();
    gm = &world.createObject("Game").addComponent<GameManager>();
    gm->hearttext = hearts;
    SceneObject& watchObj = world.createObject("Watch Advert");
    watchObj.setActive(false);
    watch = &watchObj.addComponent<ui::Button>();
    SceneObject& panelObj = world.createObject("Advert");
    panelObj.setActive(false);
    panel = &panelObj.addComponent<AdvertPanel>();
    panel->countdown = &world.createObject("Countdown", &panelObj).addComponent<ui::UiText>();
    panel->closeButton = &world.createObject("Close", &panelObj).addComponent<ui::Button>();
    ads = &world.createObject("Ads").addComponent<RewardedAds>();
    ads->watchAds = watch;
    // The fields are filled in before endBuild and the first step, because the pair is taken from
    // TestAdd during start-up: the service already has its application id when the constructor
    // returns.
    ads->TestAdd = testPair;
    world.endBuild();
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  // The division is cut to a whole number and one frame added, so at least s seconds pass. For 1.0
  // s it gives 59 + 1 = 60 frames, as kFrame is slightly more than a sixtieth.
  void stepSeconds(double s) { step(static_cast<int>(s / kFrame) + 1); }
  bool buttonShown() const { return watch->object().activeSelf(); }
  bool panelShown() const { return panel->object().activeSelf(); }
  // Presses the watch button; its handler runs in the next frame.
  void watchAdvert() {
    watch->press();
    step();
  }
  void closeAdvert() {
    panel->closeButton->press();
    // The first frame runs the button's handler; the second gives what the closing sets off a
    // frame to arrive.
    step(2);
  }
};

}  // namespace

TEST(RewardedAds, TestAddChoosesThePairUsedForEveryCall) {
  for (bool testPair : {false, true}) {
    AdsRig rig(AdsMode::Ready, testPair);
    const RewardedAdsIdentifiers& pair = testPair ? kTestAdverts : kProductionAdverts;
    EXPECT_EQ(rig.service->applicationId(), pair.application) << testPair;
    // The constructor has run one frame; the loaded advert is reported only in a later one.
    rig.step();
    EXPECT_TRUE(rig.service->isLoaded(pair.placement)) << testPair;
    EXPECT_TRUE(rig.buttonShown()) << testPair;
    LogCapture log;
    rig.watchAdvert();
    EXPECT_TRUE(log.contains(LogLevel::Info, std::string("Adverts: showing an advert for ") + pair.placement));
  }
  // Each identifier is a UUID in its 36-character form, and the pairs differ.
  for (const char* id : {kProductionAdverts.application, kProductionAdverts.placement, kTestAdverts.application,
                         kTestAdverts.placement}) {
    const std::string s = id;
    ASSERT_EQ(s.size(), 36u) << s;
    // The groups have 8, 4, 4, 4 and 12 hexadecimal digits, which puts the dashes at positions 8,
    // 13, 18 and 23.
    for (std::size_t i = 0; i < s.size(); ++i)
      EXPECT_TRUE((i == 8 || i == 13 || i == 18 || i == 23) ? s[i] == '-' : std::isxdigit(s[i]) != 0) << s;
  }
  EXPECT_NE(std::string(kProductionAdverts.application), kTestAdverts.application);
  EXPECT_NE(std::string(kProductionAdverts.placement), kTestAdverts.placement);
}

TEST(RewardedAds, AnAdvertWatchedToTheEndAddsTwoStoredLivesAndTheNextOneIsOffered) {
  AdsRig rig;
  EXPECT_FALSE(rig.buttonShown()) << "nothing is reported inside the first frame";
  rig.step();
  ASSERT_TRUE(rig.buttonShown());
  rig.watchAdvert();
  EXPECT_FALSE(rig.buttonShown()) << "hidden by the press";
  EXPECT_TRUE(rig.panelShown());
  rig.stepSeconds(rig.panel->duration);
  EXPECT_EQ(rig.panel->countdown->text, "0");
  EXPECT_EQ(rig.gm->health, 0) << "nothing until the advert is closed";
  rig.closeAdvert();
  EXPECT_FALSE(rig.panelShown());
  EXPECT_EQ(rig.gm->health, 2);
  EXPECT_EQ(rig.hearts->text, "2");
  // Settings are read again from the folder, so the next check sees the stored value and not one
  // held in memory.
  Settings::reload();
  EXPECT_EQ(Settings::getInt(GameManager::kHealthKey), 2);
  EXPECT_TRUE(rig.buttonShown()) << "the service loaded another advert by itself";
}

TEST(RewardedAds, AnAdvertClosedEarlyGrantsNothing) {
  {
    AdsRig rig;
    rig.step();
    rig.watchAdvert();
    rig.stepSeconds(1.0);
    // The countdown is still above zero, so the close that follows counts as an early one.
    EXPECT_EQ(rig.panel->countdown->text, "4");
    rig.closeAdvert();
    EXPECT_EQ(rig.gm->health, 0);
  }
  {
    AdsRig rig(AdsMode::ClosedEarly);
    rig.step();
    rig.watchAdvert();
    // In this mode the service ends the advert by itself and no button is pressed; the extra 0.1 s
    // keeps the check clear of the exact closing frame.
    rig.stepSeconds(LocalAdvertService::kEarlyCloseSeconds + 0.1);
    EXPECT_FALSE(rig.panelShown());
    EXPECT_EQ(rig.gm->health, 0);
  }
}

TEST(RewardedAds, ErrorsAreLoggedAndTheButtonStaysHidden) {
  // Capturing starts before the rig is built, since its constructor already runs start-up and a
  // first frame in which an error could be logged.
  LogCapture log;
  AdsRig rig(AdsMode::Error);
  rig.step(2);
  EXPECT_TRUE(log.contains(LogLevel::Info, std::string("placement: ") + kProductionAdverts.placement +
                                               " error: the advertising service cannot be reached"));
  EXPECT_FALSE(rig.buttonShown());
}

TEST(RewardedAds, ALoadedReportForAnAdvertNotLoadedLeavesTheButtonHidden) {
  AdsRig rig(AdsMode::None);
  rig.step(3);
  EXPECT_FALSE(rig.buttonShown());
  // The report is delivered by hand and names the right placement, but the service holds no
  // advert. The button follows what the service has loaded, not the report alone.
  rig.ads->OnRewardedLoaded(*rig.service, rig.ads->placementId());
  EXPECT_FALSE(rig.buttonShown());
}

TEST(RewardedAds, ARewardWithoutAGameManagerIsLoggedNotACrash) {
  AdsRig rig;
  rig.world.destroy(rig.gm->object());
  // One frame passes so that the manager is gone before the reward arrives.
  rig.step();
  LogCapture log;
  // The true flag says the reward was earned, so the handler gets as far as looking for the
  // manager.
  rig.ads->OnRewardedClosed(*rig.service, {rig.ads->placementId(), true});
  EXPECT_TRUE(log.contains(LogLevel::Error, "RewardedAds: no GameManager is registered; the reward was lost."));
}
