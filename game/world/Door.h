#pragma once
// A hinged door: its pivot turns from (0, -90, 0), shut, to (0, 0, 0), open.
// Interact runs the level data's onInteract (which may swing it through
// RotateDoor); a locked door refuses to swing and says so.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/EventList.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "game/world/Interactable.h"

class Door : public Interactable {
 public:
  Door() { IsInteractionActive = true; }

  hush::Ref<hush::SceneObject> doorPivot;
  float duration = 1.0f;
  hush::Ease easeType = hush::Ease::OutQuad;
  hush::reflect::EventList onInteract;
  std::shared_ptr<hush::AudioClip> OpenDoorClip;
  bool locked = false;
  bool isOpen = false;
  bool isMoving = false;

  void Interact() override;
  void RotateDoor();
  void SetLocked(bool value);
  // Shuts the door quickly, stopping a swing under way.
  void ResetDoor();
  void LoadInitialSavedState() override;

 private:
  hush::TweenHandle swing_;
};
