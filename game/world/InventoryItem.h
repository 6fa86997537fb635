#pragma once
// An interactable that the inventory can carry, keyed by its Data's Key.
// It rides objects tagged "MovingPlatform" it lands on, and leaves them at
// its next contact with anything else.

#include "engine/reflect/EventList.h"
#include "game/world/Interactable.h"

class InventoryItem : public Interactable {
 public:
  InventoryItem() { IsInteractionActive = true; }

  // Run each time the item really enters the inventory (a slot to show it,
  // say); the level data fills it.
  hush::reflect::EventList onPickedUp;

  void LoadInitialSavedState() override;

 protected:
  // The base interaction (its log), then into the inventory: what every
  // plain pick-up does when used.
  void pickUp();
  void onCollisionBegin(const hush::Contact& contact) override;
};
