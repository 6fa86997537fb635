#pragma once
// The player on foot: moves the capsule along the camera's flattened axes
// with gravity, the one-shot sprint with its cooldown on the run button, the
// teleport behind a fade, the death camera and its undoing, the flashlight
// flicker, and the release of loose "Qab" objects the player bumps.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/FloatingJoystick.h"
#include "game/audio/SoundManager.h"

class PlayerCameraHeadBob;

class PlayerMovementController : public hush::Component, public hush::ControllerHitReceiver {
 public:
  float walkSpeed = 1.0f;
  float runSpeed = 2.0f;
  float runTime = 3.0f;
  float runWait = 120.0f;
  hush::Ref<hush::ui::FloatingJoystick> floatingJoystick;
  bool isMobile = false;
  AudioSystem::AudioClipRef afterRunSFX;
  hush::Ref<hush::SceneObject> runButton;  // child 0: countdown label, child 1: run icon
  float duration = 0.5f;                   // death camera shake
  float strength = 1.0f;
  int vibrato = 10;
  float randomness = 90.0f;
  hush::Ref<hush::Light> flashlight;
  float flickerDuration = 2.0f;
  float flickerInterval = 0.1f;
  float shakeAmount = 0.05f;
  hush::Vec3 originalPosition{0, 0, 0};
  bool isFlickering = false;
  hush::Ref<hush::RigidBody> Rb;
  bool IsMoving = false;
  hush::Ref<hush::Camera> mainCamera;
  hush::Ref<hush::CharacterController> controller;
  hush::Ref<PlayerCameraHeadBob> playerCameraHeadBob;
  float gravity = -9.81f;
  float verticalVelocity = 0.0f;
  bool isGrounded = false;
  float currentMovementSpeed = 0.0f;
  bool canRun = true;
  hush::SequenceHandle runSequence;

  void StartRunning();
  void ResetRun();
  void ToggleRunBtn(bool value);
  void ChangePlayerPosition(const hush::Vec3& targetPosition, std::function<void()> onChanged);
  void ChangePlayerPosition(hush::SceneObject* targetPosition);
  void DieAnimation();
  void ResetCameraPosition();
  void CutSceneRotation();
  void TriggerFlicker();

  // "2:00", "0:59", "0:02": minutes within the hour, then two-digit seconds.
  static std::string FormatCountdown(float seconds);

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onControllerHit(const hush::ControllerHit& hit) override;

 private:
  hush::Sequence run();
  hush::Sequence flicker();
  hush::SceneObject* runButtonChild(std::size_t index) const;
  void placeBehindBlack(const hush::Vec3& target);
};
