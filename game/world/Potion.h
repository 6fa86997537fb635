#pragma once
// A potion, a pick-up: picking it up also records a checkpoint, and the
// final potion ("finalpotion") plays "findDart". Each potion remembers when
// it entered the inventory, so a potion pot can take the carried potions in
// the order they were found.

#include <cstdint>

#include "game/world/InventoryItem.h"

class InventorySystem;

class Potion : public InventoryItem {
 public:
  static constexpr const char* kFinalPotionKey = "finalpotion";

  Potion() { IsInteractionActive = true; }

  void Interact() override;
  void LoadInitialSavedState() override;

  // Rises with every pick-up; 0 while the potion has never been carried.
  std::uint64_t pickUpStamp() const { return pickUpStamp_; }
  // Whether the inventory holds this very potion (not another of its key).
  bool carried(const InventorySystem& inventory) const;

 private:
  std::uint64_t pickUpStamp_ = 0;
};
