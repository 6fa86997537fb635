/*
 * Declares a sphere collider whose radius is in local, unscaled units.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace hush {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  Bounds bounds() const override;
  ColliderShape shape() const override;
};

}  // namespace hush
