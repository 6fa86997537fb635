/*
 * Drives the testbed's screens from the intro to the menu and into play, and from the lose and win
 * panels back to the menu, using queued clicks and keys. Waits are counted in frames of game time,
 * so a check can stand just before or just after a fade or cut-scene changes something. The
 * in-process tests each build their own world; the last test runs the built program instead and
 * reads the JSON report it prints.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Camera.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "tests/game/testbed/TestbedRig.h"

using namespace hush;

namespace {

using testbed::kFrame;

// The testbed driven by the mouse clicks and keys a player would use.
// Screen points are pixels from the bottom-left of the 1280x720 screen.
struct Testbed : testbed::TestbedRig {
  UIController* ui = world.findComponent<UIController>();

  // Rounds to the nearest frame, because the float frame length can leave the quotient just under
  // a whole number: 0.2 s gives about 11.999999, which would truncate to 11 frames; the added half
  // makes it 12.
  void stepFor(double seconds) { step(static_cast<int>(seconds / kFrame + 0.5)); }
  void press(Key k) { tap(k); }
  std::string viewFrom() const {
    Camera* c = Camera::viewCamera(world);
    return c ? c->object().name() : "";
  }
  float black() const { return world.findComponent<BlackScreen>()->canvasGroup->alpha; }
};

// Heights count from the bottom, so 646 is 74 pixels below the top edge.
const Vec2 kSkip{1140, 646};
const Vec2 kMiddleButton{640, 260};  // the start and return buttons
const Vec2 kResetGame{467, 280};

TEST(TestbedScreensTest, OpensOnTheIntroThenTheMenuAndTheStartButtonLeadsIntoPlay) {
  Testbed t;
  ASSERT_NE(t.ui, nullptr);
  EXPECT_TRUE(t.shown("/Screens/Intro Video"));
  EXPECT_TRUE(t.world.find("/Screens/Intro Video")->getComponent<media::VideoPlayer>()->isPlaying());
  EXPECT_TRUE(t.ui->menuShown());
  EXPECT_EQ(t.viewFrom(), "Menu Camera");

  t.click(kSkip);
  EXPECT_FALSE(t.shown("/Screens/Intro Video"));
  t.click(kMiddleButton);
  EXPECT_FALSE(t.ui->menuShown());
  EXPECT_TRUE(t.world.find("/Story/Start Cutscene")->getComponent<media::CutsceneDirector>()->isPlaying());
  EXPECT_EQ(t.viewFrom(), "Glide Camera");

  // The glide ends at 3 s in GameStart: black 1 s later, play begins behind it and the screen clears.
  t.stepFor(3.9);
  // The click adds at most three frames, so about 3.95 s have passed, just short of the 4 s at
  // which play begins. The next 0.2 s crosses that moment, which is why the task changes between
  // the two checks.
  EXPECT_GT(t.black(), 0.9f);
  EXPECT_EQ(t.world.findComponent<TaskSystem>()->currentKey(), "Player");
  t.stepFor(0.2);
  EXPECT_EQ(t.world.findComponent<TaskSystem>()->currentKey(), "Find");
  EXPECT_TRUE(t.shown("/Screens/Subtitle Panel")) << "the \"Start\" line plays";
  EXPECT_EQ(t.viewFrom(), "Camera") << "the player's own camera has the view";
  t.stepFor(1.0);
  EXPECT_EQ(t.black(), 0.0f);
}

TEST(TestbedScreensTest, DeveloperKeysOpenTheLosePanelAndTheWinRoadWhoseReturnBringsBackTheMenu) {
  Testbed t;
  t.click(kSkip);
  // Menu and menu camera are both on after loading; switching them off here makes their return
  // below the work of the restart.
  t.ui->CloseAllPanels();
  t.world.find("/Story/Menu Camera")->setActive(false);

  t.press(Key::F2);
  EXPECT_TRUE(t.ui->loseShown());
  t.stepFor(6.1);
  t.click(kResetGame);
  t.stepFor(0.8);  // the game manager's restart, behind half a second of black
  EXPECT_FALSE(t.ui->loseShown());
  EXPECT_TRUE(t.ui->menuShown());
  EXPECT_EQ(t.viewFrom(), "Menu Camera");

  t.ui->CloseAllPanels();
  t.world.find("/Story/Menu Camera")->setActive(false);
  t.press(Key::F3);
  t.stepFor(2.1);
  EXPECT_EQ(t.viewFrom(), "Final Camera");
  EXPECT_FALSE(t.ui->winShown());
  t.stepFor(7.1);
  EXPECT_TRUE(t.ui->winShown()) << "the final cut-scene ends on the win panel";
  EXPECT_EQ(t.black(), 0.0f);
  t.click(kMiddleButton);
  EXPECT_FALSE(t.ui->winShown());
  EXPECT_TRUE(t.ui->menuShown());
  EXPECT_EQ(t.viewFrom(), "Menu Camera");
}

TEST(TestbedScreensTest, TheHeadlessRunReportsTheTaskAndThePanelsAlongTheStartRoad) {
  auto game = [](int frames) {
    const std::string level = std::string(HUSH_SOURCE_DIR) + "/levels/testbed";
    const std::string cmd = std::string(HUSH_BINARY) + " --headless --touch --level " + level + " --input " + level +
                            "/screens/start.input --frames " + std::to_string(frames) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    // With exceptions off, output that is not JSON becomes a discarded value, and the null
    // returned for it fails the comparison instead of throwing.
    const auto report = nlohmann::json::parse(out, nullptr, false);
    if (!report.is_object() || !report.contains("game")) return nlohmann::json();
    // The screens' part of the report; the rest tells of the play-through.
    return nlohmann::json{{"task", report["game"]["task"]}, {"panels", report["game"]["panels"]}};
  };
  EXPECT_EQ(game(10), nlohmann::json::parse(R"({"task":"Player","panels":{"menu":true,"lose":false,"win":false}})"));
  EXPECT_EQ(game(300), nlohmann::json::parse(R"({"task":"Find","panels":{"menu":false,"lose":false,"win":false}})"));
}

}  // namespace
