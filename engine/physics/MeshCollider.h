#pragma once
// Triangle mesh collider for level geometry. It never moves with a dynamic
// body (concave shapes cannot be simulated); under a kinematic body or moved
// by code it follows its object like any static collider.

#include <memory>

#include "engine/level/Mesh.h"
#include "engine/physics/Collider.h"

namespace hush {

class MeshCollider : public Collider {
 public:
  std::shared_ptr<Mesh> mesh;

  Bounds bounds() const override;
  ColliderShape shape() const override;
};

}  // namespace hush
