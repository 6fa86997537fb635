/*
 * Describes a box collider by its full edge lengths, not half extents.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace hush {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};

  Bounds bounds() const override;
  ColliderShape shape() const override;
};

}  // namespace hush
