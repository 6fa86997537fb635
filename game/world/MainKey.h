#pragma once
// The main key, a pick-up; the chest opens while it is carried ("mainkey").

#include "game/world/InventoryItem.h"

class MainKey : public InventoryItem {
 public:
  MainKey() { IsInteractionActive = true; }
  void Interact() override;
};
