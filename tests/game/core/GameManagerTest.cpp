/*
 * Plays a fixture level headless and checks what a death costs and what is put back afterwards:
 * lives, doors, player, enemy and menu. Flow points the settings at a private folder, loads the
 * level and runs the first frame. A test then stages a death with die(), asks the game manager for
 * a continue (LoadLastState) or a full reset (LoadInitialGameState), and steps the world until
 * loading turns false. Settings and the UI and task instances are shared by the whole process, so
 * Flows must not overlap. The last test needs no world: it kills child processes while they write
 * the stored lives.
 */
#include "game/core/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <random>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/RunReport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/ui/text/UiText.h"
#include "game/enemy/Agent.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "engine/render/Outline.h"
#include "game/world/Door.h"
#include "game/world/Interactable.h"
#include "game/world/InventoryItem.h"
#include "game/world/InventorySystem.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kFlow = std::string(HUSH_TEST_DIR) + "/fixtures/flow";

// A stored-settings folder of the test's own.
struct DataFolder {
  std::filesystem::path path;
  // Settings has one directory for the whole process, so two of these must not be alive together.
  // The process id and the counter keep folders apart between runs and tests. A storedLives of -1
  // writes nothing, which is not the same as storing 0.
  explicit DataFolder(int storedLives = -1) {
    static int n = 0;
    path = std::filesystem::temp_directory_path() /
           ("hush_flow_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    Settings::setDirectory(path);
    if (storedLives >= 0) Settings::setInt(GameManager::kHealthKey, storedLives);
  }
  ~DataFolder() {
    Settings::setDirectory({});
    std::filesystem::remove_all(path);
  }
  // What another run of the program would read.
  int stored() const {
    Settings::reload();
    return Settings::getInt(GameManager::kHealthKey);
  }
};

struct Flow {
  // First in the struct, so the settings point at the test's folder before the world is built and
  // until it is destroyed.
  DataFolder data;
  World world;
  GameManager* gm = nullptr;
  Agent* enemy = nullptr;
  SceneObject* player = nullptr;

