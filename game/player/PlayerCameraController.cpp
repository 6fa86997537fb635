/*
 * Turns touch or mouse motion into yaw and pitch. onFrame picks the input and keeps
 * cameraFingerId, the one finger that steers, and look applies the result. Yaw goes to the player
 * object as relative turns, while pitch is summed here and sent to the camera as an absolute
 * angle.
 */
#include "game/player/PlayerCameraController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"

using namespace hush;

void PlayerCameraController::onFirstFrame() {
  SceneObject* parent = object().parent();
  playerTransform = parent ? parent->parent() : nullptr;
}

void PlayerCameraController::onFrame() {
  InputSystem* input = world().system<InputSystem>();
  if (!input) return;
  const auto& touches = input->touches();
  if (touches.empty()) {
    // With no touches left, a finger whose end was never seen is released here.
    cameraFingerId = -1;
    if (!input->isMobile())
      look(input->axis("Mouse X") * sensitivity, -input->axis("Mouse Y") * sensitivity);
    return;
  }
  const ui::UiSystem* uiSystem = world().system<ui::UiSystem>();
  for (const Touch& t : touches) {
    const bool overUi = uiSystem && uiSystem->isPointerOverUi(t.fingerId);
    if (t.fingerId == cameraFingerId) {
      // Sliding onto a control ends the steering; the finger must touch down again to regain it.
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled || overUi) {
        cameraFingerId = -1;
      } else if (t.phase == TouchPhase::Moved) {
        // A stationary finger does nothing.
        look(t.deltaPosition.x * sensitivity * 0.1f, -t.deltaPosition.y * sensitivity * 0.1f);
      }
      // Once the steering finger is found, the remaining touches are not looked at this frame.
      return;
    }
    // A new finger gives no look in the frame it is taken.
    if (cameraFingerId == -1 && t.phase == TouchPhase::Began && !overUi) cameraFingerId = t.fingerId;
  }
}

void PlayerCameraController::look(float yawDegrees, float pitchDelta) {
  // Every frame's turn is its own blendable tween, so all of them add up.
  if (SceneObject* player = playerTransform.get())
    tween::rotateBy(player->transform(), math::kUp, yawDegrees, 0.2f, Space::World);
  // Clamping the sum stops the view at straight up or down: 85 plus 10 gives 90, and turning back
  // responds at once.
  pitch = std::clamp(pitch + pitchDelta, -90.0f, 90.0f);
  tween::localRotateTo(transform(), {pitch, 0.0f, 0.0f}, 0.2f);
}

HUSH_REGISTER_TYPES(registerPlayerCameraController) {
  registry.component<PlayerCameraController>("PlayerCameraController")
      .field("sensitivity", &PlayerCameraController::sensitivity);
}
