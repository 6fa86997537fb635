/*
 * Slides between two fixed x positions, both worked out from the place measured on the first
 * frame. slided names the end the drawer last reached and picks both the sound and the next
 * target.
 */
#include "game/world/Drawer.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"

using namespace hush;

void Drawer::onFirstFrame() { initialDistance = transform().localPosition().x; }

void Drawer::Interact() {
  Interactable::Interact();
  slide();
}

void Drawer::slide() {
  if (isMoving) return;
  isMoving = true;
  if (const auto& clip = slided ? closeClip : openClip)
    AudioSystem::SoundManager::Instance().PlaySFX(clip, &object(), 0.5f, false, 1.0f, true, 0.0f, 20.0f, false);
  Ref<Drawer> self(this);
  // Targets count from initialDistance, not from the present x, so repeated slides do not drift:
  // from 0.2 with distance 1 it goes to 1.2, then back to 0.2.
  slide_ = tween::localMoveXTo(transform(), slided ? initialDistance : initialDistance + distance, duration)
               .onComplete([self] {
                 if (!self) return;
                 self->isMoving = false;
                 self->slided = !self->slided;
               });
}

void Drawer::LoadInitialSavedState() {
  // Killed before the base puts the position back, or the running tween would go on moving the
  // drawer.
  slide_.kill();
  isMoving = false;
  slided = false;
  Interactable::LoadInitialSavedState();
}

HUSH_REGISTER_TYPES(registerDrawer) {
  registry.component<Drawer, Interactable>("Drawer")
      .field("distance", &Drawer::distance)
      .field("duration", &Drawer::duration)
      .field("openClip", &Drawer::openClip)
      .field("closeClip", &Drawer::closeClip);
}
