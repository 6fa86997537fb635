#pragma once
// The battery, a pick-up; the key grid device takes it ("Battery").

#include "game/world/InventoryItem.h"

class Battery : public InventoryItem {
 public:
  Battery() { IsInteractionActive = true; }
  void Interact() override;
};
