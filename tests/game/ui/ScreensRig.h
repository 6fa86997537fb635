#pragma once
// A headless world with the screen services of the game: fades, dialog
// lines with the sound manager's pool behind them, and the task list, each
// wired the way the testbed wires them.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/text/UiText.h"
#include "game/audio/SoundManager.h"
#include "game/ui/BlackScreen.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"

namespace screens_testing {

using namespace hush;

inline constexpr float kFrame = 1.0f / 60.0f;

inline std::shared_ptr<AudioClip> toneClip(const std::string& name, float seconds) {
  const int rate = 24000;
  std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * rate)));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.1f);
  return std::make_shared<AudioClip>(name, 1, rate, s);
}

struct ScreensRig {
  World world;
  ui::UiGroup* cover = nullptr;
  BlackScreen* fades = nullptr;
  AudioSystem::SoundManager* sound = nullptr;
  DialogSystem* dialogs = nullptr;
  SceneObject* subtitlePanel = nullptr;
  ui::UiText* subtitle = nullptr;
  AudioSource* typingSound = nullptr;
  TaskSystem* tasks = nullptr;
  ui::UiText* taskLine = nullptr;

  // withSound false leaves the sound manager out of the level.
  explicit ScreensRig(bool withSound = true) {
    world.addSystem<AudioServer>();
    world.addSystem<TweenSystem>(world);
    world.beginBuild();
    world.createObject("Camera").addComponent<AudioListener>();
    cover = &world.createObject("Black").addComponent<ui::UiGroup>();
    cover->alpha = 0.0f;
    fades = &world.createObject("Fades").addComponent<BlackScreen>();
    fades->canvasGroup = cover;
    if (withSound) {
      SceneObject& tmpl = world.createObject("SFX Template");
      tmpl.setActive(false);
      sound = &world.createObject("Sound Manager").addComponent<AudioSystem::SoundManager>();
      sound->sfxAudioSource = &tmpl.addComponent<AudioSource>();
    }
    SceneObject& dialogObj = world.createObject("Dialogs");
    dialogs = &dialogObj.addComponent<DialogSystem>();
    subtitlePanel = &world.createObject("Subtitle Panel");
    subtitlePanel->setActive(false);
    subtitle = &world.createObject("Subtitle", subtitlePanel).addComponent<ui::UiText>();
    typingSound = &dialogObj.addComponent<AudioSource>();
    typingSound->clip = toneClip("typing", 30.0f);
    dialogs->dialogText = subtitle;
    dialogs->dialogAudioSoruce = typingSound;
    tasks = &world.createObject("Tasks").addComponent<TaskSystem>();
    taskLine = &world.createObject("Task Line").addComponent<ui::UiText>();
    tasks->taskText = taskLine;
    tasks->tasks = {{"Player", "شروع", {}, {}}, {"Find", "کلید را پیدا کن", {}, {}}};
  }

  void endBuild() { world.endBuild(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
  }
  double now() const { return world.time().time; }
  // Steps until done holds (or about a minute of game time has passed); returns the game time then.
  double runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) step();
    return now();
  }
  // Names of the clips the sound pool plays now.
  std::vector<std::string> voices() const {
    std::vector<std::string> out;
    if (!sound) return out;
    for (const auto& s : sound->activeSFXSources)
      if (s && s->playing() && s->clip) out.push_back(s->clip->name());
    return out;
  }
};

}  // namespace screens_testing
