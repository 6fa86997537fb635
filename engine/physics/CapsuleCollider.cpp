/*
 * Computes a capsule's world bounds from its scaled segment and radius, and hands out its unscaled
 * shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace hush {

Bounds CapsuleCollider::bounds() const {
  const Transform& t = transform();
  const Vec3 s = glm::abs(t.lossyScale());
  const int axis = std::clamp(direction, 0, 2);
  const float r = radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  // Half the segment between the cap centres: height 2 and radius 0.5 give 0.5. Height 0.8 would
  // give -0.1, so it becomes 0, a sphere.
  const float half = std::max(0.0f, height * s[axis] * 0.5f - r);
  Vec3 along(0);
  along[axis] = 1.0f;
  const Vec3 c = t.transformPoint(center);
  const Vec3 a = c + t.rotation() * along * half;
  const Vec3 b = c - t.rotation() * along * half;
  return {glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = radius;
  s.height = height;
  s.axis = direction;
  return s;
}

}  // namespace hush
