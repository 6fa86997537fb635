#include "game/world/LabBox.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"
#include "game/world/InventorySystem.h"

using namespace hush;

void LabBox::onFirstFrame() { showWaiting(); }

void LabBox::setShown(bool shown) {
  for (auto& p : Potions)
    if (p) p->setActive(shown);
  if (FinalProduct) FinalProduct->setActive(shown);
}

void LabBox::showWaiting() {
  allItemExist = true;
  setShown(false);
}

void LabBox::checkIngredients() {
  const InventorySystem& inventory = InventorySystem::Instance();
  allItemExist = true;
  for (const auto& ingredient : inputPotions)
    if (!ingredient || !inventory.IsItemExist(ingredient->Key)) allItemExist = false;
}

void LabBox::Interact() {
  Interactable::Interact();
  checkIngredients();
  if (!allItemExist) {
    DialogSystem::Instance().PlayDialogOn("Lab", nullptr);
    return;
  }
  if (FinalProduct) FinalProduct->setActive(true);
  InventorySystem& inventory = InventorySystem::Instance();
  for (const auto& ingredient : inputPotions)
    if (ingredient) inventory.RemoveItem(ingredient->Key);
  for (auto& p : Potions)
    if (p) p->setActive(true);
  // Letting go of the prompt as well as the flag: the next targeting pass
  // binds the button afresh, once, so one press never runs the box twice.
  DeactivateInteraction();
  GameManager::Instance().SavePlayerPosition();
  TaskSystem::Instance().CompleteTask("Exir");
  DialogSystem::Instance().PlayDialogOn("LabEnd", nullptr);
}

void LabBox::LoadInitialSavedState() {
  // The base restore leaves the box unactivated, so the targeting offers it
  // again on its next pass instead of refusing the first activation.
  Interactable::LoadInitialSavedState();
  showWaiting();
}

HUSH_REGISTER_TYPES(registerLabBox) {
  registry.component<LabBox, Interactable>("LabBox")
      .field("FinalProduct", &LabBox::FinalProduct)
      .field("Potions", &LabBox::Potions)
      .field("inputPotions", &LabBox::inputPotions)
      .field("allItemExist", &LabBox::allItemExist);
}
