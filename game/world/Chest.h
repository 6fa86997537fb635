#pragma once
// The chest: opens (its object vanishes, showing what lies inside) while the
// main key is carried; otherwise the player is told to find the key.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "game/world/Interactable.h"

class Chest : public Interactable {
 public:
  Chest() { IsInteractionActive = true; }

  std::shared_ptr<hush::AudioClip> openSfx;

  void Interact() override;
};
