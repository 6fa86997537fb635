/*
 * Connects the item's use and restart to the inventory, with Data's Key as the link.
 */
#include "game/world/InventoryItem.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/world/InventorySystem.h"

using namespace hush;

void InventoryItem::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  // Erasing a key that is not carried does nothing, so this also suits items never picked up.
  if (Data) InventorySystem::Instance().RemoveItem(Data->Key);
}

void InventoryItem::pickUp() {
  Interactable::Interact();
  InventorySystem::Instance().AddItem(this, nullptr);
}

void InventoryItem::onCollisionBegin(const Contact& contact) {
  SceneObject* other = contact.otherObject.get();
  // A contact without another object counts as leaving the platform, too.
  if (other && contact.otherTag == "MovingPlatform")
    object().setParent(other, true);
  else
    object().setParent(nullptr, true);
}

HUSH_REGISTER_TYPES(registerInventoryItem) {
  registry.component<InventoryItem, Interactable>("InventoryItem").field("onPickedUp", &InventoryItem::onPickedUp);
}
