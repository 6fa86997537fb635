/*
 * Moves the player into a place and out again, each way in two steps around a fade. Interact and
 * exit ask the player's controller for the move, and entered and left run as its callbacks while
 * the screen is black. isPlayerHide changes only in those callbacks or through SetIsPlayerHide.
 */
#include "game/enemy/HidePlace.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/TaskSystem.h"
#include "game/ui/UIController.h"

using namespace hush;

void HidePlace::onFirstFrame() {
  if (SceneObject* p = world().findWithTag("Player")) {
    player = p->getComponent<PlayerMovementController>();
    playerCameraHeadBob = p->getComponentInChildren<PlayerCameraHeadBob>(true);
  }
}

void HidePlace::Interact() {
  Interactable::Interact();
  if (isPlayerHide || !player || !hidePlace) return;
  // Must be read before the move, since exit sends the player back here.
  playerLastPosition = player->transform().position();
  if (hideClip)
    AudioSystem::SoundManager::Instance().PlaySFX(hideClip, &object(), 0.8f, false, 1.0f, true, 0.0f, 20.0f, false);
  // The fade outlasts this call, so the callback holds a Ref and does nothing if the place is gone
  // by then.
  Ref<HidePlace> self(this);
  player->ChangePlayerPosition(hidePlace->transform().position(), [self] {
    if (self) self->entered();
  });
}

void HidePlace::entered() {
  Transform& body = player->transform();
  // Zero duration, so the player is already low when the picture returns.
  if (!vertical) tween::scaleYTo(body, kLowScale, 0.0f);
  body.setLocalEulerAngles({0, -90, 0});
  setPlayerFrozen(true);
  isPlayerHide = true;
  player->ToggleRunBtn(false);
  Ref<HidePlace> self(this);
  UIController::Instance().ShowExitButton([self] {
    if (self) self->exit();
  });
  // During the "Hide" task the exit button is withdrawn again, so this has to follow
  // ShowExitButton.
  if (TaskSystem::Instance().currentKey() == "Hide") {
    UIController::Instance().TaggleExitButton(false);
    if (HelpPointObj) HelpPointObj->setActive(false);
  }
}

void HidePlace::exit() {
  if (!player) return;
  Ref<HidePlace> self(this);
  player->ChangePlayerPosition(playerLastPosition, [self] {
    if (self) self->left();
  });
}

// Undoes entered step by step; the height grows back over 0.1 s.
void HidePlace::left() {
  if (!vertical) tween::scaleYTo(player->transform(), 1.0f, 0.1f);
  playerLastPosition = Vec3(0, 0, 0);
  setPlayerFrozen(false);
  isPlayerHide = false;
  player->ToggleRunBtn(true);
  UIController::Instance().TaggleExitButton(false);
}

// Disables the components, not the object, so exit can still call the player's controller.
void HidePlace::setPlayerFrozen(bool frozen) {
  player->setEnabled(!frozen);
  if (playerCameraHeadBob) playerCameraHeadBob->setEnabled(!frozen);
}

void HidePlace::SetIsPlayerHide(bool value) { isPlayerHide = value; }

HUSH_REGISTER_TYPES(registerHidePlace) {
  registry.component<HidePlace, Interactable>("HidePlace")
      .field("vertical", &HidePlace::vertical)
      .field("hidePlace", &HidePlace::hidePlace)
      .field("HelpPointObj", &HidePlace::HelpPointObj)
      .field("hideClip", &HidePlace::hideClip)
      .state("isPlayerHide", &HidePlace::isPlayerHide)
      .op("SetIsPlayerHide", &HidePlace::SetIsPlayerHide);
}
