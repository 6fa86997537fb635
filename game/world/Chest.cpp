/*
 * Looks up the key in the inventory at each use; the key is not taken out.
 */
#include "game/world/Chest.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/audio/SoundManager.h"
#include "game/ui/DialogSystem.h"
#include "game/world/InventorySystem.h"

void Chest::Interact() {
  Interactable::Interact();
  if (InventorySystem::Instance().IsItemExist("mainkey")) {
    // Switching the object off also runs onDisable, which removes the prompt and the button's
    // binding.
    object().setActive(false);
    AudioSystem::SoundManager::Instance().PlaySFX(openSfx, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
  } else {
    DialogSystem::Instance().PlayDialogOn("FindKay", nullptr);
  }
}

HUSH_REGISTER_TYPES(registerChest) {
  registry.component<Chest, Interactable>("Chest").field("openSfx", &Chest::openSfx);
}