  explicit Flow(int storedLives = -1, std::function<void(Flow&)> beforeFirstFrame = nullptr) : data(storedLives) {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    LevelLoadResult level = LevelLoader::load(world, kFlow);
    EXPECT_TRUE(level.ok) << level.error;
    gm = world.findComponent<GameManager>();
    enemy = world.findComponent<Agent>(true);
    player = world.find("/Player");
    // The hook runs after the level is loaded but ahead of the first frame, the place to change
    // what start-up code reads, such as the playlist.
    if (beforeFirstFrame) beforeFirstFrame(*this);
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  double now() const { return world.time().time; }
  // Steps until the condition holds (at most a limit); the game time then.
  double runUntil(const std::function<bool()>& done, float limitSeconds = 200.0f) {
    // The condition is asked before each step, so nothing runs if it already holds. Reaching the
    // limit is not reported: the caller has to check the outcome itself.
    for (int i = 0; i < static_cast<int>(limitSeconds / kFrame) && !done(); ++i) step();
    return now();
  }
  // Rounded because a quotient such as 1.2 / kFrame can fall just short of 72, and a plain cast
  // would then lose a frame.
  void settle(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }
  std::string hearts() const { return world.find("/UI/Hearts")->getComponent<ui::UiText>()->text; }
  void die() {
    // As the enemy's landed attack leaves things: enemy off, lose panel open.
    enemy->object().setActive(false);
    UIController::Instance().OpenLosePanel();
  }
};

}  // namespace

TEST(GameManagerTest, AFirstRunShowsNoLivesAndRefusesAContinueWhileAResetStillWorks) {
  Flow f;
  EXPECT_EQ(f.gm->health, 0);
  EXPECT_EQ(f.hearts(), "0");
  f.die();
  LogCapture log;
  f.gm->LoadLastState();
  EXPECT_TRUE(log.contains(LogLevel::Info, "health is zero play from start!"));
  EXPECT_FALSE(f.gm->loading);
  f.gm->LoadInitialGameState();
  EXPECT_TRUE(f.gm->loading);
  f.runUntil([&] { return !f.gm->loading; });
  EXPECT_FALSE(f.gm->loading);
  EXPECT_TRUE(UIController::Instance().menuShown());
}

TEST(GameManagerTest, AnAdvertsTwoLivesGiveTwoContinuesAndEveryChangeIsStored) {
  Flow f;
  f.gm->UpdateHealth(2);
  EXPECT_EQ(f.hearts(), "2");
  EXPECT_EQ(f.data.stored(), 2);
  // A continue costs one life, so 2 goes to 1 and then to 0, on screen and in the file alike; the
  // call after the loop is refused.
  for (int expected : {1, 0}) {
    f.die();
    f.gm->LoadLastState();
    ASSERT_TRUE(f.gm->loading);
    f.runUntil([&] { return !f.gm->loading; });
    EXPECT_EQ(f.gm->health, expected);
    EXPECT_EQ(f.hearts(), std::to_string(expected));
    EXPECT_EQ(f.data.stored(), expected);
    EXPECT_FALSE(UIController::Instance().loseShown());
  }
  f.gm->LoadLastState();
  EXPECT_FALSE(f.gm->loading) << "no lives left";
}

TEST(GameManagerTest, TheStoredLivesAreReadBeforeTheFirstFrame) {
  Flow f(5);
  EXPECT_EQ(f.gm->health, 5);
  EXPECT_EQ(f.hearts(), "5");
}

TEST(GameManagerTest, AContinueBeforeAnyCheckpointGoesToTheOriginAndLaterOnesToTheCheckpoint) {
  Flow f(3);
  f.player->transform().setPosition({4, 0, -2});
  f.die();
  f.gm->LoadLastState();
  f.runUntil([&] { return !f.gm->loading; });
  // The player starts this level at (0, 0, 8), so the origin stands for a checkpoint not yet set,
  // not for a return to the start.
  EXPECT_EQ(f.player->transform().position(), Vec3(0, 0, 0));

  f.player->transform().setPosition({-3, 0, 5});
  f.gm->SavePlayerPosition();
  f.player->transform().setPosition({6, 0, 6});
  f.die();
  f.gm->LoadLastState();
  f.runUntil([&] { return !f.gm->loading; });
  EXPECT_EQ(f.player->transform().position(), Vec3(-3, 0, 5));
}

TEST(GameManagerTest, AfterAContinueTheEnemyReturnsBetweenSixtyAndNinetyNineSecondsOrAtOnceDuringHide) {
  for (bool hide : {false, true}) {
    Flow f(3);
    if (hide) {
      TaskSystem::Instance().CompleteTask("Walk");
      ASSERT_EQ(TaskSystem::Instance().currentKey(), "Hide");
    }
    f.die();
    f.gm->LoadLastState();
    const double done = f.runUntil([&] { return !f.gm->loading; });
    const Vec3 spawn(-6, 0, -6);
    EXPECT_LT(glm::distance(f.enemy->transform().position(), spawn), 0.2f);
    if (hide) {
      EXPECT_TRUE(f.enemy->object().activeSelf());
      continue;
    }
    EXPECT_FALSE(f.enemy->object().activeSelf());
    // The limit of 120 s exceeds the longest wait of 99 s, so an enemy that stays away fails the
    // upper bound.
    const double back = f.runUntil([&] { return f.enemy->object().activeSelf(); }, 120.0f);
    const double after = back - done;
    EXPECT_GE(after, 60.0 - kFrame);
    EXPECT_LE(after, 99.0 + 2 * kFrame);
    EXPECT_NEAR(after, std::round(after), 2 * kFrame) << "a whole number of seconds";
  }
}

TEST(GameManagerTest, AFullResetShutsAndLocksEveryDoorShowsTheMenuAndKeepsTheLives) {
  Flow f(4);
  auto* front = f.world.find("/Front Door")->getComponent<Door>();
  auto* back = f.world.find("/Back Door")->getComponent<Door>();
  // The back door is opened and the front one left shut, so the reset has to deal with both
  // states.
  back->RotateDoor();
  f.settle(1.2f);
  ASSERT_TRUE(back->isOpen);
  f.gm->ToggleDoors(false);
  EXPECT_FALSE(front->locked);

  f.die();
  f.gm->LoadInitialGameState();
  f.settle(0.1f);
  f.gm->LoadInitialGameState();  // a second press during the fade
  int completions = 0;
  LogCapture log;
  f.runUntil([&] { return !f.gm->loading; });
  // A second sequence begun 0.1 s after the first would end within this extra half second and
  // raise the count to 2.
  f.settle(0.5f);
  completions = log.count("GameManager: Initial game state loading sequence complete.");
  EXPECT_EQ(completions, 1);
  for (Door* d : {front, back}) {
    EXPECT_FALSE(d->isOpen);
    EXPECT_TRUE(d->locked);
    EXPECT_NEAR(d->doorPivot->transform().localEulerAngles().y, 270.0f, 0.5f);
  }
  // Unlike a continue, a full reset costs no life.
  EXPECT_EQ(f.gm->health, 4);
  EXPECT_EQ(f.data.stored(), 4);
  EXPECT_FALSE(f.player->activeSelf());
  EXPECT_TRUE(f.world.find("/Menu Camera")->activeSelf());
  EXPECT_FALSE(f.world.find("/UI/Buttons")->activeSelf());
  EXPECT_TRUE(UIController::Instance().menuShown());
  EXPECT_FALSE(f.enemy->object().activeSelf());
}

TEST(GameManagerTest, AFullResetCancelsTheEnemysPendingReturn) {
  Flow f(3);
  f.die();
  f.gm->LoadLastState();
  f.runUntil([&] { return !f.gm->loading; });
  f.die();
  f.gm->LoadInitialGameState();
  f.runUntil([&] { return !f.gm->loading; });
  // The return is due 60 to 99 s after the continue, so a timer that survived the reset would have
  // fired within these 100 s.
  f.settle(100.0f);
  EXPECT_FALSE(f.enemy->object().activeSelf()) << "the enemy never wakes behind the menu";
}

TEST(GameManagerTest, AContinueAskedForWhileAFadeRunsStillCompletes) {
  Flow f(2);
  f.die();
  BlackScreen::Instance().FadeIn(nullptr, 1.0f);  // something else is fading
  f.settle(0.2f);
  // The other fade has 0.8 s left. A continue that got lost behind it would still be loading at
  // the 5 s limit.
  f.gm->LoadLastState();
  ASSERT_TRUE(f.gm->loading);
  f.runUntil([&] { return !f.gm->loading; }, 5.0f);
  EXPECT_FALSE(f.gm->loading);
  EXPECT_EQ(f.gm->health, 1);
}

TEST(GameManagerTest, TheStartRoadPlacesTheEnemyShowsTheButtonsAndClearsWithTheTeleportsFade) {
  Flow f;
  UIController::Instance().GameStart();
  f.world.find("/Garage Block")->setActive(true);
  LogCapture log;
  const double started = f.runUntil([&] { return log.contains(LogLevel::Info, "GameManager: game started."); });
  // The frame run by Flow, 1.0 s, 0.5 s and two more frames add up to 1.55 s, with three frames
  // allowed either way.
  EXPECT_NEAR(started, 1.0 / 60 + 1.0 + 0.5 + 2 * kFrame, 3 * kFrame);
  EXPECT_FALSE(f.world.find("/Garage Block")->activeSelf());
  EXPECT_FALSE(f.enemy->object().activeSelf());
  EXPECT_LT(glm::distance(f.enemy->transform().position(), Vec3(-6, 0, -6)), 0.2f);
  EXPECT_TRUE(f.world.find("/UI/Buttons")->activeSelf());
  EXPECT_EQ(f.player->transform().position(), Vec3(0, 0, 8)) << "back at its start";
}

TEST(GameManagerTest, ThePlaylistPlaysEachClipInOrderThenStartsAgainAfterATenthOfASecond) {
  auto clip = [](const char* name, float seconds) {
    return std::make_shared<AudioClip>(name, 1, 8000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.1f));
  };
  Flow f(0, [&](Flow& flow) { flow.gm->musicSource = {clip("one", 1.0f), clip("two", 0.5f)}; });
  std::vector<std::pair<std::string, double>> starts;
  std::string last;
  for (int i = 0; i < static_cast<int>(3.4f / kFrame); ++i) {
    f.step();
    auto* sound = AudioSystem::SoundManager::TryGetInstance();
    ASSERT_NE(sound, nullptr);
    AudioSource* src = nullptr;
    for (auto& s : {sound->musicAudioSourceA, sound->musicAudioSourceB})
      if (s && s->clip && s->playing()) src = s.get();
    if (!src) continue;
    // A start shows as a new clip name or a position under 0.05 s. The second holds for several
    // frames of one start, so a repeat of the same name within 0.2 s is dropped.
    if (src->clip->name() != last || src->playbackTime() < 0.05f) {
      if (starts.empty() || starts.back().first != src->clip->name() || f.now() - starts.back().second > 0.2)
        starts.emplace_back(src->clip->name(), f.now());
      last = src->clip->name();
    }
  }
  // Counted from the first, starts are due at 0, 1.0, 1.6 and 2.6 s: the 0.1 s pause comes after
  // the last clip, not between the two. Stepping for 3.4 s reaches past the fourth.
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(starts[0].first, "one");
  EXPECT_EQ(starts[1].first, "two");
  EXPECT_EQ(starts[2].first, "one");
  EXPECT_NEAR(starts[1].second - starts[0].second, 1.0, 2 * kFrame);
  EXPECT_NEAR(starts[2].second - starts[1].second, 0.5 + 0.1, 2 * kFrame);
}

