#pragma once
// The shipped testbed in a headless world as the program sets it up, with a
// player's hands: stand somewhere, look at a point, tap a key, wait.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerInteraction.h"
#include "game/world/Interactable.h"

namespace testbed {

constexpr float kFrame = 1.0f / 60.0f;

struct TestbedRig {
  hush::World world;
  hush::SceneObject* player = nullptr;
  hush::SceneObject* camera = nullptr;

  TestbedRig() {
    hush::EngineConfig config;
    config.mode = hush::RunMode::Headless;
    hush::installSystems(world, config);
    hush::LevelLoadResult level = hush::LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
    EXPECT_TRUE(level.ok) << level.error;
    player = world.find("/Testbed/Player");
    camera = world.find("/Testbed/Player/Head/Camera");
    step();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  void runFor(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }
  // Steps until done() holds or the limit has passed; the game time then.
  double runUntil(const std::function<bool()>& done, float limitSeconds) {
    for (int i = 0; i < static_cast<int>(limitSeconds / kFrame) && !done(); ++i) step();
    return world.time().time;
  }
  hush::SceneObject& at(const std::string& path) {
    hush::SceneObject* o = world.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Puts the player's capsule (its centre) at p, as a teleport does.
  void placeAt(const hush::Vec3& p) {
    auto* cc = player->getComponent<hush::CharacterController>();
    cc->setEnabled(false);
    player->transform().setPosition(p);
    cc->setEnabled(true);
    step();
  }
  void standAt(float x, float z) { placeAt({x, 0.98f, z}); }
  // Turns the body and tilts the camera so the view's centre is on target.
  void face(const hush::Vec3& target) {
    const hush::Vec3 d = target - camera->transform().position();
    player->transform().setEulerAngles({0, glm::degrees(std::atan2(d.x, d.z)), 0});
    const float pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    camera->getComponent<PlayerCameraController>()->pitch = pitch;
    camera->transform().setLocalEulerAngles({pitch, 0, 0});
    step(12);
  }
  // Stands at (x, z) and looks at the point; returns what the view ray activated.
  Interactable* lookAt(float x, float z, const hush::Vec3& target) {
    standAt(x, z);
    face(target);
    return world.findComponent<PlayerInteraction>()->lastInteractableObject.get();
  }
  // A left click at a screen point (pixels from the bottom left); its
  // handlers run in the frame after it.
  void click(hush::Vec2 at) {
    auto* input = world.system<hush::InputSystem>();
    input->queue(hush::InputEvent::mouseMove(at));
    input->queue(hush::InputEvent::mouseDown(hush::MouseButton::Left));
    step();
    input->queue(hush::InputEvent::mouseUp(hush::MouseButton::Left));
    step(2);
  }
  bool shown(const char* path) const {
    hush::SceneObject* o = world.find(path);
    return o && o->activeInScene();
  }
  void tap(hush::Key k) {
    world.system<hush::InputSystem>()->queue(hush::InputEvent::keyDown(k));
    step();
    world.system<hush::InputSystem>()->queue(hush::InputEvent::keyUp(k));
    step();
  }
};

}  // namespace testbed
