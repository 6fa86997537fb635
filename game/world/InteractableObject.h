#pragma once
// A general-purpose interactable whose action, `intract`, is level data.

#include "engine/physics/RigidBody.h"
#include "engine/reflect/EventList.h"
#include "game/world/Interactable.h"

class InteractableObject : public Interactable {
 public:
  InteractableObject() { IsInteractionActive = true; }

  hush::reflect::EventList intract;

  void Interact() override;
  // The saved placement, held there: its rigid body, if any, turns kinematic.
  void LoadInitialSavedState() override;
  // Sets the activated flag directly (for the level data).
  void Toggleintract(bool value);

 protected:
  void onFirstFrame() override;

 private:
  hush::Ref<hush::RigidBody> rb;
};