TEST(GameManagerTest, TheRunReportTellsLivesCarriedItemsTheEnemyHidingAndHowTheRunWent) {
  Flow f(2);
  auto report = [&] { return nlohmann::json::parse(app::RunReport::json(f.world, 1))["game"]; };
  auto g = report();
  EXPECT_EQ(g["lives"], 2);
  EXPECT_EQ(g["inventory"], nlohmann::json::array());
  EXPECT_EQ(g["enemy"], "patrolling");
  EXPECT_EQ(g["hidden"], false);
  EXPECT_EQ(g["won"], false);
  EXPECT_EQ(g["deaths"], 0);
  // Added in reverse, so the sorted report cannot simply be the order of insertion.
  for (const char* key : {"b_key", "a_key"}) {
    SceneObject& o = f.world.createObject(key);
    auto& item = o.addComponent<InventoryItem>();
    item.Data = std::make_shared<ItemData>();
    item.Data->Key = key;
    InventorySystem::Instance().AddItem(&item, nullptr);
  }
  f.enemy->object().setActive(false);
  g = report();
  EXPECT_EQ(g["inventory"], nlohmann::json::array({"a_key", "b_key"})) << "sorted";
  EXPECT_EQ(g["enemy"], "inactive");
}

TEST(GameManagerTest, AnObjectHiddenAtTheStartIsHiddenAgainWhereItWasAfterARestart) {
  SceneObject* potion = nullptr;
  Flow f(0, [&](Flow& flow) {
    // Hidden before the first frame, so its components have not started when play begins. Its
    // place has to be noted without them, or the reset could bring back (5, 1, 5) instead of (1,
    // 0, 1).
    potion = &flow.world.createObject("Late Potion");
    potion->transform().setPosition({1, 0, 1});
    potion->addComponent<Outline>();
    potion->addComponent<Interactable>();
    potion->setActive(false);
  });
  // Shown and carried off during play: its creation step runs only now.
  potion->setActive(true);
  potion->transform().setPosition({5, 1, 5});
  f.step();
  f.die();
  f.gm->LoadInitialGameState();
  f.runUntil([&] { return !f.gm->loading; });
  EXPECT_FALSE(potion->activeSelf());
  EXPECT_EQ(potion->transform().position(), Vec3(1, 0, 1));
}

