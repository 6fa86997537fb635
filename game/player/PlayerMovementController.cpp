/*
 * Walks the player from joystick or keyboard input and runs the timed effects around it. onFrame
 * turns input into camera-relative steps at currentMovementSpeed, a value the sprint sequence
 * changes as it passes through its stages. canRun locks the sprint from its start to the end of
 * its cooldown, and ResetRun breaks it off. Teleports happen behind a fade, with the callers'
 * follow-up work run while the screen is black. DieAnimation and ResetCameraPosition form a pair:
 * the first hands the camera to physics and a shake, the second takes it back.
 */
#include "game/player/PlayerMovementController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/text/UiText.h"
#include "game/player/PlayerCameraController.h"
#include "game/player/PlayerCameraHeadBob.h"
#include "game/ui/BlackScreen.h"

using namespace hush;

void PlayerMovementController::onFirstFrame() {
  mainCamera = Camera::mainCamera(world());
  // The rigid body belongs to the camera, not the player; it is used for the fall in DieAnimation.
  Rb = mainCamera ? mainCamera->getComponent<RigidBody>() : nullptr;
  controller = getComponent<CharacterController>();
  playerCameraHeadBob = object().getComponentInChildren<PlayerCameraHeadBob>(true);
  currentMovementSpeed = walkSpeed;
  if (flashlight) originalPosition = flashlight->transform().localPosition();
  // One level serves phones and desktops: a phone (or the desktop's touch
  // mode) always steers with the on-screen joystick.
  if (InputSystem* input = world().system<InputSystem>(); input && input->isMobile()) isMobile = true;
}

void PlayerMovementController::onFrame() {
  CharacterController* cc = controller.get();
  // Without a character controller there is no movement, and shift does not start a sprint either.
  if (!cc) return;
  InputSystem* input = world().system<InputSystem>();
  const float dt = deltaTime();

  isGrounded = cc->isGrounded();
  if (input && input->keyDown(Key::LeftShift)) StartRunning();
  // A small downward speed keeps the player pressed to the floor, while a fall's built-up speed is
  // dropped on landing.
  if (isGrounded && verticalVelocity < 0.0f) verticalVelocity = -2.0f;

  float h = 0.0f, v = 0.0f;
  if (isMobile) {
    if (auto* js = floatingJoystick.get()) {
      h = js->horizontal();
      v = js->vertical();
    }
  } else if (input) {
    h = input->axis("Horizontal");
    v = input->axis("Vertical");
  }
  // Not renormalised: looking up shortens the step, diagonals are longer.
  Vec3 dir(0.0f);
  // With a level view, full forward plus full right gives a length of about 1.41; pitched by 60
  // degrees, forward alone gives 0.5. Without a camera the player cannot walk, but still falls.
  if (Camera* cam = mainCamera.get()) {
    const Vec3 f = cam->transform().forward(), r = cam->transform().right();
    dir = Vec3(f.x * v + r.x * h, 0.0f, f.z * v + r.z * h);
  }
  cc->move(dir * dt * 5.0f * currentMovementSpeed);
  // The fall uses twice the gravity field, which has to be negative to pull down.
  verticalVelocity += 2.0f * gravity * dt;
  cc->move(Vec3(0.0f, verticalVelocity * dt, 0.0f));
  // Taken from the input, not from the distance covered, so walking against a wall still bobs the
  // view.
  IsMoving = glm::length(dir) > 0.0f;
}

// Child 0 of the run button is the countdown label, child 1 the icon; run and ResetRun depend on
// that order.
SceneObject* PlayerMovementController::runButtonChild(std::size_t index) const {
  SceneObject* b = runButton.get();
  return b ? b->child(index) : nullptr;
}

void PlayerMovementController::StartRunning() {
  // onFrame calls this every frame while shift is held; canRun lets only the first call through
  // until the cooldown ends.
  if (!canRun) return;
  log::info("Called running!");
  if (SceneObject* icon = runButtonChild(1)) tween::scaleTo(icon->transform(), 1.2f, 0.2f);
  canRun = false;
  runSequence.stop();
  runSequence = startSequence(run());
}

// Rounds down to whole seconds: 65.9 gives "1:05". Minutes wrap at an hour, so 3600 gives "0:00".
std::string PlayerMovementController::FormatCountdown(float seconds) {
  const long whole = static_cast<long>(std::floor(seconds));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", (whole / 60) % 60, whole % 60);
  return buf;
}

