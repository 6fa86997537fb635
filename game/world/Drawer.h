#pragma once
// A drawer that slides out along its local x axis by `distance` and back in,
// one slide per use (the E key or the interaction button), each with its
// own sound from the drawer.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/tween/TweenHandle.h"
#include "game/world/Interactable.h"

class Drawer : public Interactable {
 public:
  Drawer() { IsInteractionActive = true; }

  float distance = 1.0f;
  float duration = 1.0f;
  bool slided = false;
  float initialDistance = 0.0f;  // local x when shut
  bool isMoving = false;
  // Played from the drawer as it starts to slide out, and in; either may be empty.
  std::shared_ptr<hush::AudioClip> openClip;
  std::shared_ptr<hush::AudioClip> closeClip;

  void Interact() override;
  // Back in and shut, so the next slide moves it out.
  void LoadInitialSavedState() override;

 protected:
  void onFirstFrame() override;

 private:
  void slide();
  hush::TweenHandle slide_;
};
