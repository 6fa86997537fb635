#pragma once
// The laboratory's recipe box. Used while every listed ingredient is
// carried, it takes them, shows the finished product and its own display of
// the potions, records a checkpoint, completes the task "Exir" and plays
// "LabEnd"; otherwise it plays "Lab". A restart puts it back to waiting.

#include <memory>
#include <vector>

#include "game/world/Interactable.h"

class LabBox : public Interactable {
 public:
  LabBox() { allItemExist = true; }

  hush::Ref<hush::SceneObject> FinalProduct;
  std::vector<hush::Ref<hush::SceneObject>> Potions;
  std::vector<std::shared_ptr<ItemData>> inputPotions;
  bool allItemExist = true;

  void Interact() override;
  void LoadInitialSavedState() override;

 protected:
  void onFirstFrame() override;

 private:
  // Hides the product and the display: the box waiting for its ingredients.
  void showWaiting();
  void setShown(bool shown);
  void checkIngredients();
};
