#pragma once
// A second recipe container that cares about order. Used, it takes the
// carried potions that its recipe names, in the order they were picked up,
// and checks them against potionOrder: the wrong order is logged and
// forgotten; the right one places a copy of successPotion at
// successPotionPosition and runs onComplate. It succeeds once per
// play-through; a restart removes the copy.

#include <string>
#include <vector>

#include "engine/reflect/EventList.h"
#include "game/world/InventoryItem.h"

class PotionPot : public Interactable {
 public:
  PotionPot() { IsInteractionActive = true; }

  std::vector<std::shared_ptr<ItemData>> potionOrder;
  hush::Ref<InventoryItem> successPotion;
  hush::Ref<hush::SceneObject> successPotionPosition;
  hush::reflect::EventList onComplate;
  std::vector<std::string> potionKeys;

  void Interact() override;
  void LoadInitialSavedState() override;

  // The ordered check over potionKeys.
  void CheckPotions();
  bool completed() const { return completed_; }

 private:
  // potionKeys from the carried potions the recipe names, in pick-up order.
  void takeCarriedPotions();
  bool inRecipe(const std::string& key) const;
  void placeSuccessPotion();

  bool completed_ = false;
  hush::Ref<hush::SceneObject> successCopy_;
};
