#include <gtest/gtest.h>

#include "engine/nav/NavigationSystem.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/player/PlayerMovementController.h"
#include "game/player/PlayerMovingSfx.h"
#include "game/ui/BlackScreen.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kLevel = std::string(HUSH_SOURCE_DIR) + "/levels/testbed";

// The shipped testbed level in a world set up as the headless program sets it up.
struct Testbed {
  World world;
  SceneObject* player = nullptr;
  PlayerMovementController* mover = nullptr;

  explicit Testbed(bool touch = false) {
    EngineConfig config;
    config.mode = RunMode::Headless;
    config.touch = touch;
    installSystems(world, config);
    LevelLoadResult level = LevelLoader::load(world, kLevel);
    EXPECT_TRUE(level.ok) << level.error;
    mover = world.findComponent<PlayerMovementController>();
    if (mover) player = &mover->object();
    // The level opens on the intro and the menu, seen through the menu camera;
    // these cases play from where the start cut-scene hands over to the player.
    for (const char* path : {"/Screens/Intro Video", "/Screens/Menu", "/Story/Menu Camera"})
      if (SceneObject* o = world.find(path)) o->setActive(false);
  }
  void play(const std::string& script) { world.system<InputSystem>()->playScript(InputScript::parse(script)); }
  void step(int n = 1, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  Vec3 at() const { return player->transform().position(); }
  void placeAt(const Vec3& p, float yaw = 0.0f) {
    player->getComponent<CharacterController>()->setEnabled(false);
    player->transform().setPosition(p);
    player->transform().setRotation(math::euler(0.0f, yaw, 0.0f));
    player->getComponent<CharacterController>()->setEnabled(true);
  }
  // Holds W for `seconds` at `fps`, from `from` facing `yaw`, after half a
  // second to settle; returns how far the player got on the ground plane.
  // `airborne` counts the frames that ended off the ground.
  float walkFor(const Vec3& from, float yaw, int fps, float seconds, int* airborne = nullptr) {
    placeAt(from, yaw);
    step(30);
    const Vec3 start = at();
    play("f" + std::to_string(world.time().frame + 1) + " key down W\n");
    const auto* cc = player->getComponent<CharacterController>();
    for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i) {
      step(1, 1.0f / static_cast<float>(fps));
      if (airborne && !cc->isGrounded()) ++*airborne;
    }
    return glm::length(Vec3(at().x - start.x, 0, at().z - start.z));
  }
  // Names of the clips the sound pool is playing now.
  std::set<std::string> playingClips() {
    std::set<std::string> names;
    for (AudioSource* s : world.findComponents<AudioSource>())
      if (s->playing() && s->clip) names.insert(s->clip->name());
    return names;
  }
};

