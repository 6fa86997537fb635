#pragma once
// The gun lying in the level. Without the final potion the player only
// hears that it is needed; with it, the gun goes into the player's hands
// with its fire button, and the pick-up disappears.

#include "game/world/Interactable.h"

class GunObj : public Interactable {
 public:
  GunObj() { IsInteractionActive = true; }

  hush::Ref<hush::SceneObject> PlayerGun;
  hush::Ref<hush::SceneObject> FireBtn;

  // The item that makes the gun usable.
  static constexpr const char* kNeededItem = "finalpotion";

  void Interact() override;
  void LoadInitialSavedState() override;
};
