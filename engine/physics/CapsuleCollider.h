#pragma once

#include "engine/physics/Collider.h"

namespace hush {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // total, both caps included
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z

  Bounds bounds() const override;
  ColliderShape shape() const override;
};

}  // namespace hush