// Three stages: the sprint for runTime, a slow spell while the sound plays, then the cooldown at
// walking speed. Only the last line unlocks the next sprint, so whoever stops the sequence early
// must set canRun, as ResetRun does.
Sequence PlayerMovementController::run() {
  currentMovementSpeed = runSpeed;
  if (PlayerCameraHeadBob* bob = playerCameraHeadBob.get()) startSequence(bob->ChangeHeadBob(runTime));
  co_await seconds(runTime);

  if (SceneObject* icon = runButtonChild(1)) tween::scaleTo(icon->transform(), 1.0f, 0.2f);
  AudioSystem::SoundManager::Instance().PlaySFX(afterRunSFX, nullptr, 1.0f, false, 1.0f, false, 0.0f, 20.0f, false);
  // Divides the sprint speed, so a runSpeed of 6 drops to 2 until half the clip has played.
  // Without a clip there is no wait.
  currentMovementSpeed /= 3.0f;
  co_await seconds(afterRunSFX ? afterRunSFX->length() * 0.5f : 0.0f);

  SceneObject* label = runButtonChild(0);
  SceneObject* icon = runButtonChild(1);
  if (label) label->setActive(true);
  if (icon) icon->setActive(false);
  currentMovementSpeed = walkSpeed;
  float t = runWait;
  // Counts in whole seconds, so a fractional runWait is rounded up: 2.5 shows 0:02, 0:01 and 0:00
  // and takes 3 s.
  while (t > 0.0f) {
    if (label)
      if (auto* text = label->getComponent<ui::UiText>()) text->setText(FormatCountdown(t));
    t -= 1.0f;
    co_await seconds(1.0f);
  }
  if (label) label->setActive(false);
  if (icon) icon->setActive(true);
  canRun = true;
}

void PlayerMovementController::ResetRun() {
  // Stopped first, or the sequence would later overwrite the speed and button states set below.
  runSequence.stop();
  canRun = true;
  if (SceneObject* label = runButtonChild(0)) label->setActive(false);
  if (SceneObject* icon = runButtonChild(1)) {
    icon->setActive(true);
    tween::scaleTo(icon->transform(), 1.0f, 0.1f);
  }
  if (SceneObject* b = runButton.get()) b->setActive(true);
  currentMovementSpeed = walkSpeed;
  if (auto* bob = object().getComponentInChildren<PlayerCameraHeadBob>(true)) bob->Reset();
}

void PlayerMovementController::ToggleRunBtn(bool value) {
  if (SceneObject* b = runButton.get()) b->setActive(value);
}

// The character controller is off while the position is set directly, and on again before any
// callback runs.
void PlayerMovementController::placeBehindBlack(const Vec3& target) {
  CharacterController* cc = controller.get();
  if (cc) cc->setEnabled(false);
  transform().setPosition(target);
  if (cc) cc->setEnabled(true);
}

// Fades in for 0.5 s, moves the player, starts the fade out and then calls onChanged, so its
// changes begin unseen. If the player is gone by then, neither the move nor the callback happens.
void PlayerMovementController::ChangePlayerPosition(const Vec3& targetPosition, std::function<void()> onChanged) {
  Ref<PlayerMovementController> self(this);
  BlackScreen::Instance().FadeIn(
      [self, targetPosition, onChanged = std::move(onChanged)] {
        if (!self) return;
        self->placeBehindBlack(targetPosition);
        BlackScreen::Instance().FadeOut(nullptr, 0.2f);
        if (onChanged) onChanged();
      },
      0.5f);
}

void PlayerMovementController::ChangePlayerPosition(SceneObject* targetPosition) {
  Ref<PlayerMovementController> self(this);
  Ref<SceneObject> target(targetPosition);
  BlackScreen::Instance().FadeIn(
      [self, target] {
        // A target that has vanished leaves the player in place, but the black is still lifted.
        if (!self) return;
        // The target's position is read now, behind black.
        if (target) self->placeBehindBlack(target->transform().position());
        BlackScreen::Instance().FadeOut(nullptr, 0.0f);
      },
      0.5f);
}

void PlayerMovementController::DieAnimation() {
  Camera* cam = mainCamera.get();
  if (!cam) return;
  if (auto* look = cam->getComponent<PlayerCameraController>()) look->setEnabled(false);
  if (RigidBody* rb = Rb.get()) {
    // A kinematic body ignores forces, so this has to come before the push.
    rb->isKinematic = false;
    rb->addForce(transform().forward() * 5000.0f * deltaTime(), ForceMode::Force);
  }
  Transform& camT = cam->transform();
  // Finishes the look tweens still running, so the shake starts from a settled camera.
  tween::complete(camT, false);
  ShakeSettings shake;
  shake.duration = duration;
  shake.strength = strength;
  shake.vibrato = vibrato;
  shake.randomness = randomness;
  shake.snapping = false;
  shake.fadeOut = true;
  shake.mode = ShakeRandomness::Full;
  tween::shakeLocalPosition(camT, shake);
}

