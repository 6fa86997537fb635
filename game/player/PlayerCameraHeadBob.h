#pragma once
// Bobs the view while the player walks and plays one footstep at each dip.

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/math/Math.h"

class PlayerMovingSfx;
class PlayerMovementController;

class PlayerCameraHeadBob : public hush::Component {
 public:
  float bobAmount = 0.05f;     // metres
  float bobFrequency = 10.0f;  // radians per second
  float bobSmooth = 15.0f;     // per second
  hush::Vec3 startPosition{0, 0, 0};
  bool canPlayFootstep = true;
  hush::Ref<PlayerMovingSfx> playerMovingSfx;
  hush::Ref<PlayerMovementController> playerMovementController;
  float initBobAmount = 0.0f;
  float initBobFrequency = 0.0f;
  float initBobSmooth = 0.0f;

  // Bobs half as fast again for duration seconds (a sprint).
  hush::Sequence ChangeHeadBob(float duration);
  // Back to the designer's values.
  void Reset();

 protected:
  void onFirstFrame() override;
  void onFrame() override;
};
