/*
 * Derives a box collider's world bounds and its shape description from its size.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/SceneObject.h"

namespace hush {

Bounds BoxCollider::bounds() const {
  // A negative size would otherwise swap the minimum and maximum corners.
  const Vec3 half = glm::abs(size) * 0.5f;
  return Bounds::ofBox(transform().localToWorld(), center - half, center + half);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.size = size;
  return s;
}

}  // namespace hush