void PlayerMovementController::ResetCameraPosition() {
  Camera* cam = mainCamera.get();
  if (!cam) return;
  if (RigidBody* rb = Rb.get()) {
    rb->isKinematic = true;
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
  }
  tween::kill(cam->transform());  // a shake still running would move it again
  cam->transform().setRotation(math::euler(10.0f, 0.0f, 0.0f));
  cam->transform().setLocalPosition(Vec3(0));
  if (auto* look = cam->getComponent<PlayerCameraController>()) look->setEnabled(true);
  // The bob may have been switched off elsewhere, as HidePlace does while the player hides.
  if (PlayerCameraHeadBob* bob = playerCameraHeadBob.get()) bob->setEnabled(true);
}

void PlayerMovementController::CutSceneRotation() { transform().setRotation(math::euler(6.0f, -190.0f, 0.0f)); }

void PlayerMovementController::TriggerFlicker() {
  // Two flickers at once would toggle the same light against each other.
  if (!isFlickering) startSequence(flicker());
}

Sequence PlayerMovementController::flicker() {
  isFlickering = true;
  float e = 0.0f;
  while (e < flickerDuration) {
    if (Light* l = flashlight.get()) {
      l->setEnabled(!l->enabled());
      l->transform().setLocalPosition(originalPosition + world().random().insideUnitSphere() * shakeAmount);
    }
    co_await seconds(flickerInterval);
    e += flickerInterval;
  }
  // An odd number of toggles would leave the light dark, so it is switched on and put back
  // explicitly.
  if (Light* l = flashlight.get()) {
    l->setEnabled(true);
    l->transform().setLocalPosition(originalPosition);
  }
  isFlickering = false;
}

// Bodies tagged "Qab" can stay kinematic until the player bumps into them; from then on physics
// moves them.
void PlayerMovementController::onControllerHit(const ControllerHit& hit) {
  if (hit.tag != "Qab" || !hit.collider) return;
  if (RigidBody* body = hit.collider->attachedRigidBody()) body->isKinematic = false;
}

// ChangePlayerPosition is overloaded, so a lambda picks the version that takes an object.
HUSH_REGISTER_TYPES(registerPlayerMovementController) {
  registry.component<PlayerMovementController>("PlayerMovementController")
      .field("walkSpeed", &PlayerMovementController::walkSpeed)
      .field("runSpeed", &PlayerMovementController::runSpeed)
      .field("runTime", &PlayerMovementController::runTime)
      .field("runWait", &PlayerMovementController::runWait)
      .field("floatingJoystick", &PlayerMovementController::floatingJoystick)
      .field("isMobile", &PlayerMovementController::isMobile)
      .field("afterRunSFX", &PlayerMovementController::afterRunSFX)
      .field("runButton", &PlayerMovementController::runButton)
      .field("duration", &PlayerMovementController::duration)
      .field("strength", &PlayerMovementController::strength)
      .field("vibrato", &PlayerMovementController::vibrato)
      .field("randomness", &PlayerMovementController::randomness)
      .field("flashlight", &PlayerMovementController::flashlight)
      .field("flickerDuration", &PlayerMovementController::flickerDuration)
      .field("flickerInterval", &PlayerMovementController::flickerInterval)
      .field("shakeAmount", &PlayerMovementController::shakeAmount)
      .field("gravity", &PlayerMovementController::gravity)
      .op("StartRunning", &PlayerMovementController::StartRunning)
      .op("ResetRun", &PlayerMovementController::ResetRun)
      .op("ToggleRunBtn", &PlayerMovementController::ToggleRunBtn)
      .call<SceneObject*>("ChangePlayerPosition",
                          [](PlayerMovementController& p, SceneObject* target) { p.ChangePlayerPosition(target); })
      .op("DieAnimation", &PlayerMovementController::DieAnimation)
      .op("ResetCameraPosition", &PlayerMovementController::ResetCameraPosition)
      .op("CutSceneRotation", &PlayerMovementController::CutSceneRotation)
      .op("TriggerFlicker", &PlayerMovementController::TriggerFlicker);
}
