#pragma once
// A headless world with what the usable objects need, wired as a level wires
// them: physics, UI, tweens, audio on the loopback device, the sound pool,
// the interaction prompt of the UI controller, dialog lines, the task list
// and the inventory, and a main camera at the origin looking along +Z with
// the player's interaction ray on it.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Outline.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/player/PlayerInteraction.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"
#include "game/world/InventorySystem.h"
#include "game/world/ItemData.h"

namespace world_testing {

using namespace hush;

inline constexpr float kFrame = 1.0f / 60.0f;

inline std::shared_ptr<AudioClip> tone(const std::string& name, float seconds = 2.0f) {
  const int rate = 24000;
  std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * rate)));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.1f);
  return std::make_shared<AudioClip>(name, 1, rate, s);
}

inline std::shared_ptr<ItemData> item(const std::string& key, const std::string& title) {
  auto d = std::make_shared<ItemData>();
  d->Key = key;
  d->Title = title;
  return d;
}

struct WorldRig {
  World world;
  InputSystem& input = world.addSystem<InputSystem>();
  ui::UiSystem& uiSystem = world.addSystem<ui::UiSystem>();
  TweenSystem& tweens = world.addSystem<TweenSystem>(world);
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();
  AudioServer& audio = world.addSystem<AudioServer>();
  LogCapture log;

  SceneObject* camera = nullptr;
  PlayerInteraction* targeting = nullptr;
  SceneObject* canvas = nullptr;
  UIController* ui = nullptr;
  ui::Button* prompt = nullptr;
  ui::UiText* title = nullptr;
  AudioSystem::SoundManager* sound = nullptr;
  DialogSystem* dialogs = nullptr;
  TaskSystem* tasks = nullptr;
  InventorySystem* inventory = nullptr;
  std::shared_ptr<AudioClip> pickupSound = tone("pickup", 0.5f);

  WorldRig() {
    world.setScreen({1280, 720, 96});
    world.beginBuild();
    camera = &world.createObject("Camera");
    camera->addComponent<Camera>().main = true;
    camera->addComponent<AudioListener>();
    targeting = &camera->addComponent<PlayerInteraction>();

    canvas = &world.createObject("Canvas");
    canvas->addComponent<ui::Canvas>().referenceResolution = {1280, 720};  // one unit a pixel
    ui = &canvas->addComponent<UIController>();
    ui->interactionPanel = &world.createObject("Prompt", canvas);
    ui->interactionPanel->addComponent<ui::RectTransform>();
    prompt = &ui->interactionPanel->addComponent<ui::Button>();
    ui->interactionPanel->setActive(false);
    ui->interactionItemTitle = &world.createObject("Title", canvas);
    ui->interactionItemTitle->addComponent<ui::RectTransform>();
    title = &ui->interactionItemTitle->addComponent<ui::UiText>();
    ui->interactionItemTitle->setActive(false);

    SceneObject& tmpl = world.createObject("SFX Template");
    tmpl.setActive(false);
    sound = &world.createObject("Sound Manager").addComponent<AudioSystem::SoundManager>();
    sound->sfxAudioSource = &tmpl.addComponent<AudioSource>();
    dialogs = &world.createObject("Dialogs").addComponent<DialogSystem>();
    for (const char* key : {"lockedDoor", "FindKay", "Battery"})
      dialogs->dialogs.push_back({key, tone(std::string("voice ") + key), "", false, true});
    tasks = &world.createObject("Tasks").addComponent<TaskSystem>();
    tasks->tasks = {{"Player", "", {}, {}}, {"door", "", {}, {}}};
    inventory = &world.createObject("Inventory").addComponent<InventorySystem>();
    inventory->pickupSfx = pickupSound;
  }

  void endBuild() {
    world.endBuild();
    step();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
  }
  // Enough frames for the interaction ray to be cast again.
  void tick() { step(static_cast<int>(std::ceil(targeting->raycastFrequency / kFrame)) + 1); }

  // A box the ray can hit, its near face at distance z in front of the camera.
  SceneObject& box(const std::string& name, float z, float depth = 0.2f) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition({0, 0, z + depth * 0.5f});
    o.addComponent<BoxCollider>().size = {1.0f, 1.0f, depth};
    return o;
  }
  // An interactable of type T on a box, with its outline, as a level places it.
  template <class T>
  T& place(const std::string& name, float z) {
    SceneObject& o = box(name, z);
    o.addComponent<Outline>();
    return o.addComponent<T>();
  }
  void pressE() {
    input.queue(InputEvent::keyDown(Key::E));
    step();
    input.queue(InputEvent::keyUp(Key::E));
    step();
  }
  // The on-screen interaction button, as a finger presses it.
  void pressPrompt() {
    prompt->press();
    step(2);
  }
  void look(float yawDegrees) { camera->transform().setEulerAngles({0, yawDegrees, 0}); }
  int logged(const std::string& text) const { return log.count(text); }
  // How many sounds of this clip the pool is playing now.
  int playing(const std::string& clip) const {
    int n = 0;
    for (const auto& s : sound->activeSFXSources)
      if (s && s->playing() && s->clip && s->clip->name() == clip) ++n;
    return n;
  }
};

}  // namespace world_testing
