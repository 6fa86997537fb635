/*
 * Follows UIController through the game's start, losing, winning and interaction prompts, with
 * fades, tasks and dialog lines supplied by ScreensRig. The controller starts a fade and continues
 * in its completion, so most tests call one method, step until a visible effect appears and
 * compare the time taken. The fixture builds the panels and buttons the controller works with and
 * counts cut-scenes by listening for a dialog key in each timeline. One test loads a level fixture
 * instead, to include the real game manager. The last tests remove a service and check that the
 * controller warns and carries on with what remains.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/media/CutsceneDirector.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/text/RtlTextShaper.h"
#include "game/ui/UIController.h"
#include "tests/game/ui/ScreensRig.h"

using namespace hush;
using namespace screens_testing;

namespace {

// Builds a timeline with a single dialog key, which announces through the dialog handler that the
// cut-scene has begun. The 2 s duration keeps the director playing after that key, so isPlaying()
// can still be checked.
media::Timeline dialogAtStart(const std::string& key) {
  media::TimelineTrack track;
  track.kind = media::TrackKind::Dialog;
  media::TimelineKey k;
  k.name = key;
  track.keys.push_back(k);
  media::Timeline t;
  t.tracks.push_back(track);
  t.duration = 2.0;
  return t;
}

class UIControllerTest : public ::testing::Test {
 protected:
  ScreensRig rig;
  UIController* ui = nullptr;
  SceneObject *menu = nullptr, *lose = nullptr, *win = nullptr;
  ui::UiImage *startImage = nullptr, *resetImage = nullptr, *saveImage = nullptr;
  ui::Button *startButton = nullptr, *resetButton = nullptr, *returnButton = nullptr;
  ui::Button *promptButton = nullptr, *exitButton = nullptr;
  ui::UiText* title = nullptr;
  media::CutsceneDirector *startCut = nullptr, *finalCut = nullptr;
  int startCutPlays = 0, finalCutPlays = 0;

  // Tests call this themselves after the fixture is constructed; until then the widget pointers
  // are null. It ends with one frame, after which the controller has opened the menu.
  void build() {
    World& w = rig.world;
    SceneObject& root = w.createObject("UI");
    ui = &root.addComponent<UIController>();
    // The controller is given no pointers to these panels, only children of its own object with
    // these names, so a name changed here has to match the one it looks for.
    auto panel = [&](const char* name) {
      SceneObject& p = w.createObject(name, &root);
      p.setActive(false);
      return &p;
    };
    // The image is what fades, so its address is handed back only where a test watches the alpha.
    auto button = [&](const char* name, SceneObject* parent, ui::UiImage** image) {
      SceneObject& o = w.createObject(name, parent);
      auto* img = &o.addComponent<ui::UiImage>();
      if (image) *image = img;
      return &o.addComponent<ui::Button>();
    };
    menu = panel("Menu");
    lose = panel("Lose Panel");
    win = panel("Win Panel");
    startButton = button("Start btn", menu, &startImage);
    resetButton = button("ResetGame", lose, &resetImage);
    button("StartFromSave", lose, &saveImage);
    returnButton = button("Return", win, nullptr);
    // Hidden at first, so the win test can tell that OpenWinPanel shows it.
    returnButton->object().setActive(false);

    ui->interactionPanel = &w.createObject("Prompt", &root);
    promptButton = &ui->interactionPanel->addComponent<ui::Button>();
    ui->interactionItemTitle = &w.createObject("Title", &root);
    title = &w.createObject("Text", ui->interactionItemTitle.get()).addComponent<ui::UiText>();
    ui->exitBtn = &w.createObject("Exit", &root);
    exitButton = &ui->exitBtn->addComponent<ui::Button>();

    startCut = &w.createObject("Start Cut").addComponent<media::CutsceneDirector>();
    startCut->timeline = dialogAtStart("start cut");
    finalCut = &w.createObject("Final Cut").addComponent<media::CutsceneDirector>();
    finalCut->timeline = dialogAtStart("final cut");
    ui->Startdirector = startCut;
    ui->Finaldirector = finalCut;
    rig.dialogs->dialogs = {{"Start", toneClip("voice-start", 2.0f), "شروع", true, true}};
    rig.endBuild();
    rig.step();
    // Counts the cut-scenes played, in place of the dialog system's handler.
    media::CutsceneDirector::setDialogHandler(w, [this](const std::string& key) {
      if (key == "start cut") ++startCutPlays;
      if (key == "final cut") ++finalCutPlays;
    });
  }
  float black() const { return rig.cover->alpha; }
};

// The start road through the game manager's own start: its teleport fade
// runs when GameStart's 1 s fade-out is asked for, which is refused, so the
// screen stays black through the teleport's 0.5 s and clears over its 0.2 s.
TEST(UIControllerStartRoad, BlacksOutForASecondThenClearsWithTheTeleportsOwnFade) {
  World world;
  EngineConfig config;
  config.mode = RunMode::Headless;
  installSystems(world, config);
  LevelLoadResult level = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/tests/game/core/fixtures/flow");
  ASSERT_TRUE(level.ok) << level.error;
  auto& cover = world.createObject("Black").addComponent<ui::UiGroup>();
  cover.alpha = 0.0f;
  // The level brings its own BlackScreen, which is given the test's cover before the first frame
  // so that its alpha can be read.
  world.findComponent<BlackScreen>()->canvasGroup = &cover;
  world.step(kFrame);
  auto* ui = world.findComponent<UIController>();
  ASSERT_NE(ui, nullptr);
  LogCapture log;
  const double from = world.time().time;
  ui->GameStart();
  // Times are returned relative to the GameStart call, since the world has already run a frame.
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) world.step(kFrame);
    return world.time().time - from;
  };
  const double black = runUntil([&] { return cover.alpha >= 1.0f; });
  EXPECT_NEAR(black, 1.0 + kFrame, 1.5 * kFrame);
  // The menu is closed by the time the screen is black, so the player does not see it vanish.
  EXPECT_FALSE(ui->menuShown());
  const double clearing = runUntil([&] { return cover.alpha < 1.0f; });
  // One second would be the mark of GameStart's own fade-out; the 0.5 s hold belongs to the
  // teleport.
  EXPECT_NEAR(clearing - black, 0.5 + kFrame, 2.5 * kFrame);
  EXPECT_TRUE(log.contains(LogLevel::Info, "GameManager: game started."));
  const double clear = runUntil([&] { return cover.alpha <= 0.0f; });
  // The clearing takes the teleport's 0.2 s, which confirms whose fade was accepted.
  EXPECT_NEAR(clear - clearing, 0.2, 1.5 * kFrame);
  EXPECT_FALSE(log.contains(LogLevel::Warning, "UIController: no GameManager; StartGame is skipped."));
}

TEST_F(UIControllerTest, WithoutAGameManagerTheStartWarnsAndTheRestOfTheRoadRuns) {
  build();
  LogCapture log;
  ui->GameStart();
  // GameStart completes the "Player" task once the screen is black, so "Find" becoming current
  // marks that moment.
  rig.runUntil([&] { return rig.tasks->currentKey() == "Find"; });
  EXPECT_TRUE(log.contains(LogLevel::Warning, "UIController: no GameManager; StartGame is skipped."));
  EXPECT_FALSE(menu->activeSelf());
  // Nothing else fades, so GameStart's own fade-out clears the screen over 1 s.
  const double from = rig.now();
  const double clearAt = rig.runUntil([&] { return black() <= 0.0f; });
  // The extra frame is the one a fade waits before its first step.
  EXPECT_NEAR(clearAt - from, 1.0 + kFrame, 1.5 * kFrame);
}

TEST_F(UIControllerTest, OnePressAfterSeveralMenuOpeningsPlaysTheStartCutSceneOnce) {
  build();
  ui->OpenMenuPanel();
  ui->OpenMenuPanel();
  // The menu has been opened three times, once at start-up and twice here. Each opening replaces
  // the handler; if they added up, one press would start the cut-scene three times.
  EXPECT_EQ(startButton->handlerCount(), 1u);
  startButton->press();
  // The press is handled in the next frame, and the second frame lets the director reach its
  // opening key.
  rig.step(2);
  EXPECT_EQ(startCutPlays, 1);
  EXPECT_TRUE(startCut->isPlaying());
  EXPECT_FALSE(menu->activeSelf());
}

TEST_F(UIControllerTest, ButtonsFadeInFromTransparent) {
  build();
  struct Case {
    const char* name;
    std::function<void()> open;
    ui::UiImage* image;
    double seconds;
  };
  // The menu is already up after build(), so it is closed to make the first case a real opening.
  ui->CloseAllPanels();
  const Case cases[] = {
      {"start button", [&] { ui->OpenMenuPanel(); }, startImage, 1.0},
      {"lose panel: ResetGame", [&] { ui->OpenLosePanel(); }, resetImage, 6.0},
      {"lose panel: StartFromSave", [&] { ui->OpenLosePanel(); }, saveImage, 6.0},
  };
  // The panels are not closed between cases, so the last one reopens a lose panel that has
  // finished fading and shows that its button goes back to transparent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    // The alpha drops inside the call itself, before a frame is drawn, so the button does not
    // flash up opaque.
    EXPECT_FLOAT_EQ(c.image->alpha(), 0.0f);
    const double from = rig.now();
    // Halfway through, the alpha must be well away from both ends; the wide range does not tie the
    // test to one easing curve.
    rig.runUntil([&] { return rig.now() - from >= c.seconds / 2; });
    EXPECT_GT(c.image->alpha(), 0.05f);
    EXPECT_LT(c.image->alpha(), 0.95f);
    const double opaqueAt = rig.runUntil([&] { return c.image->alpha() >= 1.0f; });
    // The lose buttons take 6 s and the start button 1 s, each plus one frame to begin.
    EXPECT_NEAR(opaqueAt - from, c.seconds + kFrame, 1.5 * kFrame);
  }
}

TEST_F(UIControllerTest, LoseButtonsArePressableWhileFadingAndClosingLeavesTheWinPanel) {
  build();
  int resets = 0;
  resetButton->addHandler([&] { ++resets; });
  ui->OpenLosePanel();
  EXPECT_TRUE(lose->activeSelf());
  // Half a second into the 6 s fade the button is still almost transparent, yet a press must
  // count.
  rig.step(30);
  resetButton->press();
  rig.step();
  EXPECT_EQ(resets, 1);
  // The win panel is switched on directly because CloseAllPanels hides the menu and the lose panel
  // but leaves this one alone.
  win->setActive(true);
  ui->CloseAllPanels();
  EXPECT_FALSE(lose->activeSelf());
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(win->activeSelf());
}

TEST_F(UIControllerTest, TheWinRoadPlaysTheFinalCutSceneBehindBlackAndReturnsToTheMenu) {
  build();
  ui->CloseAllPanels();
  win->setActive(true);  // the level data shows the panel
  const double from = rig.now();
  ui->OpenWinPanel();
  EXPECT_TRUE(returnButton->object().activeSelf());
  const double blackAt = rig.runUntil([&] { return finalCutPlays > 0; });
  // The final cut-scene waits for the 2 s fade to finish, so its first image is not seen before
  // the screen is black.
  EXPECT_NEAR(blackAt - from, 2.0 + kFrame, 1.5 * kFrame);
  EXPECT_FLOAT_EQ(black(), 1.0f);
  EXPECT_TRUE(finalCut->isPlaying());
  const double clearAt = rig.runUntil([&] { return black() <= 0.0f; });
  // The screen then clears over 5 s, while the 2 s test timeline runs behind it.
  EXPECT_NEAR(clearAt - blackAt, 5.0 + kFrame, 1.5 * kFrame);

  ui->OpenWinPanel();  // a second arming replaces the handler
  // The second call starts the ending again, so its fades are waited out before the button is
  // pressed.
  rig.runUntil([&] { return !rig.fades->isFading; });
  returnButton->press();
  rig.step();
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(win->activeSelf());
  // Returning opens the menu in the usual way, so its start button begins its fade again from
  // transparent.
  EXPECT_FLOAT_EQ(startImage->alpha(), 0.0f);
  EXPECT_EQ(returnButton->handlerCount(), 1u);
}

TEST_F(UIControllerTest, ThePromptShowsTheShapedTitleAndKeepsItsHandlersUntilCleared) {
  build();
  int touched = 0;
  ui->OpenInteractionPanel();
  ui->SetInteractionOnTouched([&] { ++touched; });
  ui->SetInteractionOnTouched(nullptr);  // an empty action is kept but does nothing
  ui->OpenInteractionTitlePanel("کلید 12");
  EXPECT_TRUE(ui->interactionPanel->activeSelf());
  EXPECT_TRUE(ui->interactionItemTitle->activeSelf());
  EXPECT_EQ(title->text, RtlTextShaper::FixTextForDisplay("کلید 12", true));
  // Shaping replaces the Western digits, so none of the "12" may remain in the label.
  EXPECT_EQ(title->text.find_first_of("0123456789"), std::string::npos);
  promptButton->press();
  rig.step();
  EXPECT_EQ(touched, 1);

  ui->ResetInteractionPanel();
  EXPECT_FALSE(ui->interactionPanel->activeSelf());
  EXPECT_FALSE(ui->interactionItemTitle->activeSelf());
  // Two handlers were added, the counting one and the empty one, and both are still there after
  // the panel is hidden. Only ClearInteractionOnTouched removes them.
  EXPECT_EQ(promptButton->handlerCount(), 2u) << "a reset leaves the prompt's handlers";
  ui->ClearInteractionOnTouched();
  EXPECT_EQ(promptButton->handlerCount(), 0u);
}

TEST_F(UIControllerTest, TheExitButtonKeepsOnlyItsLastActionAndAResetClearsIt) {
  build();
  int first = 0, second = 0;
  ui->ShowExitButton([&] { ++first; });
  // Unlike the prompt, which collects handlers, the exit button replaces its action with each
  // call.
  ui->ShowExitButton([&] { ++second; });
  EXPECT_TRUE(ui->exitBtn->activeSelf());
  exitButton->press();
  rig.step();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ui->TaggleExitButton(false);
  EXPECT_FALSE(ui->exitBtn->activeSelf());
  ui->TaggleExitButton(true);
  // The same reset that keeps the prompt's handlers also hides the exit button and removes its
  // action.
  ui->ResetInteractionPanel();
  EXPECT_FALSE(ui->exitBtn->activeSelf());
  EXPECT_EQ(exitButton->handlerCount(), 0u);
}

TEST_F(UIControllerTest, TheMouseStaysFreeWhileAPanelWithButtonsIsUp) {
  InputSystem& input = InputSystem::of(rig.world);
  build();
  // The controller updates the permission once a frame, so every change of panels below is
  // followed by a step before it is checked.
  rig.step();
  EXPECT_FALSE(input.mouseCaptureAllowed()) << "the menu is up";
  ui->CloseAllPanels();
  rig.step();
  EXPECT_TRUE(input.mouseCaptureAllowed());
  ui->OpenLosePanel();
  rig.step();
  EXPECT_FALSE(input.mouseCaptureAllowed());
  ui->CloseAllPanels();
  // The win panel is activated without going through the controller, so the permission has to come
  // from the panels' actual state and not from a record of calls.
  win->setActive(true);
  rig.step();
  EXPECT_FALSE(input.mouseCaptureAllowed());
}

TEST_F(UIControllerTest, AbsentFadesAreReportedAndTheirStepsSkipped) {
  build();
  rig.world.destroy(rig.fades->object());
  // One frame passes so that the fades are gone before the controller looks for them.
  rig.step();
  LogCapture log;
  ui->GameStart();
  ui->OpenWinPanel();
  // Ninety frames are 1.5 s, longer than the 1 s start fade, so play would have begun by now if it
  // did not depend on the fade.
  rig.step(90);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "UIController: no BlackScreen; the start fade is skipped."));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "UIController: no BlackScreen; the ending is skipped."));
  EXPECT_TRUE(menu->activeSelf()) << "play does not begin without its fade";
  EXPECT_EQ(finalCutPlays, 0);
  EXPECT_EQ(returnButton->handlerCount(), 1u) << "the return button is armed all the same";
}

TEST_F(UIControllerTest, AnAbsentDialogSystemIsReportedAndPlayStillBegins) {
  build();
  rig.world.destroy(rig.dialogs->object());
  rig.step();
  LogCapture log;
  ui->GameStart();
  // The wait ends early only if the task advances, so the missing line must not stop the rest of
  // the start sequence.
  rig.runUntil([&] { return rig.tasks->currentKey() == "Find"; });
  EXPECT_TRUE(log.contains(LogLevel::Warning, "UIController: no DialogSystem; the \"Start\" line is skipped."));
  EXPECT_FALSE(menu->activeSelf());
}

}  // namespace
