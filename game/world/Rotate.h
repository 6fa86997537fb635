#pragma once
// Spins its object about its own up axis (a fan), Speed degrees a second.

#include "engine/core/Component.h"

class Rotate : public hush::Component {
 public:
  float Speed = 0.0f;

 protected:
  void onFrame() override;
};
