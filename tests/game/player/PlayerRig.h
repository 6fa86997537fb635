/*
 * Builds a complete player and its surroundings in code and gives tests short handles to the parts
 * they drive or inspect. A fixture inherits from PlayerRig; the constructor adds the systems,
 * builds the object tree, wires the components to one another and runs one frame, so a test body
 * starts with the first frame behind it. From then on tests queue keys with press() and release()
 * and move time with step(). The object tree belongs to `world`, and the pointers here are plain
 * views into it.
 */
#pragma once
// A player as a level builds it, on a floor, in a headless world with every
// system the player needs (input, UI, tweens, physics, audio on the loopback
// device): Player (controller, movement, footsteps) > Head (head bob) >
// Camera (camera look, kinematic body, flashlight).

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/player/PlayerMovementController.h"
#include "game/player/PlayerMovingSfx.h"
#include "game/ui/BlackScreen.h"

namespace hush::testing {

// All rig time is counted in this frame length: 60 steps are one second.
constexpr float kFrame = 1.0f / 60.0f;

// Short clips written as WAV files and loaded back, as a level loads them.
inline std::shared_ptr<AudioClip> makeClip(const std::string& name, float seconds) {
  // One folder per test process: CTest runs tests side by side.
  const auto dir = std::filesystem::temp_directory_path() / ("hush_player_clips_" + std::to_string(::getpid()));
  // Succeeds when the folder is already there, as it is from the second clip on.
  std::filesystem::create_directories(dir);
  const int rate = 24000;
  // Rounded, so that a product a hair below a whole number does not lose a sample: 0.2 s at 24000
  // per second gives 4800.
  std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * rate)));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  // The clip's name is also its file name, so two clips of one name in a process write to the same
  // file.
  const auto file = dir / (name + ".wav");
  AudioClip(name, 1, rate, std::move(s)).save(file);
  return AudioClip::loadFile(file);
}

struct PlayerRig {
  // Must stay the first member: the systems below are created from it in their initialisers, and
  // members are initialised in declaration order.
  World world;
  InputSystem& input = world.addSystem<InputSystem>();
  ui::UiSystem& ui = world.addSystem<ui::UiSystem>();
  TweenSystem& tweens = world.addSystem<TweenSystem>(world);
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();
  AudioServer& audio = world.addSystem<AudioServer>();

  // Filled in by the constructor below. They do not own what they point to and are valid while
  // `world` lives.
  SceneObject* floor = nullptr;
  SceneObject* player = nullptr;
  SceneObject* head = nullptr;
  SceneObject* camera = nullptr;
  PlayerMovementController* mover = nullptr;
  PlayerMovingSfx* footsteps = nullptr;
  PlayerCameraHeadBob* bob = nullptr;
  PlayerCameraController* look = nullptr;
  CharacterController* controller = nullptr;
  RigidBody* cameraBody = nullptr;
  Light* flashlight = nullptr;
  SceneObject* runButton = nullptr;
  ui::UiText* countdown = nullptr;
  ui::UiGroup* cover = nullptr;
  AudioSystem::SoundManager* sound = nullptr;
  // Made before the constructor body runs, so it is ready when the body hands it to the mover. Its
  // length matters to the sprint timing, since the countdown appears halfway through it.
  std::shared_ptr<AudioClip> breath = makeClip("breath", 1.0f);

  PlayerRig() {
    world.setScreen({1280, 720, 96});
    world.beginBuild();
    floor = &world.createObject("Floor");
    // The floor is 1 m thick and centred half a metre down, which puts its top at y 0. It reaches
    // 30 m each way from the middle.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>().size = {60, 1, 60};

    player = &world.createObject("Player");
    player->setTag("Player");
    // A controller 2 m high with its centre at y 1 has its feet on the floor's top at 0.
    player->transform().setPosition({0, 1.0f, 0});
    controller = &player->addComponent<CharacterController>();
    controller->height = 2.0f;
    controller->radius = 0.4f;
    mover = &player->addComponent<PlayerMovementController>();
    footsteps = &player->addComponent<PlayerMovingSfx>();
    head = &world.createObject("Head", player);
    head->transform().setLocalPosition({0, 0.7f, 0});
    bob = &head->addComponent<PlayerCameraHeadBob>();
    camera = &world.createObject("Camera", head);
    camera->addComponent<Camera>().main = true;
    camera->addComponent<AudioListener>();
    look = &camera->addComponent<PlayerCameraController>();
    cameraBody = &camera->addComponent<RigidBody>();
    // Kinematic, so gravity leaves the camera on the head until the death animation releases it.
    cameraBody->isKinematic = true;
    SceneObject& light = world.createObject("Flashlight", camera);
    light.transform().setLocalPosition({0.2f, -0.1f, 0.1f});
    flashlight = &light.addComponent<Light>();
    mover->flashlight = flashlight;
    mover->afterRunSFX = breath;

    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<ui::Canvas>();
    runButton = &world.createObject("Run", &canvas);
    runButton->addComponent<ui::RectTransform>();
    SceneObject& label = world.createObject("Countdown", runButton);
    label.addComponent<ui::RectTransform>();
    countdown = &label.addComponent<ui::UiText>();
    // The countdown is hidden outside the cooldown. It must be created before the icon: label()
    // takes child 0 of the button and icon() child 1.
    label.setActive(false);
    world.createObject("Icon", runButton).addComponent<ui::RectTransform>();
    mover->runButton = runButton;
    SceneObject& black = world.createObject("Black", &canvas);
    black.addComponent<ui::RectTransform>();
    cover = &black.addComponent<ui::UiGroup>();
    // Starts clear; a teleport raises this alpha to black and brings it back to 0.
    cover->alpha = 0.0f;
    world.createObject("Fades").addComponent<BlackScreen>().canvasGroup = cover;

    SceneObject& tmpl = world.createObject("SFX Template");
    tmpl.setActive(false);
    auto& sfx = tmpl.addComponent<AudioSource>();
    sound = &world.createObject("Sound").addComponent<AudioSystem::SoundManager>();
    sound->sfxAudioSource = &sfx;
    world.endBuild();
    // One frame before any test runs, so first-frame set-up is done and the game time is already
    // one frame.
    step();
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  // Only queues the event: the key counts as held from the next step until a release is queued and
  // stepped.
  void press(Key k) { input.queue(InputEvent::keyDown(k)); }
  void release(Key k) { input.queue(InputEvent::keyUp(k)); }
  // Relies on the order of creation under the run button, where the icon is the second child.
  SceneObject& icon() { return *runButton->child(1); }
  SceneObject& label() { return *runButton->child(0); }
  Vec3 flat(const Vec3& v) const { return {v.x, 0, v.z}; }
  // Lets the player land and settle on the floor.
  void land() { step(30); }
};

}  // namespace hush::testing
