/*
 * Keeps the carried items by key and hides each one's object while it is carried. A restart works
 * on two sides: ResetInventory empties the map and restores the slots, while the items put their
 * own objects back.
 */
#include "game/world/InventorySystem.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"
#include "game/world/InventoryItem.h"
#include "game/world/InventoryItemGui.h"

using namespace hush;

void InventorySystem::AddItem(InventoryItem* item, const reflect::EventList* onItemAdded) {
  if (!item) return;
  if (!item->Data) {
    // Its key is its identity; without one it cannot be carried.
    log::error("InventorySystem: " + item->object().name() + " has no item data and cannot be picked up.");
    return;
  }
  const std::string& key = item->Data->Key;
  // One item per key: a second one with the same key stays in the world, with no sound and no
  // events.
  if (inventory.contains(key)) return;
  inventory.emplace(key, Ref<InventoryItem>(item));
  // Hiding the object runs its onDisable, which also ends its prompt.
  item->object().setActive(false);
  AudioSystem::SoundManager::Instance().PlaySFX(pickupSfx, nullptr, 0.7f, false, 1.0f, false, 0.0f, 20.0f, false);
  // Both event lists run after the entry is stored, so an action that asks IsItemExist for this
  // key finds it.
  if (onItemAdded) onItemAdded->invoke();
  item->onPickedUp.invoke();
  log::info("Item added to inventory: " + item->Data->Title);
}

// Drops the entry alone; the item's object is not shown again here.
void InventorySystem::RemoveItem(const std::string& key) { inventory.erase(key); }

bool InventorySystem::IsItemExist(const std::string& key) const { return inventory.contains(key); }

void InventorySystem::onFirstFrame() {
  // Records the slots' starting state, which ResetInventory relies on to put them back.
  for (InventoryItemGui* slot : world().findComponents<InventoryItemGui>(true)) slot->SaveInitialState();
}

void InventorySystem::ResetInventory() {
  inventory.clear();
  for (InventoryItemGui* slot : world().findComponents<InventoryItemGui>(true)) slot->LoadInitialSavedState();
}

HUSH_REGISTER_TYPES(registerInventorySystem) {
  auto b = registry.component<InventorySystem>("InventorySystem");
  registerSingletonFields(b);
  b.field("pickupSfx", &InventorySystem::pickupSfx)
      // What is carried: each key with the pick-up it came from.
      .stateDigest("inventory",
                   [](const InventorySystem& s, reflect::DigestWriter& w) {
                     // Writes each key followed by its item; an empty inventory gives just the
                     // pair of brackets.
                     w.open('[');
                     for (const auto& [key, item] : s.inventory) {
                       w.text(key);
                       w.reference(item.get());
                     }
                     w.close(']');
                   })
      .call<InventoryItem*>("AddItem", [](InventorySystem& s, InventoryItem* item) { s.AddItem(item, nullptr); })
      .op("RemoveItem", &InventorySystem::RemoveItem)
      .op("ResetInventory", &InventorySystem::ResetInventory);
}
