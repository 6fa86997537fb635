#pragma once
// The items the player carries, by key. A picked-up object stays in the
// level, hidden, and its entry refers to it. No capacity, no order, at most
// one item per key.

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/EventList.h"
#include "game/core/PersistentSingleton.h"

class InventoryItem;

class InventorySystem : public PersistentSingleton<InventorySystem> {
 public:
  std::shared_ptr<hush::AudioClip> pickupSfx;
  std::map<std::string, hush::Ref<InventoryItem>> inventory;

  // Takes the item out of the world; onItemAdded (may be null) runs only when
  // the item was really added.
  void AddItem(InventoryItem* item, const hush::reflect::EventList* onItemAdded);
  void RemoveItem(const std::string& key);
  bool IsItemExist(const std::string& key) const;
  // Empties the inventory and puts its slots back as the level began.
  void ResetInventory();

 protected:
  void onFirstFrame() override;
};
