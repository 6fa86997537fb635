/*
 * Collider registration with the physics system, plus world boxes and body lookup. Disabling and
 * destruction both withdraw the collider through a weak link, so nothing is called once that link
 * has expired.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace hush {

Bounds Bounds::ofBox(const Mat4& world, const Vec3& localMin, const Vec3& localMax) {
  // Starts inside out so the first corner sets both ends. Bits of i pick the corner: 5 takes max
  // x, min y, max z.
  Bounds b{Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max())};
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner{(i & 1) ? localMax.x : localMin.x, (i & 2) ? localMax.y : localMin.y,
                      (i & 4) ? localMax.z : localMin.z};
    const Vec3 p = Vec3(world * glm::vec4(corner, 1.0f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

RigidBody* Collider::attachedRigidBody() const {
  for (const SceneObject* o = &object(); o; o = o->parent())
    for (RigidBody* rb : o->getComponents<RigidBody>())
      if (rb->activeAndEnabled()) return rb;
  return nullptr;
}

void Collider::onEnable() {
  if (PhysicsSystem* s = world().system<PhysicsSystem>()) s->colliderEnabled(*this);
}

void Collider::onDisable() {
  if (auto s = system_.lock()) (*s)->colliderDisabled(*this);
}

Collider::~Collider() {
  if (auto s = system_.lock()) (*s)->colliderDisabled(*this);
}

}  // namespace hush
