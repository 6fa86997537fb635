#pragma once
// A slow sideways sway of the player's hand around its rest position.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class Hand : public hush::Component {
 public:
  hush::Vec3 initialPos{0, 0, 0};
  float bobbingTimer = 0.0f;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
};
