/*
 * Gives a sphere's world-space box and its unscaled shape.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace hush {

Bounds SphereCollider::bounds() const {
  const Transform& t = transform();
  const Vec3 s = glm::abs(t.lossyScale());
  // The largest axis scale wins: radius 0.5 under scale (1, -3, 2) gives 1.5.
  const float r = radius * std::max({s.x, s.y, s.z});
  const Vec3 c = t.transformPoint(center);
  return {c - Vec3(r), c + Vec3(r)};
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = radius;
  return s;
}

}  // namespace hush
