#pragma once
// A wardrobe, a bed or a cupboard the player hides in. Entering fades to
// black, moves the player inside (shrunk for a low place), freezes walking
// and the head bob and offers the exit button; leaving brings the player
// back to where they stood. The place's "HideBox" volume is what hides the
// player from the enemy's sight.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Sequence.h"
#include "engine/math/Math.h"
#include "game/world/Interactable.h"

class PlayerMovementController;
class PlayerCameraHeadBob;

class HidePlace : public Interactable {
 public:
  HidePlace() { IsInteractionActive = true; }

  bool vertical = false;
  hush::Ref<hush::SceneObject> hidePlace;
  hush::Ref<hush::SceneObject> HelpPointObj;
  hush::Ref<PlayerMovementController> player;
  hush::Ref<PlayerCameraHeadBob> playerCameraHeadBob;
  hush::Vec3 playerLastPosition{0, 0, 0};
  bool isPlayerHide = false;
  // Played from the place as the player goes in (the exit button has its own click); may be empty.
  std::shared_ptr<hush::AudioClip> hideClip;

  // The height scale of a player lying in a low hiding place.
  static constexpr float kLowScale = 0.2f;

  void Interact() override;
  void SetIsPlayerHide(bool value);

 protected:
  void onFirstFrame() override;

 private:
  void entered();
  void exit();
  void left();
  void setPlayerFrozen(bool frozen);
};
