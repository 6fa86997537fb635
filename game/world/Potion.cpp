#include "game/world/Potion.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/ui/DialogSystem.h"
#include "game/world/InventorySystem.h"

namespace {

// Only the order of the stamps matters, across every world of the program.
std::uint64_t nextPickUpStamp = 1;

}  // namespace

void Potion::Interact() {
  // Through the button and through E alike (the base reads the key), the
  // onPickedUp list runs only when the potion really enters the inventory.
  Interactable::Interact();
  InventorySystem& inventory = InventorySystem::Instance();
  const bool wasCarried = carried(inventory);
  inventory.AddItem(this, nullptr);
  if (!wasCarried && carried(inventory)) pickUpStamp_ = nextPickUpStamp++;
  if (Data && Data->Key == kFinalPotionKey) DialogSystem::Instance().PlayDialogOn("findDart", nullptr);
  GameManager::Instance().SavePlayerPosition();
}

bool Potion::carried(const InventorySystem& inventory) const {
  if (!Data) return false;
  auto it = inventory.inventory.find(Data->Key);
  return it != inventory.inventory.end() && it->second.get() == this;
}

void Potion::LoadInitialSavedState() {
  InventoryItem::LoadInitialSavedState();
  pickUpStamp_ = 0;
}

HUSH_REGISTER_TYPES(registerPotion) { registry.component<Potion, InventoryItem>("Potion"); }
