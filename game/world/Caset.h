#pragma once
// The cassette player: using it stops the room's ambient sound and plays the
// recorded message. While the story stands at the task "Caset" the message
// is also a cut-scene: the player is held still, the director plays, and at
// the end the task is completed, the dialog "Hide" plays and a checkpoint is
// recorded. At any other time the message just plays.

#include "engine/audio/AudioSource.h"
#include "engine/core/Sequence.h"
#include "engine/media/CutsceneDirector.h"
#include "game/world/Interactable.h"

class PlayerMovementController;
class PlayerCameraHeadBob;

class Caset : public Interactable {
 public:
  static constexpr const char* kTaskKey = "Caset";
  static constexpr const char* kDialogKey = "Hide";

  Caset() { IsInteractionActive = true; }

  hush::Ref<hush::AudioSource> envSound;
  hush::Ref<hush::AudioSource> professorSound;
  bool isPlaying = false;
  hush::Ref<PlayerMovementController> playerMovementController;
  hush::Ref<PlayerCameraHeadBob> playerCameraHeadBob;
  hush::Ref<hush::media::CutsceneDirector> director;

  void Interact() override;
  void PlayCaset();
  // A restart ends a playback under way as well: its sequence is stopped and
  // the player let go, so the old message can never complete the task of the
  // new play-through.
  void LoadInitialSavedState() override;

 protected:
  void onFirstFrame() override;

 private:
  hush::Sequence playback();
  // Gives the player back walking and the head bob.
  void releasePlayer();

  hush::SequenceHandle playback_;
  bool directorStarted_ = false;  // this playback started the director
};
