/*
 * Separates using the door from swinging it: Interact fires the level data's events, and
 * RotateDoor does the turning when it is called. isMoving covers the time of a swing, and isOpen
 * changes when the swing ends, so during a swing isOpen still tells where it began.
 */
#include "game/world/Door.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/EaseReflect.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"

using namespace hush;

namespace {
const Vec3 kShut{0.0f, -90.0f, 0.0f};
const Vec3 kOpen{0.0f, 0.0f, 0.0f};
}  // namespace

void Door::Interact() {
  if (TaskSystem::Instance().currentKey() == "door") {
    AudioSystem::SoundManager::Instance().PlaySFX(OpenDoorClip, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
    // Refuses later activations. The present one stays until the target is deactivated, since
    // Interact does not test this flag.
    IsInteractionActive = false;
  }
  Interactable::Interact();
  onInteract.invoke();
}

void Door::RotateDoor() {
  if (locked) {
    DialogSystem::Instance().PlayDialogOn("lockedDoor", nullptr);
    return;
  }
  // A call during a swing is dropped, not queued: with a duration of 1 s, a second call at 0.4 s
  // does nothing.
  if (isMoving || !doorPivot) return;
  isMoving = true;
  AudioSystem::SoundManager::Instance().PlaySFX(OpenDoorClip, &object(), 0.5f, false, 1.0f, true, 0.0f, 20.0f, false);
  Ref<Door> self(this);
  swing_ = tween::localRotateTo(doorPivot->transform(), isOpen ? kShut : kOpen, duration, RotateMode::Shortest)
               .setEase(easeType)
               .onComplete([self] {
                 // The door may be destroyed before the tween ends, so the callback holds a Ref
                 // and tests it.
                 if (!self) return;
                 self->isMoving = false;
                 self->isOpen = !self->isOpen;
                 log::info(std::string("Door animation complete. IsOpen: ") + (self->isOpen ? "True" : "False"));
               });
}

void Door::SetLocked(bool value) { locked = value; }

void Door::ResetDoor() {
  // A swing left running would flip isOpen back to true when it ends.
  swing_.kill();
  isMoving = false;
  isOpen = false;
  if (doorPivot) tween::localRotateTo(doorPivot->transform(), kShut, 0.2f, RotateMode::Shortest);
}

void Door::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  // Undoes the switch-off made by a use during the task "door"; without it the restarted door
  // could not be activated.
  IsInteractionActive = true;
}

HUSH_REGISTER_TYPES(registerDoor) {
  registry.component<Door, Interactable>("Door")
      .field("doorPivot", &Door::doorPivot)
      .field("duration", &Door::duration)
      .field("easeType", &Door::easeType)
      .field("onInteract", &Door::onInteract)
      .field("OpenDoorClip", &Door::OpenDoorClip)
      .field("locked", &Door::locked)
      .state("isOpen", &Door::isOpen)
      .state("isMoving", &Door::isMoving)
      .op("RotateDoor", &Door::RotateDoor)
      .op("SetLocked", &Door::SetLocked)
      .op("ResetDoor", &Door::ResetDoor);
}
