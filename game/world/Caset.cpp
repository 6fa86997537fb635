/*
 * Runs the recorded message as one sequence that waits out the clip and then lets the player go.
 * The current task is read both before and after the wait, so holding the player and completing
 * the task are decided separately. The handle in playback_ lets a restart cut the wait short, and
 * directorStarted_ tells it whether there is a cut-scene to rewind.
 */
#include "game/world/Caset.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/player/PlayerMovementController.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/TaskSystem.h"

using namespace hush;

namespace {

bool atCasetTask() { return TaskSystem::Instance().currentKey() == Caset::kTaskKey; }

}  // namespace

void Caset::onFirstFrame() {
  // Only active objects are searched: the player must be switched on by now.
  playerMovementController = world().findComponent<PlayerMovementController>();
  playerCameraHeadBob = world().findComponent<PlayerCameraHeadBob>();
}

void Caset::Interact() {
  Interactable::Interact();
  PlayCaset();
}

void Caset::PlayCaset() {
  // A second use during the message is ignored, so two sequences never wait side by side.
  if (isPlaying) return;
  playback_ = startSequence(playback());
}

Sequence Caset::playback() {
  isPlaying = true;
  if (envSound) envSound->stop();
  if (professorSound) professorSound->play();
  if (atCasetTask()) {
    if (playerCameraHeadBob) playerCameraHeadBob->setEnabled(false);
    if (playerMovementController) playerMovementController->setEnabled(false);
    if (director) {
      director->play();
      directorStarted_ = true;
    }
  }
  // A missing source or clip gives a length of 0, and the sequence goes on to its closing steps
  // without a real wait.
  const float length = professorSound && professorSound->clip ? professorSound->clip->length() : 0.0f;
  co_await seconds(length);
  releasePlayer();
  directorStarted_ = false;
  // Asked again because the story may have moved on while the message played; a task that is no
  // longer current is not completed here.
  if (atCasetTask()) {
    TaskSystem::Instance().CompleteTask(kTaskKey);
    DialogSystem::Instance().PlayDialogOn(kDialogKey, nullptr);
    GameManager::Instance().SavePlayerPosition();
  }
  isPlaying = false;
}

void Caset::releasePlayer() {
  if (playerMovementController) playerMovementController->setEnabled(true);
  if (playerCameraHeadBob) playerCameraHeadBob->setEnabled(true);
}

void Caset::LoadInitialSavedState() {
  Interactable::LoadInitialSavedState();
  if (playback_.running()) {
    // Stopping the sequence skips the steps after its wait, so the player has to be released here
    // instead.
    playback_.stop();
    releasePlayer();
    if (directorStarted_ && director) director->rewind();
  }
  directorStarted_ = false;
  if (professorSound) professorSound->setPlaybackTime(0.0f);
  if (envSound) envSound->play();
  if (professorSound) professorSound->stop();
  isPlaying = false;
}

HUSH_REGISTER_TYPES(registerCaset) {
  registry.component<Caset, Interactable>("Caset")
      .field("envSound", &Caset::envSound)
      .field("professorSound", &Caset::professorSound)
      .field("isPlaying", &Caset::isPlaying)
      .field("playerMovementController", &Caset::playerMovementController)
      .field("playerCameraHeadBob", &Caset::playerCameraHeadBob)
      .field("director", &Caset::director)
      .op("PlayCaset", &Caset::PlayCaset);
}