bool anyContains(const std::set<std::string>& names, const std::string& part) {
  for (const auto& n : names)
    if (n.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(TestbedLevelTest, TheLevelLoadsWithThePlayerRigAndServicesWired) {
  Testbed t;
  ASSERT_NE(t.mover, nullptr);
  EXPECT_EQ(t.player->tag(), "Player");
  t.step();
  SceneObject* camera = t.world.find("/Testbed/Player/Head/Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->parent()->parent(), t.player);
  EXPECT_TRUE(camera->getComponent<RigidBody>()->isKinematic);
  ASSERT_NE(t.mover->floatingJoystick.get(), nullptr);
  ASSERT_NE(t.mover->runButton.get(), nullptr);
  EXPECT_FALSE(t.mover->runButton->child(0)->activeSelf());
  BlackScreen* fades = t.world.findComponent<BlackScreen>();
  ASSERT_NE(fades, nullptr);
  ASSERT_NE(fades->canvasGroup.get(), nullptr);
  EXPECT_EQ(fades->canvasGroup->alpha, 0.0f);
  auto* sound = t.world.findComponent<AudioSystem::SoundManager>();
  ASSERT_NE(sound, nullptr);
  EXPECT_NE(sound->sfxAudioSource.get(), nullptr);
  EXPECT_TRUE(anyContains(t.playingClips(), "room_tone"));
  SceneObject* loose = t.world.find("/Testbed/House/Storage/Loose Box");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->tag(), "Qab");
  EXPECT_TRUE(loose->getComponent<RigidBody>()->isKinematic);
}

TEST(TestbedLevelTest, WalkingOnTheShowcaseFloorCoversFiveMetresASecond) {
  Testbed t;
  // 0.6 s ahead is clear: the chair stands 4 m in front of the start.
  t.play("f20 key down W\nf80 key up W\n");
  t.step(20);
  const Vec3 from = t.at();
  t.step(36);
  const Vec3 to = t.at();
  EXPECT_NEAR(glm::length(Vec3(to.x - from.x, 0, to.z - from.z)), 3.0f, 0.05f);
  EXPECT_NEAR(to.y, from.y, 1e-3f);  // stays on the floor
}

// The hall's stairs rise to the west from x = -10.5: eight 0.2 m risers.
TEST(TestbedLevelTest, TheStairsAreClimbedAsFastAsTheFloorWhateverTheFrameRate) {
  for (int fps : {10, 30, 60, 144}) {
    Testbed flat, stairs;
    flat.step();
    stairs.step();
    const float onFloor = flat.walkFor({0, 1.0f, 11.5f}, -90.0f, fps, 0.5f);
    const float upStairs = stairs.walkFor({-10.1f, 1.0f, 11.5f}, -90.0f, fps, 0.5f);
    EXPECT_GT(onFloor, 2.0f) << fps << " fps";
    EXPECT_NEAR(upStairs, onFloor, 0.05f * onFloor) << fps << " fps";
    EXPECT_GT(stairs.at().y, 0.9f + 1.0f) << fps << " fps: climbed five treads or more";
  }
}

TEST(TestbedLevelTest, WalkingDownTheStairsStaysOnTheGroundEveryFrame) {
  for (int fps : {10, 60}) {
    Testbed t;
    t.step();
    int airborne = 0;
    // From the landing (1.6 m) east, down all eight steps onto the hall floor.
    const float covered = t.walkFor({-13.4f, 2.6f, 11.5f}, 90.0f, fps, 0.7f, &airborne);
    EXPECT_GT(covered, 3.0f) << fps << " fps";
    EXPECT_LT(t.at().y, 1.0f) << fps << " fps: down in the hall";
    EXPECT_EQ(airborne, 0) << fps << " fps";
  }
}

TEST(TestbedLevelTest, ASprintFromShiftRunsThenCountsDownOnTheRunButton) {
  Testbed t;
  // Sideways to the left, where the room is clear for 4 m.
  t.play("f10 key down A\nf10 key down LeftShift\nf11 key up LeftShift\nf40 key up A\n");
  t.step(12);
  const Vec3 from = t.at();
  t.step(12);  // 0.2 s at 10 m/s
  EXPECT_NEAR(glm::length(t.at() - from), 2.0f, 0.05f);
  SceneObject* label = t.mover->runButton->child(0);
  const float breath = t.mover->afterRunSFX->length() * 0.5f;
  t.step(static_cast<int>((3.0f + breath) * 60.0f) - 12);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_FALSE(t.mover->runButton->child(1)->activeSelf());
  EXPECT_EQ(label->getComponent<ui::UiText>()->text, "2:00");
  t.step(60);
  EXPECT_EQ(label->getComponent<ui::UiText>()->text, "1:59");
}

TEST(TestbedLevelTest, FootstepsComeFromTheSetOfTheFloorUnderfoot) {
  struct Case {
    Vec3 where;
    const char* set;
  };
  for (const Case& c :
       {Case{{0, 1.1f, -3.6f}, "step_wood"}, Case{{-4, 1.1f, 11.5f}, "step_tile"}, Case{{-12, 2.7f, 17}, "step_carpet"},
        Case{{-1, 1.1f, 20}, "step_concrete"}, Case{{-6, 2.0f, 17.25f}, "step_concrete"}}) {  // the 20 degree ramp
    Testbed t;
    t.step();
    t.placeAt(c.where);
    t.step(30);
    t.player->getComponent<PlayerMovingSfx>()->PlayLayerSound();
    t.step();
    const auto clips = t.playingClips();
    EXPECT_TRUE(anyContains(clips, c.set)) << c.set;
    for (const char* other : {"step_wood", "step_tile", "step_carpet", "step_concrete"})
      if (std::string(other) != c.set) {
        EXPECT_FALSE(anyContains(clips, other)) << c.set << " " << other;
      }
  }
}

// The walk climbs the stairs to the landing, goes down the ramp and slides
// through the 1.1 m corridor at an angle; every room's bounds are entered.
TEST(TestbedLevelTest, TheWalkScriptVisitsEveryRoomAndEndsFarFromTheStart) {
  Testbed t;
  t.world.system<InputSystem>()->playScript(InputScript::load(kLevel + "/walk.input"));
  struct Room {
    const char* name;
    Vec3 lo, hi;
    bool seen = false;
  };
  std::array<Room, 8> rooms{{{"showcase", {-4, 0, -5}, {4, 1.5f, 5}},
                             {"corridor", {1, 0, 5.3f}, {3, 1.5f, 9.2f}},
                             {"hall", {-10, 0, 9.5f}, {10, 1.5f, 13.5f}},
                             {"stairs", {-12.9f, 1.2f, 9.5f}, {-10.5f, 2.4f, 13.5f}},
                             {"landing", {-16, 2.4f, 9.5f}, {-12.9f, 2.6f, 13.5f}},
                             {"bedroom", {-16, 2.4f, 13.7f}, {-8, 2.6f, 19.7f}},
                             {"ramp", {-8, 1.0f, 16.5f}, {-3.6f, 2.4f, 18}},
                             {"narrow corridor", {2.45f, 0, 13.7f}, {3.55f, 1.5f, 15.8f}}}};
  bool storage = false;
  std::set<std::string> steps;
  const Vec3 start = t.at();
  for (int f = 0; f < 760; ++f) {
    t.step();
    const Vec3 p = t.at();
    for (Room& r : rooms)
      if (glm::all(glm::greaterThanEqual(p, r.lo)) && glm::all(glm::lessThanEqual(p, r.hi))) r.seen = true;
    if (p.x > -3.6f && p.x < 4 && p.z > 16 && p.z < 22 && p.y < 1.5f) storage = true;
    for (const std::string& clip : t.playingClips())
      if (clip.find("step_") != std::string::npos) steps.insert(clip.substr(clip.find("step_"), 9));
  }
  // The head bob's footsteps on the way: every floor sounds its own set.
  EXPECT_EQ(steps, (std::set<std::string>{"step_wood", "step_tile", "step_carp", "step_conc"}));
  for (const Room& r : rooms) EXPECT_TRUE(r.seen) << r.name;
  EXPECT_TRUE(storage);
  EXPECT_GT(glm::length(t.at() - start), 12.0f);
}

TEST(TestbedLevelTest, TwoRunsOfTheProgramWithTheWalkPrintTheSameLine) {
  auto run = [] {
    const std::string cmd =
        std::string(HUSH_BINARY) + " --headless --level " + kLevel + " --input " + kLevel + "/walk.input --frames 760";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    return out;
  };
  const std::string first = run();
  EXPECT_NE(first.find("\"Player\""), std::string::npos) << first;
  EXPECT_EQ(first, run());
}

TEST(TestbedLevelTest, BumpingTheLooseBoxOnTheStorageShelfKnocksItDown) {
  Testbed t;
  t.step();
  t.placeAt({2.4f, 0.9f, 19.2f});
  t.play("f30 key down D\nf60 key up D\n");  // sideways into the shelf
  SceneObject* loose = t.world.find("/Testbed/House/Storage/Loose Box");
  ASSERT_NE(loose, nullptr);
  const float shelfHeight = loose->transform().position().y;
  t.step(60);
  EXPECT_FALSE(loose->getComponent<RigidBody>()->isKinematic) << t.at().x << " " << t.at().y << " " << t.at().z;
  t.step(120);
  EXPECT_LT(loose->transform().position().y, shelfHeight - 0.8f);
}

TEST(TestbedLevelTest, DeveloperKeysKillAndReviveTheCameraAndTeleportToTheStorageRoom) {
  Testbed t;
  t.play("f10 key down K\nf11 key up K\nf40 key down K\nf41 key up K\nf60 key down T\nf61 key up T\n");
  SceneObject* camera = t.world.find("/Testbed/Player/Head/Camera");
  ASSERT_NE(camera, nullptr);
  t.step(30);
  EXPECT_FALSE(camera->getComponent<RigidBody>()->isKinematic);  // the death camera is loose
  t.step(15);
  EXPECT_TRUE(camera->getComponent<RigidBody>()->isKinematic);
  EXPECT_EQ(camera->transform().localPosition(), Vec3(0, 0, 0));
  t.step(60);  // half a second of black, then the move
  const Vec3 marker = t.world.find("/Testbed/House/Storage/Teleport Marker")->transform().position();
  EXPECT_NEAR(t.at().x, marker.x, 1e-3f);
  EXPECT_NEAR(t.at().z, marker.z, 1e-3f);
}

TEST(TestbedLevelTest, TheDeathCameraFallsAndComesToRestOnTheFloor) {
  Testbed t;
  t.play("f10 key down K\nf11 key up K\n");
  SceneObject* camera = t.world.find("/Testbed/Player/Head/Camera");
  ASSERT_NE(camera, nullptr);
  t.step(150);
  const Vec3 landed = camera->transform().position();
  t.step(60);
  const Vec3 later = camera->transform().position();
  // The showcase floor is at 0; the camera's block is 0.3 m across.
  EXPECT_NEAR(landed.y, 0.15f, 0.03f) << landed.x << " " << landed.z << " later " << later.x << " " << later.y << " "
                                      << later.z;
  EXPECT_NEAR(glm::length(later - landed), 0.0f, 0.02f) << "still moving";
  EXPECT_GT(glm::length(Vec3(landed.x, 0, landed.z) - Vec3(t.at().x, 0, t.at().z)), 0.1f) << "pushed forward";
}

TEST(TestbedLevelTest, DeveloperKeyLMakesTheFlashlightFlicker) {
  Testbed t;
  t.play("f5 key down L\nf6 key up L\n");
  t.step(10);
  EXPECT_TRUE(t.mover->isFlickering);
  t.step(130);
  EXPECT_FALSE(t.mover->isFlickering);
  EXPECT_TRUE(t.mover->flashlight->enabled());
}

// The desktop's movement reads the keyboard, not the stick: it is not drawn.
TEST(TestbedLevelTest, TheJoystickShowsOnlyWhenTheGameIsPlayedByTouch) {
  for (bool touch : {false, true}) {
    Testbed t(touch);
    t.step();
    ASSERT_NE(t.mover->floatingJoystick.get(), nullptr);
    EXPECT_EQ(t.mover->floatingJoystick->object().activeInScene(), touch) << "touch " << touch;
  }
}

TEST(TestbedLevelTest, TappingTheRunButtonInTouchModeStartsASprint) {
  Testbed t(true);
  t.step();
  ASSERT_TRUE(t.mover->isMobile);
  // Hidden on the menu; the start of play shows it.
  EXPECT_FALSE(t.mover->runButton->activeSelf());
  t.mover->runButton->setActive(true);
  t.step();
  auto corners = t.mover->runButton->getComponent<ui::RectTransform>()->worldCorners();
  const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
  InputSystem& input = *t.world.system<InputSystem>();
  input.queue(InputEvent::mouseMove(centre));
  input.queue(InputEvent::mouseDown(MouseButton::Left));  // finger 0
  t.step();
  input.queue(InputEvent::mouseUp(MouseButton::Left));
  t.step(3);
  EXPECT_FALSE(t.mover->canRun);
  EXPECT_FLOAT_EQ(t.mover->currentMovementSpeed, t.mover->runSpeed);
}

TEST(TestbedLevelTest, NavigationMeshIsBakedAtTheFirstFrameAndReachesEveryFloor) {
  Testbed t;
  t.step();
  NavMesh* mesh = t.world.system<NavigationSystem>()->mesh(t.world);
  ASSERT_NE(mesh, nullptr);
  // Floor points of the showcase room, the hall, the landing, the bedroom and the storage room.
  for (Vec3 p : {Vec3(-2, 0, -2), Vec3(-6, 0, 11.5f), Vec3(-14.5f, 1.6f, 11.5f), Vec3(-12, 1.6f, 17), Vec3(3, 0, 18)}) {
    auto q = mesh->nearestPoint(p, 1.0f);
    EXPECT_TRUE(q) << p.x << "," << p.y << "," << p.z;
  }
  // And the rooms are joined: a path leads from the showcase room up to the bedroom.
  const auto path = mesh->findPath({-2, 0, -2}, {-12, 1.6f, 17});
  ASSERT_GE(path.size(), 2u);
  EXPECT_NEAR(glm::length(path.back() - Vec3(-12, 1.6f, 17)), 0.0f, 0.2f);
}
