/*
 * Moves the camera around its rest position while the player walks and eases it back when they
 * stop. The movement controller's IsMoving chooses between the two, and the height of the smoothed
 * bob times the footsteps. The values found on the first frame are kept for Reset.
 */
#include "game/player/PlayerCameraHeadBob.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/player/PlayerMovementController.h"
#include "game/player/PlayerMovingSfx.h"

using namespace hush;

void PlayerCameraHeadBob::onFirstFrame() {
  startPosition = transform().localPosition();
  initBobAmount = bobAmount;
  initBobFrequency = bobFrequency;
  initBobSmooth = bobSmooth;
  playerMovementController = object().getComponentInParent<PlayerMovementController>(true);
  playerMovingSfx = object().getComponentInParent<PlayerMovingSfx>(true);
}

void PlayerCameraHeadBob::onFrame() {
  const float dt = deltaTime();
  const Vec3 current = transform().localPosition();
  const PlayerMovementController* mover = playerMovementController.get();
  if (mover && mover->IsMoving) {
    // Driven by the clock, so a bob that resumes goes on where the clock is.
    const float t = static_cast<float>(gameTime());
    // The sideways wave runs at half the vertical frequency, so one swing left and right spans two
    // dips, one for each foot.
    const Vec3 offset(0.7f * bobAmount * std::cos(0.5f * bobFrequency * t), bobAmount * std::sin(bobFrequency * t), 0);
    const float f = std::clamp(dt * bobSmooth, 0.0f, 1.0f);
    const Vec3 next = current + (startPosition + offset - current) * f;
    transform().setLocalPosition(next);
    const float dy = next.y - startPosition.y;
    // Two thresholds give one step per dip: at bobAmount 0.05 it sounds below -0.035 and rearms
    // above -0.015. The height tested is the smoothed one, so a bobSmooth too low for the
    // frequency silences the steps.
    if (dy < -0.7f * bobAmount && canPlayFootstep) {
      if (PlayerMovingSfx* sfx = playerMovingSfx.get()) sfx->PlayLayerSound();
      canPlayFootstep = false;
    } else if (dy > -0.3f * bobAmount && !canPlayFootstep) {
      canPlayFootstep = true;
    }
    return;
  }
  canPlayFootstep = true;
  // Easing alone would only creep closer, so the last 0.0001 is snapped.
  if (glm::length(current - startPosition) < 0.0001f) {
    transform().setLocalPosition(startPosition);
  } else {
    const float f = std::clamp(dt * bobSmooth * 0.75f, 0.0f, 1.0f);
    transform().setLocalPosition(current + (startPosition - current) * f);
  }
}

// Calls must not overlap: a second would remember the raised value, taking 10 to 15 and then to
// 22.5.
Sequence PlayerCameraHeadBob::ChangeHeadBob(float duration) {
  const float remembered = bobFrequency;
  bobFrequency = remembered * 1.5f;
  co_await seconds(duration);
  bobFrequency = remembered;
}

void PlayerCameraHeadBob::Reset() {
  bobAmount = initBobAmount;
  bobFrequency = initBobFrequency;
  bobSmooth = initBobSmooth;
}

HUSH_REGISTER_TYPES(registerPlayerCameraHeadBob) {
  registry.component<PlayerCameraHeadBob>("PlayerCameraHeadBob")
      .field("bobAmount", &PlayerCameraHeadBob::bobAmount, 0.01f, 0.1f)
      .field("bobFrequency", &PlayerCameraHeadBob::bobFrequency, 1.0f, 30.0f)
      .field("bobSmooth", &PlayerCameraHeadBob::bobSmooth, 1.0f, 30.0f)
      .op("Reset", &PlayerCameraHeadBob::Reset);
}