TEST(GameManagerTest, TheStoredLivesSurviveTheProgramBeingKilledInTheMiddleOfAWrite) {
  DataFolder data;
  Settings::setInt(GameManager::kHealthKey, 0);
  std::mt19937 random(7);
  int lastSeen = 0;
  for (int round = 0; round < 40; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends by the kill or by _exit and so does not run DataFolder's destructor, which
    // would delete the folder the parent still reads.
    if (child == 0) {
      // The program raising its lives as fast as it can, until it is killed;
      // it says so once its first write is done, so that a loaded machine
      // that is slow to schedule it still gets it killed mid-write.
      ::close(started[0]);
      Settings::reload();
      int lives = Settings::getInt(GameManager::kHealthKey) + 1;
      Settings::setInt(GameManager::kHealthKey, lives);
      const char byte = 1;
      if (::write(started[1], &byte, 1) != 1) ::_exit(1);
      for (++lives;; ++lives) Settings::setInt(GameManager::kHealthKey, lives);
    }
    ::close(started[1]);
    // With its own write end closed, the parent reads end of file if the child dies early, and the
    // 20 s limit covers a child that hangs.
    pollfd ready{started[0], POLLIN, 0};
    char byte = 0;
    const bool wrote = ::poll(&ready, 1, 20000) == 1 && ::read(started[0], &byte, 1) == 1;
    ::close(started[0]);
    // The failed assertion below returns from the test, so the child is killed and reaped first.
    if (!wrote) ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(wrote) << "round " << round << ": the child never wrote";
    ::usleep(random() % 3000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by signal shows that the child was still in its loop and had not left through _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    LogCapture log;
    const int lives = data.stored();
    EXPECT_FALSE(log.contains(LogLevel::Warning, "corrupt")) << "round " << round;
    // Each child counts up from the value it finds stored, so the number can rise between rounds
    // but not fall; a broken write would show as a drop.
    EXPECT_GE(lives, lastSeen) << "an old or a new value, never a broken one";
    lastSeen = lives;
  }
  EXPECT_GT(lastSeen, 0) << "the children did write";
}
