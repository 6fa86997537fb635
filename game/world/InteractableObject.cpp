/*
 * Passes each use on to the level data's event list, after the base has logged it.
 */
#include "game/world/InteractableObject.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;

void InteractableObject::onFirstFrame() { rb = getComponent<RigidBody>(); }

void InteractableObject::Interact() {
  Interactable::Interact();
  intract.invoke();
}

void InteractableObject::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  // Keeps physics forces from moving the body off the restored placement.
  if (rb) rb->isKinematic = true;
}

// Leaves outline, prompt and button binding as they are, yet true already lets E reach Interact.
void InteractableObject::Toggleintract(bool value) { IsInteractable = value; }

HUSH_REGISTER_TYPES(registerInteractableObject) {
  registry.component<InteractableObject, Interactable>("InteractableObject")
      .field("intract", &InteractableObject::intract)
      .op("Toggleintract", &InteractableObject::Toggleintract);
}
