/*
 * Keeps one interactable activated, the last one the view ray found. onFrame only paces the rays;
 * castRay compares each result with lastInteractableObject and tells the old and new targets about
 * the change.
 */
#include "game/player/PlayerInteraction.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/world/Interactable.h"

using namespace hush;

void PlayerInteraction::onFirstFrame() { playerCamera = Camera::mainCamera(world()); }

void PlayerInteraction::onFrame() {
  currentRayTime += deltaTime();
  if (currentRayTime < raycastFrequency) return;
  castRay();
  // Restarts from zero, so rays are at least raycastFrequency apart, rounded up to whole frames.
  currentRayTime = 0.0f;
}

void PlayerInteraction::castRay() {
  // The camera may come later than this component (a level that swaps it).
  if (!playerCamera) playerCamera = Camera::mainCamera(world());
  if (!playerCamera) return;
  ray = playerCamera->viewportPointToRay(center);
  raycastHit = RaycastHit{};
  if (Physics::raycast(world(), ray, raycastHit, interactionDistance)) {
    Interactable* hit = raycastHit.object ? raycastHit.object->getComponent<Interactable>() : nullptr;
    if (!hit) return;
    // The old target is withdrawn before the new one is activated. The same target is activated
    // again on each ray that hits it.
    if (Interactable* last = lastInteractableObject.get(); last && last != hit) last->DeactivateInteraction();
    hit->ActivateInteraction();
    lastInteractableObject = hit;
    return;
  }
  // Looked up through the Ref, so a target that no longer exists is skipped.
  if (Interactable* last = lastInteractableObject.get()) {
    last->DeactivateInteraction();
    lastInteractableObject = nullptr;
  }
}

HUSH_REGISTER_TYPES(registerPlayerInteraction) {
  registry.component<PlayerInteraction>("PlayerInteraction")
      .field("interactionDistance", &PlayerInteraction::interactionDistance)
      .field("center", &PlayerInteraction::center)
      .field("raycastFrequency", &PlayerInteraction::raycastFrequency);
}
