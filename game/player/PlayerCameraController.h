#pragma once
// Turns the player's view. One finger that starts a touch outside every
// on-screen control steers it: its horizontal motion turns the player object
// (the camera's grandparent), its vertical motion tilts the camera. With no
// touches on a desktop, the mouse steers the same way. Both go through 0.2 s
// tweens, which smooth the motion.

#include "engine/core/Component.h"
#include "engine/input/InputTypes.h"

class PlayerCameraController : public hush::Component {
 public:
  float sensitivity = 1.0f;
  hush::Ref<hush::SceneObject> playerTransform;
  float pitch = 0.0f;  // degrees, -90..90, positive looks down
  int cameraFingerId = -1;

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void look(float yawDegrees, float pitchDelta);
};
