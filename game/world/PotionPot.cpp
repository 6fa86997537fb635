/*
 * Rebuilds potionKeys from the inventory at each use and then checks it against the recipe, so an
 * attempt does not build on the one before. Taking the potions only reads the inventory; they stay
 * carried, and a wrong order can be tried again. After a success completed_ ends later uses early
 * until LoadInitialSavedState clears it, and successCopy_ remembers the placed copy so that the
 * same restore can destroy it.
 */
#include "game/world/PotionPot.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/world/InventorySystem.h"
#include "game/world/Potion.h"

using namespace hush;

void PotionPot::Interact() {
  Interactable::Interact();
  if (completed_) return;
  takeCarriedPotions();
  CheckPotions();
}

bool PotionPot::inRecipe(const std::string& key) const {
  return std::any_of(potionOrder.begin(), potionOrder.end(), [&](const auto& d) { return d && d->Key == key; });
}

void PotionPot::takeCarriedPotions() {
  std::vector<const Potion*> carried;
  for (const auto& [key, item] : InventorySystem::Instance().inventory)
    if (auto* potion = dynamic_cast<const Potion*>(item.get()); potion && inRecipe(key)) carried.push_back(potion);
  // The map yields items by key, so the stamps restore the pick-up order: keys a and b with stamps
  // 5 and 2 come out as b, a.
  std::sort(carried.begin(), carried.end(),
            [](const Potion* a, const Potion* b) { return a->pickUpStamp() < b->pickUpStamp(); });
  potionKeys.clear();
  for (const Potion* p : carried) potionKeys.push_back(p->Data->Key);
}

void PotionPot::CheckPotions() {
  // Too few potions is no wrong order: with two of three carried, nothing is logged and potionKeys
  // stays.
  if (potionKeys.size() != potionOrder.size()) return;
  for (std::size_t i = 0; i < potionKeys.size(); ++i) {
    if (!potionOrder[i] || potionKeys[i] != potionOrder[i]->Key) {
      log::info("Potions are not in the right order!");
      potionKeys.clear();
      return;
    }
  }
  // Set before onComplate runs, so a listener that uses the pot again returns early in Interact.
  completed_ = true;
  placeSuccessPotion();
  onComplate.invoke();
}

void PotionPot::placeSuccessPotion() {
  if (!successPotion || !successPotionPosition) {
    log::warning("PotionPot: " + object().name() + " has no success potion or position to place it at.");
    return;
  }
  SceneObject& copy = world().instantiate(successPotion->object(), successPotionPosition.get());
  copy.transform().setLocalPosition({0, 0, 0});
  // The template may wait hidden in the level; its copy is there to be taken.
  copy.setActive(true);
  successCopy_ = &copy;
}

void PotionPot::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  potionKeys.clear();
  completed_ = false;
  // The copy is this pot's own; the inventory, reset with the rest, lets go of it.
  if (SceneObject* copy = successCopy_.get()) world().destroy(*copy);
  successCopy_ = nullptr;
}

HUSH_REGISTER_TYPES(registerPotionPot) {
  registry.component<PotionPot, Interactable>("PotionPot")
      .field("potionOrder", &PotionPot::potionOrder)
      .field("successPotion", &PotionPot::successPotion)
      .field("successPotionPosition", &PotionPot::successPotionPosition)
      .field("onComplate", &PotionPot::onComplate)
      .field("potionKeys", &PotionPot::potionKeys)
      .op("CheckPotions", &PotionPot::CheckPotions);
}
