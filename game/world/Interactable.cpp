#include "game/world/Interactable.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ui/UIController.h"

using namespace hush;

void Interactable::onCreate() {
  outline = getComponent<Outline>();
  if (!outline) {
    log::error("Outline component not found on " + object().name() + ". Please add it.");
  } else {
    outline->width = 10.0f;
    outline->setEnabled(false);
  }
  // An object switched on long after the level started (a potion that
  // appears, the held gun) keeps the snapshot the game manager took of it
  // before the first frame: a restart must put back the level's start, not
  // the moment the object first showed.
  if (!snapshotTaken_) SaveInitialState();
}

void Interactable::onFrame() {
  if (IsInteractable && interactKeyWentDown()) Interact();
}

void Interactable::onDisable() { DeactivateInteraction(); }

bool Interactable::interactKeyWentDown() const {
  InputSystem* input = world().system<InputSystem>();
  return input && input->keyDown(Key::E);
}

void Interactable::SaveInitialState() {
  initialSavedParent = object().parent();
  initialSavedPosition = transform().localPosition();
  initialSavedRotation = transform().localRotation();
  initialSavedObjectState = object().activeSelf();
  snapshotTaken_ = true;
}

void Interactable::LoadInitialSavedState() {
  object().setActive(initialSavedObjectState);
  object().setParent(initialSavedParent.get(), true);
  transform().setLocalPosition(initialSavedPosition);
  transform().setLocalRotation(initialSavedRotation);
  // A restored target lets go of the interaction button as well, so no
  // binding of it outlives the restart.
  DeactivateInteraction();
}

void Interactable::ActivateInteraction() {
  if (!IsInteractionActive || IsInteractable) return;
  IsInteractable = true;
  if (outline) outline->setEnabled(true);
  UIController& ui = UIController::Instance();
  ui.OpenInteractionPanel();
  ui.OpenInteractionTitlePanel(Data ? Data->Title : "Interact");
  // The button acts on the current target only: whatever an earlier target
  // left bound to it goes first.
  ui.ClearInteractionOnTouched();
  Ref<Interactable> self(this);
  ui.SetInteractionOnTouched([self] {
    if (self && self->IsInteractable) self->Interact();
  });
}

void Interactable::DeactivateInteraction() {
  if (!IsInteractable) return;
  IsInteractable = false;
  if (outline) outline->setEnabled(false);
  if (UIController* ui = UIController::TryGetInstance()) {
    ui->CloseInteractionPanel();
    ui->ClearInteractionOnTouched();
  }
}

void Interactable::Interact() { log::info("Interacted with " + object().name()); }

void Interactable::SetOutlineActive(bool active) {
  if (outline) outline->setEnabled(active && IsInteractable);
}

void Interactable::SetInteractable(bool active) { IsInteractionActive = active; }

void Interactable::SetData(std::shared_ptr<ItemData> data) { Data = std::move(data); }

HUSH_REGISTER_TYPES(registerInteractable) {
  registry.component<Interactable>("Interactable")
      .requireComponent<Outline>()
      .field("IsInteractionActive", &Interactable::IsInteractionActive)
      .field("Data", &Interactable::Data)
      .state("IsInteractable", &Interactable::IsInteractable)
      .op("ActivateInteraction", &Interactable::ActivateInteraction)
      .op("DeactivateInteraction", &Interactable::DeactivateInteraction)
      .op("Interact", &Interactable::Interact)
      .op("LoadInitialSavedState", &Interactable::LoadInitialSavedState)
      .op("SetOutlineActive", &Interactable::SetOutlineActive)
      .op("SetInteractable", &Interactable::SetInteractable)
      .op("SetData", &Interactable::SetData);
}
