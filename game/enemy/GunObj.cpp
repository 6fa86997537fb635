/*
 * Trades an object in the level for the gun the player holds, provided the inventory has the
 * needed item. Without it, Interact plays a hint and changes nothing, so the player can try again.
 */
#include "game/enemy/GunObj.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/ui/DialogSystem.h"
#include "game/world/InventorySystem.h"

using namespace hush;

void GunObj::Interact() {
  if (!InventorySystem::Instance().IsItemExist(kNeededItem)) {
    DialogSystem::Instance().PlayDialogOn("findpotion", nullptr);
    return;
  }
  DialogSystem::Instance().PlayDialogOn("killprofesor", nullptr);
  if (PlayerGun) PlayerGun->setActive(true);
  GameManager::Instance().ToggleHand(false);
  if (FireBtn) FireBtn->setActive(true);
  Interactable::Interact();
  object().setActive(false);
}

// Takes back what Interact handed out, the gun and its button.
void GunObj::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  if (PlayerGun) PlayerGun->setActive(false);
  if (FireBtn) FireBtn->setActive(false);
}

HUSH_REGISTER_TYPES(registerGunObj) {
  registry.component<GunObj, Interactable>("GunObj")
      .field("PlayerGun", &GunObj::PlayerGun)
      .field("FireBtn", &GunObj::FireBtn);
}
